#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "ui/inputtransform/InputTransformBox.h"
#include "ui/shared/ModalWindowComponent.h"

class PluginModel;

// The input transformation editor's window: boxes for the first five chain slots and,
// when asked, one for the chord-change action, the buttons Reset, Copy, Paste and Presets,
// then Cancel (result 0, Escape) and OK (result 2, Return). It works on the boxes only;
// on closing it hands answer the edited data string, or "cancel".
// Slots 5 and 6 and, without the chord-change box, the action keep the given values, and
// so does every value that no box offers unless the user picks another.
// Message thread only; the model (may be null) must outlive the window.
class InputTransformEditorContent : public ModalWindowComponent
{
public:
    InputTransformEditorContent (const juce::String& data, bool showChordChange, PluginModel* model,
                                 std::function<void (const juce::String&)> answer);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // The product variable that holds the text of the last Copy.
    static constexpr const char* copyVariable = "copyStringInputTransformer";

    // Presets button's menu: label and data string.
    struct Preset
    {
        const char* label;
        const char* text;
    };
    static const Preset presets[4];

    static constexpr int numStepBoxes = 5;
    static constexpr int margin = 20;
    static constexpr int buttonWidth = 90, buttonHeight = 30, buttonGap = 4;
    static constexpr int rowWidth = 4 * buttonWidth + 3 * buttonGap;    // the boxes are as wide
    static constexpr int boxHeight = 21;

    juce::OwnedArray<InputTransformBox> stepBoxes;
    std::unique_ptr<InputTransformBox> chordChangeBox;     // null unless asked for
    juce::TextButton resetButton { "Reset" }, copyButton { "Copy" }, pasteButton { "Paste" },
                     presetsButton { "Presets" }, cancelButton { "Cancel" }, okButton { "OK" };

private:
    void layOut();
    // Shows the values a data string reads as in every box.
    void showValuesOf (const juce::String& text);
    juce::String copyText() const;
    juce::String editedData() const;
    void copy();
    void paste();
    void showPresetsMenu();
    void finish (int result);

    const juce::String givenData;
    PluginModel* const model;
    std::function<void (const juce::String&)> answer;

    juce::Label chainCaption, chordChangeCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputTransformEditorContent)
};
