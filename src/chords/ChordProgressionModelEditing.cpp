#include "chords/ChordProgressionModel.h"

int ChordProgressionModel::getChordNumberForRelativePosition (double) const { return -1; }
juce::Array<juce::MidiMessageSequence::MidiEventHolder*> ChordProgressionModel::getHoldersForChordNumber (int) const { return {}; }
void ChordProgressionModel::changeChordAtRelativePosition (double, const juce::String&) {}
void ChordProgressionModel::moveNoteInChord (int, int, int) {}
void ChordProgressionModel::pushNoteInChord (int, int, bool, int) {}
