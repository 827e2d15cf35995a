#pragma once

#include <functional>
#include "ui/subprojects/CaptionedParameterControl.h"

// The bar slider of a number parameter: step 0.01 for a double, 1 for an int. With a value
// suffix the slider shows its value in a bubble while dragged or hovered. Moving it sets
// the parameter's current page with notification.
// Message thread only.
class ParameterSliderControl : public CaptionedParameterControl
{
public:
    explicit ParameterSliderControl (SubProjectParameterDouble& parameter);
    explicit ParameterSliderControl (SubProjectParameterInt& parameter);

    // Shows the value clamped to the range and snapped to the step; the parameter keeps
    // what it stores until the user moves the slider.
    void showValue (SubProjectParameter& parameter) override;
    juce::Component* getComponent() override { return &slider; }

private:
    void setUp (double minValue, double maxValue, double step, const juce::String& suffix);

    juce::Slider slider;
    std::function<double()> currentValue;
};
