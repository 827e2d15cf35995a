#include "chords/ChordFlow.h"

#include "chords/PassingChords.h"

void ChordFlow::apply (ChordGenerationState& state, const juce::String& value)
{
    const auto step = value.toLowerCase();

    if (step == "wrapped bass")
        PassingChords::wrapBass (state);
    else if (step.startsWith ("add passing chords") && ! state.passingChordAlgorithms.isEmpty())
        PassingChords::addPassingChords (state, step);
}
