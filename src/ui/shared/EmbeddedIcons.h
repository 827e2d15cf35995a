#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The views' icons: our own SVG files of resources/icons, embedded in the binary. Each is
// parsed, and each image drawn, once per process and copied from there (a page view holds
// a few hundred of them). Message thread only.
class EmbeddedIcons
{
public:
    EmbeddedIcons() = delete;

    // Resource names ("name.svg" is embedded as "name_svg").
    static constexpr const char* loudspeaker = "loudspeaker_svg";          // 384 x 512, black
    static constexpr const char* loudspeakerMenu = "loudspeaker_menu_svg"; // 53 x 25 with a chevron, black
    static constexpr const char* drag = "drag_svg";                        // 11 x 11, white
    static constexpr const char* gear = "gear_svg";                        // 24 x 24, white
    static constexpr const char* arrowLeft = "arrow_left_svg";
    static constexpr const char* arrowRight = "arrow_right_svg";
    static constexpr const char* clipboard = "clipboard_svg";
    static constexpr const char* folder = "folder_svg";
    static constexpr const char* power = "power_svg";                      // 512 x 512, white
    static constexpr const char* startHere = "start_here_svg";             // 512 x 512, white
    static constexpr const char* link = "link_svg";                        // 24 x 12, white
    static constexpr const char* repeatNew = "repeat_new_svg";             // 22 x 16, white
    static constexpr const char* repeatOnce = "repeat_once_svg";           // 22 x 12, white
    static constexpr const char* repeatKeep = "repeat_keep_svg";           // 22 x 15, white
    static constexpr const char* close = "close_svg";                      // 32 x 32, white cross on a dark grey circle
    static constexpr const char* dice = "dice_svg";                        // 640 x 512, light grey

    // The drawable of an embedded icon; null when there is no such resource or it cannot be read.
    static std::unique_ptr<juce::Drawable> create (const char* resourceName);

    // The same with black replaced by white (for the icons drawn in black).
    static std::unique_ptr<juce::Drawable> createWhite (const char* resourceName);

    // The icon with its white replaced by colour, made once per icon and colour and kept
    // until shutdown; for buttons that copy what they are given. Null as for create.
    static const juce::Drawable* tinted (const char* resourceName, juce::Colour colour);

    // How many times an icon's SVG has been parsed in this process.
    static int parseCount();

    // The icon drawn to fill an image of width x height times scale (an invalid image
    // when the icon cannot be read). For image buttons, which tint it as they draw it.
    static juce::Image createImage (const char* resourceName, int width, int height, int scale);
};
