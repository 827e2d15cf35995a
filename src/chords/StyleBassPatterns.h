#pragma once

#include <vector>

#include "chords/ChordGenerationState.h"

// Short bass figures of dance styles ("trance", "psytrance", "trap"): runs of 4 or 8
// scale degrees relative to the root, negative ones below it. The "from chordlist STYLE"
// bass line repeats one figure, strings several together or stretches one over the chords.
class StyleBassPatterns
{
public:
    StyleBassPatterns() = delete;

    using Pattern = std::vector<int>;

    // The style's figures; empty for a style without any.
    static const std::vector<Pattern>& getPatterns (const juce::String& style);

    // value: the lower-cased "bass notes" value that begins with "from chordlist".
    static void applyBassNotes (ChordGenerationState& state, const juce::String& value);
};
