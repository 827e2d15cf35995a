#include "ui/generator/editpage/ChordProgressionEditComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"

ChordProgressionEditComponent::ChordProgressionEditComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      chordProgressionModel (&model->generatorModel->chordProgressionModel),
      chordLane (model)
{
    addAndMakeVisible (chordLane);
    chordProgressionModel->addActionListener (this);
}

ChordProgressionEditComponent::~ChordProgressionEditComponent()
{
    chordProgressionModel->removeActionListener (this);
}

void ChordProgressionEditComponent::setDisplayFromModel (bool, const juce::String&) {}

void ChordProgressionEditComponent::okButtonClicked() {}

void ChordProgressionEditComponent::resized()
{
    chordLane.setBounds (15, 20, juce::jmax (0, getWidth() - 30), juce::jmax (0, getHeight() - 88));
}

void ChordProgressionEditComponent::actionListenerCallback (const juce::String& message)
{
    setDisplayFromModel (false, message);
}

void ChordProgressionEditComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    setDisplayFromModel (true, {});
}
