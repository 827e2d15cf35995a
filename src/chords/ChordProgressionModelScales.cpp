#include "chords/ChordProgressionModel.h"

juce::StringArray ChordProgressionModel::getSuggestedScaleNamesForChordProgression (const juce::MidiMessageSequence*) const { return {}; }
void ChordProgressionModel::setScaleForOriginalChordProgressionAutomatically() {}
bool ChordProgressionModel::isScaleLocked() const { return false; }
