#include "generator/GeneratorModel.h"

void GeneratorModel::setCurrentPageIndex (int) {}
void GeneratorModel::setSoundName (const juce::String&) {}
void GeneratorModel::setSwingType (int) {}
void GeneratorModel::setHashCodeForChordsAndScale (int value) { hashCodeForChordsAndScale = value; }
void GeneratorModel::setActivePackage (const juce::String&) {}
void GeneratorModel::invalidateRenders() {}
juce::String GeneratorModel::getEffectiveSoundName() const { return {}; }
int GeneratorModel::getChordProgressionEnd() const { return 0; }
