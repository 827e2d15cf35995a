#pragma once

#include "chords/ChordGenerationState.h"

// The flow step "add leading note": one scale pitch class, the one clashing least with
// every note of the progression, added to every chord near the notes' average.
class LeadingNote
{
public:
    LeadingNote() = delete;

    // Changes nothing (leadingNotePitchClass included) while the chords hold no note.
    static void add (ChordGenerationState& state);
};
