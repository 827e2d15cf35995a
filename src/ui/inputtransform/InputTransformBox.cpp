/*
 * Maps combo box items to menu values and back. showValue selects a value the menu offers by its
 * position. A value it does not offer goes into one extra item, which is added once and then
 * retitled for each later unknown value. getValue turns the selected item back into its value.
 */
#include "ui/inputtransform/InputTransformBox.h"

#include "tools/ComponentTools.h"

InputTransformBox::InputTransformBox (const InputTransformMenu& menu, const juce::String& unknownText)
    : values (menu.getValues()), unknownValueText (unknownText)
{
    ComponentTools::comboBoxAddItemListWithSeparators (this, menu.getLabels(), 1);
}

void InputTransformBox::showValue (int value)
{
    const int index = values.indexOf (value);

    if (index >= 0)
    {
        setSelectedId (index + 1, juce::dontSendNotification);
        return;
    }

    // For example, "(step %d)" with value 7 gives the extra item the text "(step 7)".
    const auto text = unknownValueText.replace ("%d", juce::String (value));

    if (! hasExtraItem)
    {
        addSeparator();
        addItem (text, extraItemId);
        hasExtraItem = true;
    }
    else
    {
        changeItemText (extraItemId, text);
    }

    extraValue = value;
    setSelectedId (extraItemId, juce::dontSendNotification);
}

int InputTransformBox::getValue() const
{
    const int id = getSelectedId();

    if (id == extraItemId && hasExtraItem)
        return extraValue;

    return values[id - 1];    // 0 for no selection or an id out of range
}
