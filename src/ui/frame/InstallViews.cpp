/*
 * Registers the view layer with the engine before any processor exists: the framework's dialogs
 * become the default way to ask the user, and the processor and the onboarding dialog get
 * factories that build the concrete editor and dialog content.
 */
#include "ui/frame/InstallViews.h"

#include "core/OnboardingDialog.h"
#include "core/PluginProcessor.h"
#include "ui/frame/ArdentixAudioProcessorEditor.h"
#include "ui/frame/OnboardingDialogComponent.h"
#include "ui/shared/JuceUserInteraction.h"

namespace
{
juce::AudioProcessorEditor* createEditor (ArdentixAudioProcessor& processor)
{
    return new ArdentixAudioProcessorEditor (processor);
}

std::unique_ptr<UserInteraction::ModalWindowContent> createOnboardingContent (const juce::Image& picture,
                                                                              bool offerExampleChords)
{
    return std::make_unique<OnboardingDialogComponent> (picture, offerExampleChords);
}
}

void installTonalyxViews()
{
    // A function-local static outlives every caller, so the default keeps pointing at a live
    // object, and a second call reuses the same instance.
    static JuceUserInteraction framework;
    UserInteraction::setDefault (&framework);
    ArdentixAudioProcessor::setEditorFactory (createEditor);
    OnboardingDialog::setContentFactory (createOnboardingContent);
}
