#include "chords/ChordsFromBassNotes.h"

// Still to come: leaves the state as it is.
void ChordsFromBassNotes::apply (ChordGenerationState&, const juce::String&) {}
