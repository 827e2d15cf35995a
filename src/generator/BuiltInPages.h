#pragma once

#include <juce_core/juce_core.h>

// The pages the system carries as page data strings: "Chords" replays every chord note
// for note and holds it for the chord's length; "chordsWithoutBass" does the same without
// the bass.
class BuiltInPages
{
public:
    BuiltInPages() = delete;

    static juce::String chords();
    static juce::String chordsWithoutBass();
    // "chordsWithoutBass" gives that page; any other source the "Chords" page.
    static juce::String forSource (const juce::String& source);
};
