#include "ui/generator/editpage/ChordProgressionDisplayComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"

ChordProgressionDisplayComponent::ChordProgressionDisplayComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      chordProgressionModel (&model->generatorModel->chordProgressionModel)
{
}

ChordProgressionDisplayComponent::~ChordProgressionDisplayComponent()
{
    stopTimer();
}

void ChordProgressionDisplayComponent::updateDisplayRange() {}

void ChordProgressionDisplayComponent::clearCursor()
{
    cursorPosition = -1.0;
    resizeEdge = 0;
    hasChanged = false;
    noteDragActive = false;
}

void ChordProgressionDisplayComponent::calculateChordProgressionDragAndDropFieldData() {}

void ChordProgressionDisplayComponent::paint (juce::Graphics&) {}

void ChordProgressionDisplayComponent::timerCallback() {}
