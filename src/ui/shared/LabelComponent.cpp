/*
 * Paints the caption: a rounded pill with centred text, plus an optional triangle to its right.
 * The setters repaint only when the value really changes. With the arrow shown, the pill is
 * narrowed by the arrow's width, so the text centres within the pill rather than across the whole
 * component.
 */
#include "ui/shared/LabelComponent.h"

#include "ui/shared/Palette.h"

void LabelComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto size = (float) arrowSize;
    // The narrowing is clamped by jmin, so a component narrower than arrowSize gets a zero-width
    // pill rather than a negative one.
    const juce::Rectangle<float> pill (0.0f, 0.0f, arrow ? w - juce::jmin (w, size) : w, h);

    g.setColour (Palette::captionBackground);
    g.fillRoundedRectangle (pill, 3.5f);

    g.setColour (Palette::captionText);
    g.setFont (11.0f);
    g.drawText (text, pill, juce::Justification::centred, true);

    if (arrow)
    {
        // In floats, so that the tip sits exactly on the vertical centre.
        const auto top = (h - size) / 2.0f;
        juce::Path triangle;
        triangle.addTriangle (w - size, top, w, top + size / 2.0f, w - size, top + size);
        g.setColour (Palette::captionBackground);
        g.fillPath (triangle);
    }
}

void LabelComponent::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    repaint();
}

void LabelComponent::setShowsArrow (bool shouldShowArrow)
{
    if (shouldShowArrow == arrow)
        return;

    arrow = shouldShowArrow;
    repaint();
}
