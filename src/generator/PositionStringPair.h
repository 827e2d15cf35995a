#pragma once

#include <juce_core/juce_core.h>

// A text at a position in ticks (the input mode of a render).
struct PositionStringPair
{
    int tick = 0;
    juce::String text;
};
