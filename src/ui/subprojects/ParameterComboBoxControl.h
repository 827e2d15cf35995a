#pragma once

#include <memory>
#include "ui/subprojects/CaptionedParameterControl.h"

class ComboBoxWithArrows;

// The combo box of a text parameter, plain ("combobox") or between two arrow buttons
// ("comboboxWithArrows"). It lists the parameter's combo items with their ids and sets
// the parameter's current page to the text it shows when the user picks one.
// Message thread only.
class ParameterComboBoxControl : public CaptionedParameterControl
{
public:
    explicit ParameterComboBoxControl (SubProjectParameterString& parameter);
    ~ParameterComboBoxControl() override;

    void showValue (SubProjectParameter& parameter) override;
    // Lists the new items. Clearing reports the empty text to the change callback later,
    // as any change of the box does.
    void entriesChanged (SubProjectParameter& parameter) override;
    juce::Component* getComponent() override;

private:
    void addItems();

    SubProjectParameterString& parameter;
    std::unique_ptr<ComboBoxWithArrows> withArrows;
    std::unique_ptr<juce::ComboBox> plainBox;
    juce::ComboBox& box;
};
