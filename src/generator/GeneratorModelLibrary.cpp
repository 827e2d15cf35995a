#include "generator/GeneratorModel.h"

void GeneratorModel::loadFullListOfPatches() { loadFullListOfPatches (getEmbeddedCollectionText()); }
void GeneratorModel::loadFullListOfPatches (const juce::String&) {}
juce::String GeneratorModel::getEmbeddedCollectionText() const { return {}; }
juce::StringArray GeneratorModel::getBasicPatchNames (bool, const juce::String&) const { return {}; }
void GeneratorModel::addPatchFromCollection (std::unique_ptr<PatchModel>, bool) {}
