#pragma once

#include "chords/ChordGenerationState.h"

// The rule "chords from bass notes": one chord of the named chord set on each bass note.
// Each chord keeps the interval order of its shape; notes lie in 0..127.
class ChordsFromBassNotes
{
public:
    static void apply (ChordGenerationState& state, const juce::String& chordSetName);
};
