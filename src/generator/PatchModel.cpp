#include "generator/PatchModel.h"

PatchModel::PatchModel (PluginModel* plugin, GeneratorModel* generator)
    : pluginModel (plugin), generatorModel (generator)
{
}

PatchModel::~PatchModel() = default;
