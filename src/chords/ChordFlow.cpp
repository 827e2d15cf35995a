#include "chords/ChordFlow.h"

// Still to come: leaves the state as it is.
void ChordFlow::apply (ChordGenerationState&, const juce::String&) {}
