#include "generator/GeneratorModel.h"

void GeneratorModel::generateMidiDataForPatch (PatchModel*, juce::MidiFile, juce::MidiMessageSequence) {}
