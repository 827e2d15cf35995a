#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

#include "tools/UserInteraction.h"

// The dialog that greets a first start: the instructions picture with "OK" below it and,
// when the example chords exist, "Start with example chords". The views make its content
// (ui/frame/InstallViews.h); the plug-in model shows it through the UserInteraction seam
// and acts on its result.
class OnboardingDialog
{
public:
    // What the content's window ends with.
    static constexpr int okResult = 2;
    static constexpr int exampleChordsResult = 3;

    using ContentFactory = std::unique_ptr<UserInteraction::ModalWindowContent> (*) (const juce::Image& picture,
                                                                                       bool offerExampleChords);
    static void setContentFactory (ContentFactory factory);

    // The content showing picture, with the example chords' button when offered; null
    // while no views are installed.
    static std::unique_ptr<UserInteraction::ModalWindowContent> makeContent (const juce::Image& picture,
                                                                            bool offerExampleChords);

private:
    static std::atomic<ContentFactory> contentFactory;
};
