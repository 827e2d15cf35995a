#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SubProjectParameter;

// The caption of a sub-project parameter ("displayLabel", centred display name). A click
// resets the parameter's current page to its default while the parameter's
// resetOnCaptionClick is set; otherwise the click is the label's own.
// Message thread only.
class ResetClickLabel : public juce::Label
{
public:
    explicit ResetClickLabel (SubProjectParameter& parameter);

    void mouseDown (const juce::MouseEvent& e) override;

private:
    SubProjectParameter& parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResetClickLabel)
};
