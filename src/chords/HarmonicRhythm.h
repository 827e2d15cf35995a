#pragma once

#include "chords/ChordGenerationState.h"

// The "harmonic rhythm style" rule: the start tick of each chord. A style ("backfocus",
// "straight", "loose" or any other word) with the bar and chord count picks a table of
// rhythm patterns; a few shapes have whole-progression tables, the rest is built from
// two-bar blocks.
class HarmonicRhythm
{
public:
    HarmonicRhythm() = delete;

    // Replaces state.harmonicRhythm by the style named in value (lower-cased).
    static void applyStyle (ChordGenerationState& state, const juce::String& value);

    // The chord starts in ticks for a lower-case style. Grid ticks plus 1, ascending; a
    // one-bar progression gives the grid ticks themselves. Fewer starts than chords where
    // a table has no pattern for the count.
    static juce::Array<int> getChordStarts (const juce::String& style, int bars, int chords, juce::Random& random);
};
