#include "generator/BuiltInPages.h"

juce::String BuiltInPages::chords() { return {}; }
juce::String BuiltInPages::chordsWithoutBass() { return {}; }
juce::String BuiltInPages::forSource (const juce::String& source)
{
    return source == "chordsWithoutBass" ? chordsWithoutBass() : chords();
}
