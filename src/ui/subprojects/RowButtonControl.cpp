/*
 * Drives the single TextButton of a state parameter: a click runs the parameter's action, and
 * showValue sets enabling, colour and text by whether the parameter is an Edit button or a
 * transform button.
 */
#include "ui/subprojects/RowButtonControl.h"

#include "subprojects/RowButtons.h"
#include "ui/shared/Palette.h"

RowButtonControl::RowButtonControl (SubProjectStateComponent& p) : parameter (p)
{
    button.setButtonText (parameter.displayName);
    button.setColour (juce::TextButton::buttonOnColourId, Palette::parameterButtonOn);
    button.onClick = [this] { parameter.performAction(); };
}

void RowButtonControl::showValue (SubProjectParameter&)
{
    if (auto* edit = dynamic_cast<EditButton*> (&parameter))
    {
        const bool editable = edit->isEditable();
        button.setEnabled (editable);

        // The colour is only set while editable, so a disabled Edit button keeps whatever colour
        // it last had.
        if (editable)
            button.setColour (juce::TextButton::buttonColourId, Palette::rowButtonActive);

        // setButtonText repaints only when the text changes.
        button.setButtonText (editable && edit->hasOwnPattern() ? "* Edit *" : "Edit");
    }
    else if (auto* transform = dynamic_cast<InputTransformButton*> (&parameter))
    {
        button.setEnabled (true);
        button.setColour (juce::TextButton::buttonColourId,
                          transform->hasTransformation() ? Palette::rowButtonActive : Palette::rowButtonIdle);
    }
}
