/*
 * Builds the combo box for a text parameter, fills it from the parameter's combo items, and sends
 * each pick the user makes back to the parameter as the box's text. The parameter calls showValue
 * and entriesChanged to update the box.
 */
#include "ui/subprojects/ParameterComboBoxControl.h"

#include "ui/shared/ComboBoxWithArrows.h"

namespace
{
// Makes exactly one of the two boxes and returns the combo box to fill: the inner box of the arrow
// wrapper, or the plain box.
juce::ComboBox& boxToFill (std::unique_ptr<ComboBoxWithArrows>& withArrows, std::unique_ptr<juce::ComboBox>& plainBox,
                           bool arrows)
{
    if (arrows)
    {
        withArrows = std::make_unique<ComboBoxWithArrows>();
        return *withArrows->comboBox;
    }

    plainBox = std::make_unique<juce::ComboBox>();
    return *plainBox;
}
}

// Only the style "comboboxWithArrows" gets arrows; any other style gets the plain box. The two
// owners are declared before box, so they exist when box is bound to the one boxToFill made.
ParameterComboBoxControl::ParameterComboBoxControl (SubProjectParameterString& p)
    : CaptionedParameterControl (p),
      parameter (p),
      box (boxToFill (withArrows, plainBox, p.style == "comboboxWithArrows"))
{
    box.setJustificationType (juce::Justification::centred);
    addItems();
    box.onChange = [this] { parameter.setValue (box.getText(), -1, true); };
}

ParameterComboBoxControl::~ParameterComboBoxControl()
{
    // Dropped first, so that clearing the box while the control is destroyed cannot write to the
    // parameter.
    box.onChange = nullptr;
    box.clear (juce::dontSendNotification);
}

juce::Component* ParameterComboBoxControl::getComponent()
{
    // The wrapper is the component to place, not the combo box inside it.
    if (withArrows != nullptr)
        return withArrows.get();

    return plainBox.get();
}

void ParameterComboBoxControl::addItems()
{
    for (const auto& item : parameter.comboItems)
    {
        if (item.isSeparator)
            box.addSeparator();
        else
            box.addItem (item.text, item.id);
    }
}

void ParameterComboBoxControl::showValue (SubProjectParameter&)
{
    // Set by text, so the box shows the parameter's value as text.
    box.setText (parameter.getValue (-1), juce::dontSendNotification);
}

void ParameterComboBoxControl::entriesChanged (SubProjectParameter&)
{
    box.clear (juce::sendNotificationAsync);
    addItems();
}
