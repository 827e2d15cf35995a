#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StepData;

// The octave button of a step view: a press raises the step's octave shift through 0, 1,
// 2 and back to 0; a right-button press lowers it through 0, -1, -2 and back to 0.
//
// Message thread only.
class OctButton : public juce::TextButton
{
public:
    explicit OctButton (StepData* step);
    ~OctButton() override;

    StepData* stepData = nullptr;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctButton)
};
