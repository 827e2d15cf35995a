#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "library/TagBrowserDataModel.h"

// One row of the browser's tag panel: a toggle for one tag value. A click adds the tag
// to the model's active search tags or removes it.
//
// Message thread only.
class ToggleButtonPropertyComponent : public juce::PropertyComponent
{
public:
    ToggleButtonPropertyComponent (const juce::String& buttonText, TagBrowserDataModel& model, const TagInfo& tag);

    // Shows whether the tag is active.
    void refresh() override;

    const juce::String buttonText;
    TagBrowserDataModel& model;
    const TagInfo tag;
    juce::TextButton button;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonPropertyComponent)
};
