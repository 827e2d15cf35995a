#pragma once

#include "chords/ChordGenerationState.h"

// The flow steps "wrapped bass" (the bass line folded under the key's root) and "add
// passing chords" (short chords in front of chosen chords).
class PassingChords
{
public:
    PassingChords() = delete;

    // Every bass note above rootBassNote + 6 lowered by whole octaves to at most that.
    static void wrapBass (ChordGenerationState& state);

    // value: lower-case, "add passing chords" with an optional count in parentheses
    // (100 without). Grows harmonicRhythm, bassNotes and chords alike and sets chordCount
    // to the new number of starts.
    static void addPassingChords (ChordGenerationState& state, const juce::String& value);
};
