/*
 * Builds the input transformation editor's window and sizes it once from the boxes it holds. It
 * moves data strings between InputTransformer and the boxes in three ways: showValuesOf reads a
 * string into the boxes, copyText writes the shown boxes out, and editedData writes the boxes over
 * the given string. Every button and key ends in finish, which hands answer its text at most once
 * before the window closes.
 */
#include "ui/inputtransform/InputTransformEditorContent.h"

#include "core/PluginModel.h"
#include "harmony/InputTransformer.h"

namespace
{
constexpr int captionHeight = 22;
constexpr int boxGap = 4;
constexpr int blankHeight = 14;     // an empty text line between groups

void setUpCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
}
}

// Each has the same shape as copyText's output: seven slot values, then "_" with no chord-change
// action after it.
const InputTransformEditorContent::Preset InputTransformEditorContent::presets[4] = {
    { "Calculated closed root", "6,0,0,0,0,0,0_" },
    { "Open chords", "9,20,2,0,0,0,0_" },
    { "Smooth player", "9,20,0,0,0,0,0_" },
    { "Smooth player without bass", "12,15,0,0,0,0,0_" },
};

InputTransformEditorContent::InputTransformEditorContent (const juce::String& data, bool showChordChange,
                                                          PluginModel* m, std::function<void (const juce::String&)> a)
    : givenData (data), model (m), answer (std::move (a))
{
    setWantsKeyboardFocus (true);

    setUpCaption (chainCaption, "Input Chord Transformation Chain:");
    addAndMakeVisible (chainCaption);

    // The step menu is chosen once, when the window opens. In a box built without developer mode,
    // a developer-only value in the data shows as that box's extra item.
    const auto stepMenu = InputTransformMenu::steps (model != nullptr && model->devMode);

    for (int slot = 0; slot < numStepBoxes; ++slot)
    {
        // All five boxes are built from the one menu, and their values are copied from it.
        auto* box = stepBoxes.add (new InputTransformBox (stepMenu, "(step %d)"));
        box->setName ("step" + juce::String (slot + 1));
        addAndMakeVisible (box);
    }

    if (showChordChange)
    {
        setUpCaption (chordChangeCaption, "Do this on chord change:");
        addAndMakeVisible (chordChangeCaption);
        chordChangeBox = std::make_unique<InputTransformBox> (InputTransformMenu::chordChanges(), "(action %d)");
        chordChangeBox->setName ("chordChange");
        addAndMakeVisible (*chordChangeBox);
    }

    // Reset reads an empty string, so the boxes show whatever a fresh InputTransformer holds
    // before any data.
    resetButton.onClick = [this] { showValuesOf ({}); };
    copyButton.onClick = [this] { copy(); };
    pasteButton.onClick = [this] { paste(); };
    presetsButton.onClick = [this] { showPresetsMenu(); };
    cancelButton.onClick = [this] { finish (0); };
    okButton.onClick = [this] { finish (2); };

    // Paste starts enabled only when an earlier Copy left text in the model's variable. Without a
    // model it starts disabled.
    pasteButton.setEnabled (model != nullptr && model->getStringVariable (copyVariable).isNotEmpty());

    for (auto* b : { &resetButton, &copyButton, &pasteButton, &presetsButton, &cancelButton, &okButton })
        addAndMakeVisible (b);

    showValuesOf (givenData);
    // layOut runs after the optional chord-change box exists, because the window's height depends
    // on that box.
    layOut();
}

void InputTransformEditorContent::layOut()
{
    // Worked example without the chord-change box: y goes 20, 46 (caption), 171 (five boxes at 25
    // each) and 185 (blank line). The button row sits at 185, Cancel and OK at 233, and the window
    // is 412 by 283. With the box, the button row moves to 250 and the window becomes 412 by 348.
    int y = margin;
    chainCaption.setBounds (margin, y, rowWidth, captionHeight);
    y += captionHeight + boxGap;

    for (auto* box : stepBoxes)
    {
        box->setBounds (margin, y, rowWidth, boxHeight);
        y += boxHeight + boxGap;
    }

    y += blankHeight;

    if (chordChangeBox != nullptr)
    {
        chordChangeCaption.setBounds (margin, y, rowWidth, captionHeight);
        y += captionHeight + boxGap;
        chordChangeBox->setBounds (margin, y, rowWidth, boxHeight);
        y += boxHeight + boxGap + blankHeight;
    }

    int x = margin;
    for (auto* b : { &resetButton, &copyButton, &pasteButton, &presetsButton })
    {
        b->setBounds (x, y, buttonWidth, buttonHeight);
        x += buttonWidth + buttonGap;
    }

    y += buttonHeight + blankHeight + boxGap;

    // Cancel and OK side by side in the middle, as an alert window places its buttons.
    const int width = rowWidth + 2 * margin;
    // The pair is 2 * 90 + 12 = 192 wide, so Cancel starts at (412 - 192) / 2 = 110 and OK at 212.
    const int pairWidth = 2 * buttonWidth + 3 * buttonGap;
    cancelButton.setBounds ((width - pairWidth) / 2, y, buttonWidth, buttonHeight);
    okButton.setBounds (cancelButton.getRight() + 3 * buttonGap, y, buttonWidth, buttonHeight);

    setSize (width, y + buttonHeight + margin);
}

