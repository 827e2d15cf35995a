/*
 * Adds each item in order, with ids counting up only for real items, so firstId 1 and {"A", "---",
 * "B"} give A id 1, a separator, then B id 2.
 */
#include "tools/ComponentTools.h"

void ComponentTools::comboBoxAddItemListWithSeparators (juce::ComboBox* comboBox, const juce::StringArray& items, int firstId)
{
    if (comboBox == nullptr)
        return;

    int id = firstId;

    for (const auto& item : items)
    {
        if (item.startsWith ("---"))
        {
            comboBox->addSeparator();
            continue;
        }

        comboBox->addItem (item, id++);
    }
}
