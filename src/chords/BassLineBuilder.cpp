#include "chords/BassLineBuilder.h"

// Still to come: leaves the state as it is.
void BassLineBuilder::applyBarsAndChords (ChordGenerationState&, const juce::String&) {}
void BassLineBuilder::applyBassNotes (ChordGenerationState&, const juce::String&) {}
