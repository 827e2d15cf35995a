#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The icons of the preset tiles: our own drawings in resources/icons, each parsed once per
// process (EmbeddedIcons keeps the parsed drawable); a tile takes copies. Message thread.
class PatchIcons
{
public:
    PatchIcons() = delete;

    static constexpr const char* starHalf = "star_half_svg";     // favourite of a typed preset
    static constexpr const char* starSolid = "star_solid_svg";   // favourite of an untyped one
    static constexpr const char* starOff = "star_off_svg";       // no favourite
    static constexpr const char* seedling = "seedling_svg";      // "generative"
    static constexpr const char* cube = "cube_svg";              // "hybrid"
    static constexpr const char* clone = "clone_svg";            // any other type
    static constexpr const char* info = "info_svg";

    // A copy of the icon; null when it cannot be read.
    static std::unique_ptr<juce::Drawable> create (const char* icon);

    // The icon stretched over a cleared image of size x size, drawn once per process.
    static juce::Image render (const char* icon, int size);

    // The type icon and its tooltip for a preset type (any case).
    static const char* typeIconFor (const juce::String& presetType);
    static juce::String typeTooltipFor (const juce::String& presetType);
};
