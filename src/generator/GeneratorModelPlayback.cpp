#include "generator/GeneratorModel.h"

void GeneratorModel::setActivePatchModel (PatchModel*, bool) {}
void GeneratorModel::setMidiFileForDawPlay (juce::MidiFile, int, const juce::String&, float) {}
void GeneratorModel::cleanUpPlayback() {}
