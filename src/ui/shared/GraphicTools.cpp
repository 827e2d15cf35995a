/*
 * Two drawing helpers: a vertical shadow gradient, and SVG parsing that goes through the project's
 * own UTF-8 and XML readers before the framework builds the drawable.
 */
#include "ui/shared/GraphicTools.h"

#include "tools/TextInput.h"
#include "tools/XmlInput.h"

#include <cstring>

void GraphicTools::drawLinearShadowVertical (juce::Graphics& g, int y, int width, int height, juce::Colour colour)
{
    if (height == 0)
        return;

    const auto dark = colour.withAlpha ((juce::uint8) 0x40);
    const auto clear = colour.withAlpha ((juce::uint8) 0);

    if (height > 0)
    {
        g.setGradientFill (juce::ColourGradient (dark, 0.0f, (float) y, clear, 0.0f, (float) (y + height), false));
        g.fillRect (0, y, width, height);
    }
    else
    {
        // Example: y 50 and height -8 fill rows 42 to 49, clear at the top and darkest next to y.
        g.setGradientFill (juce::ColourGradient (clear, 0.0f, (float) (y + height), dark, 0.0f, (float) y, false));
        g.fillRect (0, y + height, width, -height);
    }
}

std::unique_ptr<juce::Drawable> GraphicTools::createDrawableFromSVG (const char* svgText)
{
    if (svgText == nullptr)
        return nullptr;

    // The length comes from strlen, so the text ends at its first NUL.
    auto xml = XmlInput::parse (TextInput::fromUtf8 (svgText, std::strlen (svgText)));

    if (xml == nullptr)
        return nullptr;

    return juce::Drawable::createFromSVG (*xml);
}
