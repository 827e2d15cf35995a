#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shared/ModalWindowComponent.h"

// The onboarding dialog's content: the instructions picture with "OK" below it and, when
// the example chords are offered, "Start with example chords" beside it. The buttons end
// the window with OnboardingDialog's results.
class OnboardingDialogComponent : public ModalWindowComponent
{
public:
    OnboardingDialogComponent (const juce::Image& picture, bool offerExampleChords);

private:
    juce::ImageComponent image;
    juce::TextButton ok { "OK" }, exampleChords { "Start with example chords" };
};
