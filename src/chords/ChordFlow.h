#pragma once

#include "chords/ChordGenerationState.h"

// The rule "flow": one reshaping step applied at once to the bass notes and chords built
// so far ("wrapped bass", "add passing chords", "add leading note", "chord movement",
// "open chords", "top and bass lead", "close notes").
class ChordFlow
{
public:
    static void apply (ChordGenerationState& state, const juce::String& value);
};
