#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pitch-bend notice of the step-effects editor: says that not every host passes a
// VST3 plug-in's pitch bends on, and opens the help page on a mouse press.
class VST3InfoLabel : public juce::Label
{
public:
    VST3InfoLabel();
    ~VST3InfoLabel() override;

    static juce::String helpAddress();

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VST3InfoLabel)
};
