#pragma once

#include <juce_graphics/juce_graphics.h>

// The fixed colours of the preset page's tiles and drag fields; the rest come from the
// product's colour variables.
namespace PresetPageColours
{
inline const juce::Colour tileShadow { 0x33000000 };
inline const juce::Colour iconPanel { 0x72212229 };
inline const juce::Colour iconPanelActive { 0x8b212229 };
inline const juce::Colour developerText { 0xb2ffffff };
inline const juce::Colour chipText { 0xffffffff };

inline const juce::Colour dragFieldDisabled { 0xff313131 };
inline const juce::Colour dragFieldOutline { 0xff1c1c1c };
inline const juce::Colour dragFieldText { 0xffffffff };
inline const juce::Colour dragFieldGridFrom { 0x14ffffff };
inline const juce::Colour dragFieldGridTo { 0x03ffffff };
inline const juce::Colour dragFieldNote { 0xccffffff };
}
