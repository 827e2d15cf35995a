/*
 * Sets up one linear bar slider for a double or an int parameter and keeps a reader for the
 * parameter's current value, so that showValue works for both kinds. A user's drag writes the
 * value to the parameter; showValue sets the slider from the parameter without notification, so
 * showing a value does not write it back.
 */
#include "ui/subprojects/ParameterSliderControl.h"

#include "ui/shared/Palette.h"

ParameterSliderControl::ParameterSliderControl (SubProjectParameterDouble& parameter)
    : CaptionedParameterControl (parameter)
{
    // Doubles move in steps of 0.01 and show no text box.
    setUp (parameter.minValue, parameter.maxValue, 0.01, parameter.valueSuffix);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The lambdas hold the parameter by reference, so the parameter must outlive the control.
    slider.onValueChange = [this, &parameter] { parameter.setValue (slider.getValue(), -1, true); };
    currentValue = [&parameter] { return parameter.getValue (-1); };
}

ParameterSliderControl::ParameterSliderControl (SubProjectParameterInt& parameter)
    : CaptionedParameterControl (parameter)
{
    setUp (parameter.minValue, parameter.maxValue, 1.0, parameter.valueSuffix);
    // A box of no size: the value shows in the bar itself.
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, true, 0, 0);
    // The range step is 1, but the value is still rounded before it goes to the int parameter.
    slider.onValueChange = [this, &parameter] { parameter.setValue (juce::roundToInt (slider.getValue()), -1, true); };
    currentValue = [&parameter] { return (double) parameter.getValue (-1); };
}

void ParameterSliderControl::setUp (double minValue, double maxValue, double step, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setRange (minValue, maxValue, step);
    slider.setColour (juce::Slider::trackColourId, Palette::parameterSliderTrack);
    slider.setColour (juce::Slider::textBoxTextColourId, Palette::parameterSliderText);

    if (suffix.isNotEmpty())
    {
        slider.setTextValueSuffix (suffix);
        // Only parameters with a suffix get the value popup, with a hover timeout of 2000 ms.
        slider.setPopupDisplayEnabled (true, true, nullptr, 2000);
    }
}

void ParameterSliderControl::showValue (SubProjectParameter&)
{
    // Without notification, so onValueChange does not send the shown value back to the parameter.
    slider.setValue (currentValue(), juce::dontSendNotification);
}
