#pragma once

#include <juce_core/juce_core.h>

// The "Grand Piano.sf2" that the factory content of the product brings, taken from the
// archive embedded in the program.
namespace factorypiano
{
constexpr const char* soundName = "Grand Piano";

// Writes the piano into the sounds folder (unless it is there already) and returns its
// file; none when the embedded archive has no piano or it cannot be written.
juce::File install (const juce::File& soundsFolder, const juce::String& productIdentity);
}
