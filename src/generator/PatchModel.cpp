#include "generator/PatchModel.h"

PatchModel::PatchModel (PluginModel* plugin, GeneratorModel* generator)
    : pluginModel (plugin), generatorModel (generator)
{
}

PatchModel::~PatchModel() = default;

void PatchModel::init() {}
void PatchModel::setName (const juce::String&) {}
void PatchModel::setModelFromScript (const juce::String&) {}
void PatchModel::preparePages() {}
void PatchModel::setIsDataGenerated (bool, bool) {}
void PatchModel::setIsShowing (bool) {}
void PatchModel::setIsCurrentlyAvailable (bool) {}
juce::String PatchModel::getParentPackage() const { return {}; }
juce::String PatchModel::getVariableFromScript (const juce::String&) const { return {}; }
void PatchModel::sendIfEnabled (const juce::String&) {}
