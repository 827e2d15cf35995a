#pragma once

#include "chords/ChordGenerationState.h"

// The flow steps "open chords" (the second-lowest note lifted an octave) and "top and
// bass lead" (each chord's top and lowest voice placed near target notes, the others
// between them).
class OpenChordsAndLead
{
public:
    OpenChordsAndLead() = delete;

    static void openChords (ChordGenerationState& state);

    // value: lower-case, "top and bass lead" optionally followed by "go up" or "always
    // ascending". A resetCloseNotesAfterBars below 1 counts as 1.
    static void topAndBassLead (ChordGenerationState& state, const juce::String& value);
};
