#pragma once

#include "chords/ChordGenerationState.h"

// The flow step "close notes": every chord after the first re-voiced near the chord
// before it, returning to the first chord's voicing at bar intervals.
class CloseNotes
{
public:
    CloseNotes() = delete;

    // A resetCloseNotesAfterBars below 1 counts as 1.
    static void apply (ChordGenerationState& state);
};
