#pragma once

#include <juce_graphics/juce_graphics.h>

// Fixed colours of the generator view and its preset page frame.
namespace GeneratorViewColours
{
// Behind the vertical scroll bars of the view and of the preset page's viewports.
const juce::Colour scrollBarBackground { 0xff353535 };
}
