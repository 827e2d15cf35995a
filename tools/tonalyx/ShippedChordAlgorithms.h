#pragma once

#include "chords/ChordProgressionGenerator.h"

// The chord-progression algorithms that ship in the product's embedded variables text,
// registered as the product registers them.
namespace ShippedChordAlgorithms
{
void registerAll (ChordProgressionGenerator& generator);

// The listed algorithms' names in menu order, without separators.
juce::StringArray listedNames (const ChordProgressionGenerator& generator);
}
