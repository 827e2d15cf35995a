#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/converter/MidiEditorComponent.h"

class PluginModel;
class MidiConverterModel;

// The MIDI import dialog: the piano roll over a row of buttons. Mode 0 is the main view of
// the converter flavour ("Export" to the clipboard, six groups with their settings); mode 1
// is the hidden dialog of the other flavours, opened for one pattern, which it rewrites on
// every change while it shows ("Import" keeps that, "Cancel" restores the pattern).
// Message thread only.
class MidiConverterComponent : public juce::Component,
                               public juce::ActionListener
{
public:
    MidiConverterComponent (PluginModel* pluginModel, int mode);
    ~MidiConverterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    void setDisplayFromModel();
    // Mode 1: writes the pattern back as it was when the dialog opened, forgets it and hides.
    void doCancel();

    PluginModel* pluginModel = nullptr;
    MidiConverterModel* model = nullptr;
    const int mode;
    MidiEditorComponent midiEditor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConverterComponent)
};
