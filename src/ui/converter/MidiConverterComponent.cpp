#include "ui/converter/MidiConverterComponent.h"

#include "converter/MidiConverterModel.h"
#include "core/PluginModel.h"

MidiConverterComponent::MidiConverterComponent (PluginModel* m, int dialogMode)
    : pluginModel (m), model (m->midiConverterModel.get()), mode (dialogMode), midiEditor (m)
{
    addAndMakeVisible (midiEditor);
    model->addActionListener (this);
}

MidiConverterComponent::~MidiConverterComponent()
{
    model->removeActionListener (this);
}

void MidiConverterComponent::paint (juce::Graphics&) {}
void MidiConverterComponent::resized() {}
void MidiConverterComponent::actionListenerCallback (const juce::String&) { setDisplayFromModel(); }
void MidiConverterComponent::setDisplayFromModel() {}
void MidiConverterComponent::doCancel() {}
