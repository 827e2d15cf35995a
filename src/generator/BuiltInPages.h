#pragma once

#include <juce_core/juce_core.h>

// The pages the system carries as page data strings (type "txp1"): "Chords" replays every
// chord note for note and holds it for the chord's length, with the bass that the
// plug-in-wide input transformation gives it; "chordsWithoutBass" does the same without
// the bass. Their readable sources are resources/pages/Chords.pge and
// resources/pages/chordsWithoutBass.pge.
class BuiltInPages
{
public:
    BuiltInPages() = delete;

    static juce::String chords();
    static juce::String chordsWithoutBass();
    // "chordsWithoutBass" gives that page; any other source the "Chords" page.
    static juce::String forSource (const juce::String& source);
};
