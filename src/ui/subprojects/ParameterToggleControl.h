#pragma once

#include "ui/subprojects/CaptionedParameterControl.h"

// The toggle button of a text parameter with two states ("button", "buttonInv"): captioned
// with the display name, on while the current page's value differs from the first state;
// a click switches the parameter to the other state.
// Message thread only.
class ParameterToggleControl : public CaptionedParameterControl
{
public:
    explicit ParameterToggleControl (SubProjectParameterString& parameter);

    void showValue (SubProjectParameter& parameter) override;
    juce::Component* getComponent() override { return &button; }

private:
    SubProjectParameterString& parameter;
    juce::TextButton button;
};
