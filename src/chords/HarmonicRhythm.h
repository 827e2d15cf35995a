#pragma once

#include "chords/ChordGenerationState.h"

// The "harmonic rhythm style" rule: the start tick of each chord.
class HarmonicRhythm
{
public:
    // Replaces state.harmonicRhythm by the style named in value (lower-cased).
    static void applyStyle (ChordGenerationState& state, const juce::String& value);
};
