/*
 * Fills a button with a horizontal gradient between two colours, each one first adjusted for the
 * button's state by the base class's rule, then draws the shared button shape and outline.
 */
#include "ui/shared/TwoColourButtonLookAndFeel.h"

void TwoColourButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                       bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto left = buttonColourForState (button, leftColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    const auto right = buttonColourForState (button, rightColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // The gradient runs in button coordinates from x 0 to the button's width; the passed
    // background colour is not used.
    g.setGradientFill (juce::ColourGradient (left, 0.0f, 0.0f, right, (float) button.getWidth(), 0.0f, false));
    fillAndOutlineButtonShape (g, button);
}
