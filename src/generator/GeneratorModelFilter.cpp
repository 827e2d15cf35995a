#include "generator/GeneratorModel.h"

void GeneratorModel::filterPatches() {}
void GeneratorModel::setSearchString (const juce::String&) {}
void GeneratorModel::selectTag (const juce::String&, bool) {}
void GeneratorModel::clearSelectedTags() {}

juce::Array<PatchModel*> GeneratorModel::getAvailablePatchModels() const
{
    juce::Array<PatchModel*> result;
    for (auto* patch : patchModels)
        if (patch->isCurrentlyAvailable)
            result.add (patch);
    return result;
}
