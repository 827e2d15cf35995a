/*
 * Paints text buttons that look like labels, using the default look-and-feel's label font and text
 * colour. The activity-state variant colours the text by its state. Both draw through one helper,
 * so they share the font, underline and alignment rules.
 */
#include "ui/shared/ClickableLabelButton.h"

namespace
{
// The font and colour of a freshly made label: the default look-and-feel's.
void drawButtonText (juce::Graphics& g, const juce::TextButton& button, bool underline, int fontHeightOffset,
                     juce::Justification justification, juce::Colour colour)
{
    // A temporary Label is made on each paint just to read the default label font.
    juce::Label label;
    auto font = label.getFont();
    // fontHeightOffset is added to the default height, so a negative offset gives smaller text.
    font.setHeight (font.getHeight() + (float) fontHeightOffset);
    font.setUnderline (underline);

    g.setFont (font);
    g.setColour (colour);
    // The text fills the whole button and gets an ellipsis when it does not fit.
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), justification, true);
}

juce::Colour defaultLabelTextColour()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId);
}
}

//==============================================================================
ClickableLabelButton::ClickableLabelButton (bool)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ClickableLabelButton::~ClickableLabelButton() = default;

void ClickableLabelButton::paint (juce::Graphics& g)
{
    // The colour is looked up again on every paint, so changes to the default look-and-feel show
    // at once.
    drawButtonText (g, *this, underline, fontHeightOffset, justification, defaultLabelTextColour());
}

// resized does nothing, because all drawing happens in paint.
void ClickableLabelButton::resized() {}

//==============================================================================
ClickableLabelButtonWithActivityState::ClickableLabelButtonWithActivityState (bool)
    : activeColour (defaultLabelTextColour())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ClickableLabelButtonWithActivityState::~ClickableLabelButtonWithActivityState() = default;

void ClickableLabelButtonWithActivityState::paint (juce::Graphics& g)
{
    // Only state 1 uses the active colour; every other value uses inactiveColour.
    drawButtonText (g, *this, underline, fontHeightOffset, justification,
                    activityState == 1 ? activeColour : inactiveColour);
}

void ClickableLabelButtonWithActivityState::resized() {}

void ClickableLabelButtonWithActivityState::setActivityState (int state)
{
    // Setting the same state again does not repaint.
    if (state == activityState)
        return;

    activityState = state;
    repaint();
}
