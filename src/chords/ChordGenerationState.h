#pragma once

#include <juce_core/juce_core.h>

class ScaleModel;

// What the stages of one chord-progression generation share: made anew for every
// generation, read and changed by the rules in their written order. harmonicRhythm,
// bassNotes and chords are parallel: entry i of each belongs to chord i.
struct ChordGenerationState
{
    ChordGenerationState (ScaleModel& scale, juce::int64 seed, bool keepCurrentScale)
        : scaleModel (scale), random (scrambleSeed (seed)), useCurrentScale (keepCurrentScale)
    {
    }

    ScaleModel& scaleModel;
    // Every draw of the generation; per-position sources derive their seeds from it.
    juce::Random random;
    const bool useCurrentScale;

    juce::StringArray rule;   // the rule being run: its key and values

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

    // The framework's generator starts nearly alike for nearby seeds (its first draws for
    // seeds 1, 2, 3 ... differ only in their low bits), so an explicit seed is spread over
    // all 64 bits first.
    static juce::int64 scrambleSeed (juce::int64 seed)
    {
        auto z = (juce::uint64) seed + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return (juce::int64) (z ^ (z >> 31));
    }

    // One draw below count. Choosing from an empty list (count <= 0) still uses one draw,
    // so that the draws after it do not shift, and gives -1.
    static int drawIndex (juce::Random& source, int count)
    {
        const int drawn = source.nextInt (juce::jmax (1, count));
        return count > 0 ? drawn : -1;
    }
};
