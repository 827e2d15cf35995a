#pragma once

#include "chords/ChordGenerationState.h"

// The rule "chords from bass notes": one chord of the named chord set on each bass note.
class ChordsFromBassNotes
{
public:
    static void apply (ChordGenerationState& state, const juce::String& chordSetName);
};
