#pragma once

#include "chords/ChordGenerationState.h"

// The flow step "chord movement (direction,amount)": each chord turned through more
// inversions the later it starts, upwards or downwards.
class ChordMovement
{
public:
    ChordMovement() = delete;

    // value: lower-case. Without "(" or without exactly two items nothing changes.
    static void apply (ChordGenerationState& state, const juce::String& value);

    // Inversions are counted up to this; beyond it every note has long left the MIDI range.
    static constexpr int maximumAmount = 127;
};
