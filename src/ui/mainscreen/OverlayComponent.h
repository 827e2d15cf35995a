#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible clickable area laid over a part of a picture (with alpha above 0 it
// darkens that part instead).
class OverlayComponent : public juce::Button
{
public:
    OverlayComponent();

    void paint (juce::Graphics& g) override;
    void paintButton (juce::Graphics&, bool, bool) override {}
    void resized() override {}

    float alpha = 0.0f;
};
