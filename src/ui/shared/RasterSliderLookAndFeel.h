#pragma once

#include "ui/shared/PluginLookAndFeel.h"

// Bar sliders drawn as a row of cells, one per whole number of the range, with the
// value's cell lit (the octave sliders, -4 ... 4). Other slider styles draw as in
// PluginLookAndFeel. Message thread only.
class RasterSliderLookAndFeel : public PluginLookAndFeel
{
public:
    RasterSliderLookAndFeel() = default;
    ~RasterSliderLookAndFeel() override = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    // 1: every cell gets the slider background and the row a top line; 0: neither.
    int cellBackground = 0;
};
