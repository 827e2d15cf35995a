#include "chords/ChordProgressionModel.h"

void ChordProgressionModel::generateChordProgression (const juce::String&) {}
void ChordProgressionModel::letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus() {}
void ChordProgressionModel::letUserChooseChordProgressionGeneratorAlgorithm (bool, bool) {}
void ChordProgressionModel::saveChordProgressionWithFileDialog() {}
void ChordProgressionModel::copyChordProgressionToClipboard() {}
juce::StringArray ChordProgressionModel::getListOfLastChordProgressions() { return {}; }
