/*
 * Draws a tag chip as its text in the 14-point chip font starting 7 pixels in, with a 3-pixel bar
 * in the tag colour along the left edge; widthFor adds 7 pixels on each side of the text.
 */
#include "ui/generator/presetpage/PatchTagLabel.h"

#include "ui/shared/Palette.h"

PatchTagLabel::PatchTagLabel (const juce::String& text, juce::Colour colour)
    : tagColour (colour), textColour (Palette::PresetTiles::chipText), tagText (text)
{
    setInterceptsMouseClicks (false, false);
}

int PatchTagLabel::widthFor (const juce::String& text)
{
    return (int) (juce::Font (fontHeight).getStringWidthFloat (text) + 14.0f);
}

void PatchTagLabel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setFont (fontHeight);
    g.setColour (textColour);
    g.drawText (tagText, 7, 0, juce::jmax (w - 7, 0), h, juce::Justification::left, true);

    g.setColour (tagColour);
    g.fillRect (0, 0, 3, h);
}
