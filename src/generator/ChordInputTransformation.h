#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "generator/PositionStringPair.h"

// Turns the chord progression into the notes a preset's pages receive, by an input mode
// ("chords", "chordsWithoutBass", "chordsOpen...", "intervalsFromBass(...)", the "flat"
// modes); externalInputChoice 1..12 overrides the mode for every preset.
class ChordInputTransformation
{
public:
    // sequence: sorted, note pairs matched. The result is a new sequence.
    static juce::MidiMessageSequence transform (juce::MidiMessageSequence sequence,
                                                const juce::Array<PositionStringPair>& inputModes,
                                                int totalTicks, int externalInputChoice,
                                                int scaleRootNote, int scaleNumber);
};
