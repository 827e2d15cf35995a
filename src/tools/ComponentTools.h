#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Static helpers for the framework's controls.
class ComponentTools
{
public:
    ComponentTools() = delete;

    // Appends the items to the combo box with ids counting up from firstId; an item
    // that begins with "---" becomes a separator and takes no id. A null box is ignored.
    static void comboBoxAddItemListWithSeparators (juce::ComboBox* comboBox, const juce::StringArray& items, int firstId);
};
