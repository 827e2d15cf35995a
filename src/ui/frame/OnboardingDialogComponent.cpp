/*
 * Sizes the onboarding dialog from its picture, with a one-pixel border around the picture and a
 * 58-pixel strip below it for the buttons, and places one or two buttons there; each click closes
 * the window with one of OnboardingDialog's results.
 */
#include "ui/frame/OnboardingDialogComponent.h"

#include "core/OnboardingDialog.h"
#include "ui/shared/Palette.h"

OnboardingDialogComponent::OnboardingDialogComponent (const juce::Image& picture, bool offerExampleChords)
{
    const int pictureWidth = picture.getWidth(), pictureHeight = picture.getHeight();
    // For example, an 800×500 picture gives an 802×558 window.
    setSize (pictureWidth + 2, pictureHeight + 58);

    image.setImage (picture, juce::RectanglePlacement::doNotResize);
    image.setBounds (1, 1, pictureWidth, pictureHeight);
    addAndMakeVisible (image);

    const int buttonY = pictureHeight + 8;
    const int middle = getWidth() / 2;

    ok.onClick = [this] { closeWindow (OnboardingDialog::okResult); };
    addAndMakeVisible (ok);

    if (! offerExampleChords)
    {
        // Alone, the 80-pixel OK button is centred, from 40 left of the middle to 40 right of it.
        ok.setBounds (middle - 40, buttonY, 80, 40);
        return;
    }

    // The two buttons form a 284-pixel row centred on the middle: OK spans -142 to -62, then a
    // 4-pixel gap, then the 200-pixel button from -58 to +142.
    ok.setBounds (middle - 142, buttonY, 80, 40);
    exampleChords.setColour (juce::TextButton::buttonColourId, Palette::Onboarding::exampleChordsButton);
    exampleChords.onClick = [this] { closeWindow (OnboardingDialog::exampleChordsResult); };
    exampleChords.setBounds (middle - 58, buttonY, 200, 40);
    addAndMakeVisible (exampleChords);
}
