#pragma once

#include "chords/ChordGenerationState.h"

// The rules "bars and chords amount" and "bass notes". Bass notes are scale degrees of
// the current key turned into notes counted from note 36.
class BassLineBuilder
{
public:
    BassLineBuilder() = delete;

    static constexpr int minBars = 1;
    static constexpr int maxBars = 64;
    static constexpr int minChords = 0;
    static constexpr int maxChords = 256;
    static constexpr int ticksPerBar = 384;

    // "bars,chords": bars limited to 1..64, chords to 0..256. Any other number of items
    // changes nothing.
    static void applyBarsAndChords (ChordGenerationState& state, const juce::String& value);

    // Rebuilds state.bassNotes by the method the value names: "generated", "from algorithm"
    // (followed by "2": the second variant), "from chordlist STYLE", "from quenlow
    // chordlist". Any other value leaves no bass notes.
    static void applyBassNotes (ChordGenerationState& state, const juce::String& value);

    // The leading decimal integer of text (blanks skipped, optional sign), 0 without digits;
    // limited to the int range.
    static int readLeadingInteger (const juce::String& text);

    // 36 + scaleNotes[degree]; 36 for a degree the scale does not have.
    static int noteForDegreeDirect (const juce::Array<int>& scaleNotes, int degree);
    // Degrees beyond the scale reach into the octaves above and below (-1: the last degree
    // one octave down). Both forms fold the note into 0..127.
    static int noteForDegreeWithOctaves (const juce::Array<int>& scaleNotes, int degree);
};
