#pragma once

#include "ui/shared/PluginLookAndFeel.h"

// Buttons filled with a gradient from the left colour to the right colour instead of
// their own colour; the state (disabled, focus, down, under the mouse) changes both
// colours as it changes a plain button's. Message thread only.
class TwoColourButtonLookAndFeel : public PluginLookAndFeel
{
public:
    TwoColourButtonLookAndFeel() = default;
    ~TwoColourButtonLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour leftColour { 0x00000000 };
    juce::Colour rightColour { 0x00000000 };
};
