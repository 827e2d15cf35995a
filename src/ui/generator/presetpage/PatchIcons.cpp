/*
 * Maps icon names and preset types to the embedded icons and tooltip texts of the preset tiles,
 * passing icon creation through to EmbeddedIcons.
 */
#include "ui/generator/presetpage/PatchIcons.h"

#include "ui/shared/EmbeddedIcons.h"

std::unique_ptr<juce::Drawable> PatchIcons::create (const char* icon)
{
    return EmbeddedIcons::create (icon);
}

juce::Image PatchIcons::render (const char* icon, int size)
{
    // Kept by EmbeddedIcons for the process; the buttons that show it never draw into it.
    auto image = EmbeddedIcons::createImage (icon, size, size, 1);
    // When the icon cannot be rendered, a fully transparent ARGB image of the requested size is
    // returned, so callers always get an image of size x size.
    return image.isValid() ? image : juce::Image (juce::Image::ARGB, size, size, true);
}

const char* PatchIcons::typeIconFor (const juce::String& presetType)
{
    // Types are compared in lower case, so "Generative" and "HYBRID" match; any other string, the
    // empty one included, gets the clone icon.
    const auto type = presetType.toLowerCase();

    if (type == "generative")
        return seedling;

    if (type == "hybrid")
        return cube;

    return clone;
}

juce::String PatchIcons::typeTooltipFor (const juce::String& presetType)
{
    // Uses the same mapping as typeIconFor, so a type's tooltip always matches the icon it gets.
    const auto type = presetType.toLowerCase();

    if (type == "generative")
        return "Preset type: Generative.\n\nThis preset is generated from scratch for each chord progression. "
               "If you use a different chord progression or scale, it will sound very different.";

    if (type == "hybrid")
        return "Preset type: Hybrid.\n\nThis preset contains some elements that remain stable when you change the "
               "chord progression and other elements that might sound completely different afterward. For example, "
               "the rhythm might stay the same, but the melodic contour could totally change.";

    return "Preset type: Fixed playing style.\n\nThis preset simulates a specific playing style. This style will be "
           "applied to the new chords when you change the chord progression. The result will sound similar if the "
           "chord progression is very similar to your current chords.";
}
