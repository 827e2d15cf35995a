/*
 * Binds a two-state text parameter to a TextButton: clicks go to the parameter, and showValue
 * copies the parameter's state back onto the button.
 */
#include "ui/subprojects/ParameterToggleControl.h"

#include "ui/shared/Palette.h"

ParameterToggleControl::ParameterToggleControl (SubProjectParameterString& p)
    : CaptionedParameterControl (p), parameter (p), button (p.displayName)
{
    button.setColour (juce::TextButton::buttonOnColourId, Palette::parameterButtonOn);
    // The state shown follows the parameter, not the click.
    button.setClickingTogglesState (false);
    button.onClick = [this] { parameter.toggleClicked(); };
}

void ParameterToggleControl::showValue (SubProjectParameter&)
{
    // No notification, so copying the state back never fires onClick and toggles the parameter
    // again.
    button.setToggleState (parameter.isToggleOn(), juce::dontSendNotification);
}
