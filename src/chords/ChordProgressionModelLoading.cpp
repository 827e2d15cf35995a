#include "chords/ChordProgressionModel.h"

bool ChordProgressionModel::loadChordProgressionFromDataString (const juce::String&, bool) { return false; }
void ChordProgressionModel::loadChordProgressionFromMidiFile (const juce::String&) {}
void ChordProgressionModel::loadTestChordProgression (bool) {}
void ChordProgressionModel::loadChordProgressionFromDirectoryWithFileDialog (const juce::String&) {}
void ChordProgressionModel::chordFileChosen (const juce::String&) {}
void ChordProgressionModel::calculateChordProgressionReferenceStringForEdit (bool) {}
