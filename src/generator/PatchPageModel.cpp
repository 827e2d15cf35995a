#include "generator/PatchPageModel.h"

#include "core/PluginModel.h"
#include "generator/PatchModel.h"
#include "model/PageModel.h"

PatchPageModel::PatchPageModel (PatchModel* patch, int index, const juce::String& script)
    : pageIndex (index),
      originalScript (script),
      patchModel (patch),
      pluginModel (patch != nullptr ? patch->pluginModel : nullptr),
      generatorModel (patch != nullptr ? patch->generatorModel : nullptr)
{
}

PatchPageModel::~PatchPageModel() = default;

void PatchPageModel::generateTvlStringEtcFromOriginalScript (PluginModel&, const RenderSettings*)
{
}

void PatchPageModel::generateTvlStringEtcFromOriginalScript()
{
    if (pluginModel != nullptr)
        generateTvlStringEtcFromOriginalScript (*pluginModel, nullptr);
}
