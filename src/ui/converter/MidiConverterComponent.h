#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "converter/MidiConverterActions.h"
#include "ui/converter/MidiEditorComponent.h"

class PluginModel;
class MidiConverterModel;

// The MIDI import dialog: the piano roll over a row of buttons. Mode 0 is the main view of
// the converter flavour ("Export" to the clipboard, six groups with their settings); mode 1
// is the hidden dialog of the other flavours, opened for one pattern, which it rewrites on
// every change while it shows ("Import" keeps that, "Cancel" restores the pattern).
// Message thread only.
class MidiConverterComponent : public juce::Component,
                               public juce::ActionListener,
                               private juce::AsyncUpdater
{
public:
    MidiConverterComponent (PluginModel* pluginModel, int mode);
    ~MidiConverterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Showing brings every control in line with the model (and writes the pattern in mode 1).
    void visibilityChanged() override;
    // A burst of model messages (Select all, Reset, a load) brings one refresh, not one each.
    void actionListenerCallback (const juce::String& message) override;

    void setDisplayFromModel();
    // Mode 1: writes the pattern back as it was when the dialog opened, forgets it and hides.
    void doCancel();
    // "Import" (mode 1: keeps the conversion, forgets the pattern and hides) or "Export".
    void doImport();
    // The "Actions..." menu, shown modally; the chosen item runs through actions.
    void showActionsMenu();

    // Bottom rows: the buttons, and in mode 0 the groups with their settings above them.
    static constexpr int rowHeight = 30, rowGap = 10;
    // The combo box ids are the group field + 100.
    static constexpr int comboIdOffset = 100;

    PluginModel* pluginModel = nullptr;
    MidiConverterModel* model = nullptr;
    const int mode;
    MidiEditorComponent midiEditor;
    MidiConverterActions actions;

    juce::TextButton exportButton, cancelButton, openButton { "Open MIDI file..." }, resetButton { "Reset" },
        selectAllButton { "Select all" }, sustainButton { "Consider sustain CCs" },
        normalizeButton { "Normalize velocity" }, actionsButton { "Actions..." };
    juce::ComboBox octaveCombo, repeatCombo, modeCombo;
    juce::OwnedArray<juce::TextButton> groupButtons;

private:
    void handleAsyncUpdate() override;
    bool isConverterFlavour() const;
    void setTogglesFromModel();
    void setupCombo (juce::ComboBox& combo, const juce::StringArray& texts, const juce::Array<int>& ids);
    void comboChanged (juce::ComboBox& combo);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConverterComponent)
};
