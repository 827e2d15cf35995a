#pragma once

#include <juce_core/juce_core.h>

// One chord change of an offline render: where it happens and what the chord holds.
struct ChordChangeInfo
{
    int position = 0;                  // tick of the render
    int lowestNote = -1;               // -1 when the chord has no note
    juce::Array<int> notes;            // the chord's notes, sorted
    int lowestNoteMovement = 0;        // lowestNote minus the previous chord's lowest note (0 for the first)
    juce::Array<int> noteMovements;    // per note, the distance to the nearest note of the previous chord
    int previousPosition = -1;         // tick of the previous change, -1 for the first
};
