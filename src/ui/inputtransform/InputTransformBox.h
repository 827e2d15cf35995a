#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/inputtransform/InputTransformMenu.h"

// A combo box of the input transformation editor that shows and gives back a value of its
// menu (a step id or a chord-change action). A value the menu does not offer (a developer
// step outside developer mode, an id the menu does not know) becomes an extra item after
// the menu, so that it is shown and kept until the user picks another.
// Item ids count from 1 in menu order; the extra item has extraItemId.
// Message thread only.
class InputTransformBox : public juce::ComboBox
{
public:
    // unknownValueText: the extra item's text, with "%d" for the value, e.g. "(step %d)".
    InputTransformBox (const InputTransformMenu& menu, const juce::String& unknownValueText);

    // Selects the value without notification.
    void showValue (int value);
    // The selected value; 0 (the first entry, "No action") when nothing is selected.
    int getValue() const;

    static constexpr int extraItemId = 10000;

private:
    juce::Array<int> values;        // by item id - 1
    juce::String unknownValueText;
    bool hasExtraItem = false;
    int extraValue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputTransformBox)
};
