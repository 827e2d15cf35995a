#pragma once

#include <juce_core/juce_core.h>

// One chord change of an offline render: where it happens and what the chord holds.
// The chord before the first one is the last one, as if the progression looped.
struct ChordChangeInfo
{
    int position = 0;                  // tick of the render (progression tick times the speed factor)
    int lowestNote = 127;              // 127 when the chord has no note
    juce::Array<int> notes;            // the chord's distinct notes, ascending
    int lowestNoteMovement = 0;        // lowestNote minus the previous chord's lowest note
    juce::Array<int> noteMovements;    // notes[k] minus the previous chord's note min (k, its count - 1)
    int previousPosition = 0;          // position of the chord before it in time; 0 for the first
};
