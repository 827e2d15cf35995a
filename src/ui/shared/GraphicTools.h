#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// Static drawing helpers of the views.
class GraphicTools
{
public:
    GraphicTools() = delete;

    // A soft shadow band from x 0 over the width: alpha 0x40 of the colour at y, fading
    // to 0 over |height| pixels, downwards for a positive height, upwards (above y) for a
    // negative one. The colour's own alpha is ignored; a height of 0 draws nothing.
    static void drawLinearShadowVertical (juce::Graphics& g, int y, int width, int height, juce::Colour colour);

    // A drawable from SVG text (null counts as empty); null when the text is not XML.
    static std::unique_ptr<juce::Drawable> createDrawableFromSVG (const char* svgText);
};
