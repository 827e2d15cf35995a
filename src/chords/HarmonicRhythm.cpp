#include "chords/HarmonicRhythm.h"

// Still to come: leaves the state as it is.
void HarmonicRhythm::applyStyle (ChordGenerationState&, const juce::String&) {}
