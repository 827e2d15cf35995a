#pragma once

#include <juce_graphics/juce_graphics.h>

// The fixed colours of the package views; the scroll bar's come from product variables
// (their names and defaults are here too).
namespace PackagesColours
{
// Package browser page
inline const juce::Colour pageShade { 0x80000000 };       // over whatever lies behind the page
inline const juce::Colour pageFrame { 0x16ffffff };       // 2 px around the two panels
inline const juce::Colour coverColumn { 0xff141414 };
inline const juce::Colour infoPanel { 0xff1c1c1c };
inline const juce::Colour coverMissing { 0xffd04040 };    // a browser tile whose cover did not decode
inline const juce::Colour focusFrame { 0xffffffff };      // 3 px around the focused cover
inline const juce::Colour loadButton { 0xff586c8c };
inline const juce::Colour loadButtonLeft { 0xff51617a };
inline const juce::Colour loadButtonRight { 0xff9572b7 };

inline constexpr const char* scrollTrackVariable = "packageBrowserScrollColourBackground";
inline constexpr const char* scrollTrackDefault = "#FF181919";
inline constexpr const char* scrollThumbVariable = "packageBrowserScrollColour";
inline constexpr const char* scrollThumbDefault = "#FF20828A";
}
