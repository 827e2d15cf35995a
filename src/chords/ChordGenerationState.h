#pragma once

#include <juce_core/juce_core.h>

class ScaleModel;

// What the stages of one chord-progression generation share: made anew for every
// generation, read and changed by the rules in their written order. harmonicRhythm,
// bassNotes and chords are parallel: entry i of each belongs to chord i.
struct ChordGenerationState
{
    ChordGenerationState (ScaleModel& scale, juce::int64 seed, bool keepCurrentScale)
        : scaleModel (scale), random (seed), useCurrentScale (keepCurrentScale)
    {
    }

    ScaleModel& scaleModel;
    // Every draw of the generation; per-position sources derive their seeds from it.
    juce::Random random;
    const bool useCurrentScale;

    juce::Array<juce::StringArray> rules;
    juce::StringArray rule;
    juce::String ruleKey;
    juce::String ruleValue;

    int rootBassNote = 36;
    juce::Array<int> scaleNotes;
    juce::StringArray passingChordAlgorithms { "inversion", "bass", "sus" };
    juce::String lockedScaleName;
    int randomizeChordsFromBar = 1000;
    int resetCloseNotesAfterBars = 4000;
    double passingChordLengthInQuarterNotes = 1.0;
    int barCount = 2;
    int chordCount = 2;
    int totalLengthInTicks = 768;
    juce::Array<int> harmonicRhythm;
    juce::Array<int> bassNotes;
    juce::Array<juce::Array<int>> chords;
    int leadingNotePitchClass = 2;
};
