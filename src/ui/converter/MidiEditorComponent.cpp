#include "ui/converter/MidiEditorComponent.h"

#include "converter/MidiConverterModel.h"
#include "core/PluginModel.h"

MidiEditorComponent::MidiEditorComponent (PluginModel* m)
    : pluginModel (m), model (m != nullptr ? m->midiConverterModel.get() : nullptr)
{
    setWantsKeyboardFocus (true);
    setDisplayValuesFromModel();
}

MidiEditorComponent::~MidiEditorComponent() = default;

void MidiEditorComponent::setDisplayValuesFromModel()
{
    if (model == nullptr)
        return;

    numerator = model->numerator;
    denominator = model->denominator;
    lowestNoteShown = model->lowestNoteShown;
    highestNoteShown = model->highestNoteShown;
    numberOfBars = model->numberOfBars;
}

void MidiEditorComponent::mouseDown (const juce::MouseEvent&) {}
void MidiEditorComponent::mouseDrag (const juce::MouseEvent&) {}
void MidiEditorComponent::mouseDoubleClick (const juce::MouseEvent&) {}
void MidiEditorComponent::paint (juce::Graphics&) {}
bool MidiEditorComponent::keyPressed (const juce::KeyPress&) { return false; }
bool MidiEditorComponent::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void MidiEditorComponent::fileDragEnter (const juce::StringArray&, int, int) {}
void MidiEditorComponent::fileDragExit (const juce::StringArray&) {}
void MidiEditorComponent::filesDropped (const juce::StringArray&, int, int) {}
