#include "ui/generator/choosepage/ChordProgressionChooseComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"

ChordProgressionChooseComponent::ChordProgressionChooseComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      chordProgressionModel (&model->generatorModel->chordProgressionModel)
{
    setDisplayFromModel();
}

ChordProgressionChooseComponent::~ChordProgressionChooseComponent() = default;

void ChordProgressionChooseComponent::setDisplayFromModel() {}
