#pragma once

#include <juce_graphics/juce_graphics.h>

// The fixed colours of the generator's side bar and bottom bar.
namespace SidebarColours
{
inline const juce::Colour editChordsButton { 0xff586c8c };
inline const juce::Colour editChordsLeft { 0xff51617a };
inline const juce::Colour editChordsRight { 0xff9572b7 };
inline const juce::Colour changeChordsButton { 0xff775451 };
inline const juce::Colour changeChordsLeft { 0xff394a66 };
inline const juce::Colour changeChordsRight { 0xff395b66 };
inline const juce::Colour gainFill { 0xff3b3b3b };
inline const juce::Colour gainOutline { 0xff141414 };
inline const juce::Colour gainThumb { 0xff45b46a };   // the side panels' green accent
inline const juce::Colour gainLabelText { 0x80ffffff };
inline const juce::Colour packageLabelBackground { 0xff0f1012 };
inline const juce::Colour packageLabelText { 0xff919191 };
}
