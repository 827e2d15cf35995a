/*
 * Shows one tag value as a button that mirrors the model. A click only tells the model to switch
 * the tag; refresh then reads the state back from the model.
 */
#include "ui/presets/ToggleButtonPropertyComponent.h"

ToggleButtonPropertyComponent::ToggleButtonPropertyComponent (const juce::String& text, TagBrowserDataModel& m,
                                                              const TagInfo& t)
    : juce::PropertyComponent (" ", 25), buttonText (text), model (m), tag (t)
{
    // The button never toggles itself; its state always comes from the model in refresh.
    button.setClickingTogglesState (false);
    button.onClick = [this]
    {
        model.addOrRemoveSearchTag (tag);
        refresh();
    };
    addAndMakeVisible (button);
    refresh();
}

void ToggleButtonPropertyComponent::refresh()
{
    button.setToggleState (model.activeSearchTags.contains (tag), juce::dontSendNotification);

    // The text is set, and the button repainted, only when it differs.
    if (button.getButtonText() != buttonText)
    {
        button.setButtonText (buttonText);
        button.repaint();
    }
}
