#pragma once

#include "chords/ChordGenerationState.h"

// The rules "bars and chords amount" and "bass notes".
class BassLineBuilder
{
public:
    static void applyBarsAndChords (ChordGenerationState& state, const juce::String& value);
    static void applyBassNotes (ChordGenerationState& state, const juce::String& value);
};