void InputTransformEditorContent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (getLocalBounds(), 1);
}

bool InputTransformEditorContent::keyPressed (const juce::KeyPress& key)
{
    // Escape and Return act like Cancel and OK. Any other key returns false so it is passed on.
    if (key == juce::KeyPress::escapeKey)
    {
        finish (0);
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        finish (2);
        return true;
    }

    return false;
}

void InputTransformEditorContent::showValuesOf (const juce::String& text)
{
    // A fresh transformer is used for each call, so nothing from an earlier string carries over
    // into the boxes.
    InputTransformer transformer;
    transformer.setValuesFromString (text);

    for (int slot = 0; slot < numStepBoxes; ++slot)
        stepBoxes[slot]->showValue (transformer.fxValues[slot]);

    if (chordChangeBox != nullptr)
        chordChangeBox->showValue (transformer.chordChangeValue);
}

juce::String InputTransformEditorContent::copyText() const
{
    juce::StringArray ids;
    for (auto* box : stepBoxes)
        ids.add (juce::String (box->getValue()));

    // The last two slots are not shown, so a copy leaves them empty.
    auto text = ids.joinIntoString (",") + ",0,0_";

    // For example, boxes 9,20,2,0,0 with action 1000 give "9,20,2,0,0,0,0_1000". With action 0, or
    // with no box, nothing follows "_".
    if (chordChangeBox != nullptr && chordChangeBox->getValue() != 0)
        text << chordChangeBox->getValue();

    return text;
}

juce::String InputTransformEditorContent::editedData() const
{
    // Unchanged values leave the given text as it was (without blanks).
    InputTransformer transformer;
    transformer.setValuesFromString (givenData);

    // Only the five shown slots are written back. Slots 5 and 6 keep what givenData held.
    for (int slot = 0; slot < numStepBoxes; ++slot)
        transformer.setFxValue (slot, stepBoxes[slot]->getValue());

    if (chordChangeBox != nullptr)
        transformer.setChordChangeValue (chordChangeBox->getValue());

    return transformer.dataString;
}

void InputTransformEditorContent::copy()
{
    const auto text = copyText();
    pasteButton.setEnabled (true);

    if (model == nullptr)
        return;

    // The text is stored in the model so that Paste in a later window finds it. Only developer
    // mode also puts it on the clipboard.
    model->variables.setString (copyVariable, text);

    if (model->devMode)
        UserInteraction::get().copyTextToClipboard (text);
}

void InputTransformEditorContent::paste()
{
    showValuesOf (model != nullptr ? model->getStringVariable (copyVariable) : juce::String());
}

void InputTransformEditorContent::showPresetsMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < (int) std::size (presets); ++i)
        menu.addItem (i + 1, presets[i].label);

    // The menu is asynchronous, so the window may be gone before the choice arrives. The
    // SafePointer makes that case do nothing. Item ids 1 to 4 map to presets 0 to 3, and 0 (menu
    // dismissed) is ignored.
    UserInteraction::get().showPopupMenuAsync (menu, juce::PopupMenu::Options().withMousePosition(),
        [safeThis = juce::Component::SafePointer<InputTransformEditorContent> (this)] (int chosen)
        {
            if (safeThis != nullptr && chosen >= 1 && chosen <= (int) std::size (presets))
                safeThis->showValuesOf (presets[chosen - 1].text);
        });
}

void InputTransformEditorContent::finish (int result)
{
    // std::exchange empties answer before calling it, so a second finish, such as Escape followed
    // by a click on OK, never answers twice. editedData is built only for result 2.
    if (answer)
        std::exchange (answer, nullptr) (result == 2 ? editedData() : juce::String ("cancel"));

    // The answer has already been given by now, and InputTransformEditor relies on that order.
    closeWindow (result);
}
