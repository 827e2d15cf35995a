#pragma once

#include <juce_graphics/juce_graphics.h>

// The fixed colours of the side panels; everything else comes from colour variables.
namespace PanelColours
{
// The green accent of the side panels: sliders, grid buttons, the playback bar's fallback.
inline const juce::Colour accent { 0xff45b46a };
inline const juce::Colour titleText { 0xffd0d0d0 };
// Behind the played part of the playback bar.
inline const juce::Colour playbackTrack { 0xff464646 };
inline const juce::Colour octaveSliderBackground { 0xff404040 };
// Text-box outline of the octave slider: fully transparent.
inline const juce::Colour octaveTextBoxOutline { 0x004e4e4e };
// "Reset" while a search text or a tag is set.
inline const juce::Colour resetActive { 0xff586c8c };
inline const juce::Colour foundText { 0xaaffffff };
inline const juce::Colour favouriteChipSelected { 0xff007f7f };
inline const juce::Colour favouriteStar { 0xfff4db58 };
}
