/*
 * Holds one process-wide content factory in an atomic, so the views can install it and the model
 * can fetch content from any thread; makeContent returns null until a factory is set.
 */
#include "core/OnboardingDialog.h"

std::atomic<OnboardingDialog::ContentFactory> OnboardingDialog::contentFactory { nullptr };

void OnboardingDialog::setContentFactory (ContentFactory factory)
{
    contentFactory.store (factory);
}

std::unique_ptr<UserInteraction::ModalWindowContent> OnboardingDialog::makeContent (const juce::Image& picture,
                                                                                   bool offerExampleChords)
{
    const auto factory = contentFactory.load();
    return factory != nullptr ? factory (picture, offerExampleChords) : nullptr;
}
