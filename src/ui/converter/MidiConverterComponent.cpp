/*
 * Builds the converter dialog around the piano roll and keeps its controls in step with the model.
 * Buttons, toggles and combo boxes write straight to the model or its current group. Each message
 * the model broadcasts is funnelled through the async updater into setDisplayFromModel, which
 * pulls every value back without sending notifications. The mode decides which controls show:
 * group buttons and combo boxes only in mode 0, Cancel only in mode 1. Import, Cancel and the
 * pattern rewrite depend on the plugin flavour, and outside the converter flavour a visible dialog
 * rewrites its pattern on each refresh.
 */
#include "ui/converter/MidiConverterComponent.h"

#include "converter/MidiConverterModel.h"
#include "core/PluginModel.h"
#include "tools/UserInteraction.h"
#include "ui/shared/Palette.h"
#include "ui/shared/WindowBackground.h"

MidiConverterComponent::MidiConverterComponent (PluginModel* m, int dialogMode)
    : pluginModel (m), model (m->midiConverterModel.get()), mode (dialogMode), midiEditor (m), actions (*model)
{
    addAndMakeVisible (midiEditor);

    // Both labels lead to doImport, which branches on the flavour, not on the mode.
    exportButton.setButtonText (mode == 1 ? "Import" : "Export");
    exportButton.onClick = [this] { doImport(); };
    cancelButton.setButtonText ("Cancel");
    cancelButton.onClick = [this] { doCancel(); };
    openButton.onClick = [this] { actions.openMidiFile(); };
    resetButton.onClick = [this] {
        for (auto* note : model->notes)
            note->reset();
    };
    selectAllButton.onClick = [this] { model->selectAllNotes(); };
    actionsButton.onClick = [this] { showActionsMenu(); };

    // The switches flip the model's flag; the button follows the model in setTogglesFromModel.
    for (auto* toggle : { &sustainButton, &normalizeButton })
        toggle->setClickingTogglesState (true);

    // Each click flips the model's current value rather than copying the button's new state; the
    // button is brought back in line on the next refresh.
    sustainButton.onClick = [this] { model->setConsiderSustainCCs (! model->considerSustainCCs); };
    normalizeButton.onClick = [this] { model->setNormalizeVelocity (! model->normalizeVelocity); };
    setTogglesFromModel();

    for (auto* button : { &exportButton, &openButton, &resetButton, &selectAllButton, &sustainButton,
                          &normalizeButton, &actionsButton })
        addAndMakeVisible (button);

    // The button is added hidden and shown only in mode 1; resized reads its visibility to place
    // the buttons to its left.
    addChildComponent (cancelButton);
    cancelButton.setVisible (mode == 1);

    // Each id is the group value plus comboIdOffset: "Octave: +2" is 102, meaning octave 2, and
    // "Repeat: Stop" is 99, meaning run mode -1. No item uses id 0, which ComboBox keeps for
    // "nothing selected".
    setupCombo (octaveCombo, { "Octave: +2", "Octave: +1", "Octave: 0", "Octave: -1", "Octave: -2" },
                { 102, 101, 100, 99, 98 });
    setupCombo (repeatCombo, { "Repeat: Normal", "Repeat: Stop", "Repeat: Forever" }, { 100, 99, 98 });
    setupCombo (modeCombo, { "Mode: Input notes", "Mode: All input notes together", "Mode: Scale", "Mode: Scale (safe)",
                             "Mode: Input notes + scale", "Mode: Input notes + scale (safe)", "Mode: Bass note + scale",
                             "Mode: Bass note + scale (safe)" },
                { 101, 102, 103, 104, 105, 106, 107, 108 });

    // One coloured button per group; the index i doubles as the group id passed to the model.
    for (int i = 0; i < MidiConverterModel::numGroups; ++i)
    {
        auto* button = groupButtons.add (new juce::TextButton());
        button->setColour (juce::TextButton::buttonColourId, Palette::pianoRollGroupColours[i]);
        button->setColour (juce::TextButton::textColourOffId, Palette::converterGroupButtonText);
        button->onClick = [this, i] { model->setCurrentGroupId (i); };
        addChildComponent (button);
        button->setVisible (mode == 0);
    }

    midiEditor.setDisplayValuesFromModel();
    model->addActionListener (this);
}

MidiConverterComponent::~MidiConverterComponent()
{
    // Any pending refresh is dropped before the listener is removed.
    cancelPendingUpdate();
    model->removeActionListener (this);
}

void MidiConverterComponent::setupCombo (juce::ComboBox& combo, const juce::StringArray& texts, const juce::Array<int>& ids)
{
    // ids must have at least as many entries as texts; each text gets the id at its own index.
    for (int i = 0; i < texts.size(); ++i)
        combo.addItem (texts[i], ids[i]);

    combo.setJustificationType (juce::Justification::centred);
    // The combo is captured by reference; every combo passed in is a member of this component and
    // lives as long as it does.
    combo.onChange = [this, &combo] { comboChanged (combo); };
    addChildComponent (combo);
    combo.setVisible (mode == 0);
}

void MidiConverterComponent::comboChanged (juce::ComboBox& combo)
{
    auto* group = model->groups[model->currentGroupId];
    // For example, choosing "Octave: -1" (id 99) gives a value of -1.
    const int value = combo.getSelectedId() - comboIdOffset;

    // Id 0 means no item is selected. Nothing is written then, or when the current group id has no
    // group.
    if (group == nullptr || combo.getSelectedId() == 0)
        return;

    // The setter is picked by which box changed; any box other than the octave and repeat boxes is
    // treated as the mode box.
    if (&combo == &octaveCombo)
        group->setOctave (value);
    else if (&combo == &repeatCombo)
        group->setRunMode (value);
    else
        group->setInputMode (value);
}

bool MidiConverterComponent::isConverterFlavour() const
{
    return pluginModel->isFlavour ("3");
}

void MidiConverterComponent::setTogglesFromModel()
{
    sustainButton.setToggleState (model->considerSustainCCs, juce::dontSendNotification);
    normalizeButton.setToggleState (model->normalizeVelocity, juce::dontSendNotification);
}

//==============================================================================
void MidiConverterComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackgroundOf (*this));
}

void MidiConverterComponent::resized()
{
    // Sizes below 20 count as 20. For h = 400, the buttons sit at y 350 and the group row at 310;
    // the editor is 280 high in mode 0 (ending at 290) and 320 high in mode 1.
    const int w = juce::jmax (20, getWidth()), h = juce::jmax (20, getHeight());
    const int bottomY = h - 50;
    // Mode 0 puts the groups and their settings on a row of their own above the buttons.
    const int groupsY = bottomY - rowHeight - rowGap;

    midiEditor.setBounds (10, 10, w - 20, (mode == 0 ? groupsY : bottomY) - 30);

    sustainButton.setBounds (10, bottomY, 155, rowHeight);
    normalizeButton.setBounds (170, bottomY, 140, rowHeight);
    actionsButton.setBounds (315, bottomY, 80, rowHeight);
    exportButton.setBounds (w - 90, bottomY, 80, rowHeight);
    cancelButton.setBounds (w - 175, bottomY, 80, rowHeight);

    // The buttons left of Export shift 85 pixels further left when Cancel shows. For w = 800 in
    // mode 1, Open spans 495 to 615, Reset 410 to 490 and Select all 325 to 405.
    const int right = cancelButton.isVisible() ? w - 175 : w - 90;
    openButton.setBounds (right - 130, bottomY, 120, rowHeight);
    resetButton.setBounds (right - 215, bottomY, 80, rowHeight);
    selectAllButton.setBounds (right - 300, bottomY, 80, rowHeight);

    for (int i = 0; i < groupButtons.size(); ++i)
        groupButtons[i]->setBounds (10 + 34 * i, groupsY, 30, rowHeight);

    // The combo boxes are 24 high and offset by 3 to centre them in the 30-pixel row; their x
    // positions are fixed and do not follow the width.
    modeCombo.setBounds (220, groupsY + 3, 200, 24);
    octaveCombo.setBounds (424, groupsY + 3, 130, 24);
    repeatCombo.setBounds (558, groupsY + 3, 150, 24);
}

void MidiConverterComponent::visibilityChanged()
{
    if (isVisible())
        setDisplayFromModel();
}

void MidiConverterComponent::actionListenerCallback (const juce::String&)
{
    triggerAsyncUpdate();
}

void MidiConverterComponent::handleAsyncUpdate()
{
    setDisplayFromModel();
}

void MidiConverterComponent::setDisplayFromModel()
{
    for (int i = 0; i < groupButtons.size(); ++i)
    {
        // The current group's button shows "x". The text is set only when it differs, so a refresh
        // leaves unchanged buttons untouched.
        const juce::String text (i == model->currentGroupId ? "x" : "");

        if (groupButtons[i]->getButtonText() != text)
            groupButtons[i]->setButtonText (text);
    }

    if (auto* group = model->groups[model->currentGroupId])
    {
        // dontSendNotification keeps these writes from firing comboChanged, which would write the
        // same values back into the group.
        modeCombo.setSelectedId (group->inputMode + comboIdOffset, juce::dontSendNotification);
        repeatCombo.setSelectedId (group->runMode + comboIdOffset, juce::dontSendNotification);
        octaveCombo.setSelectedId (group->octave + comboIdOffset, juce::dontSendNotification);
    }

    setTogglesFromModel();
    midiEditor.setDisplayValuesFromModel();
    midiEditor.repaint();

    // A hidden dialog leaves the pattern alone: it may belong to another owner by now.
    if (! isConverterFlavour() && isVisible())
        model->setPatternModelToCurrentState();
}

//==============================================================================
void MidiConverterComponent::doImport()
{
    // In the converter flavour the dialog stays open; it only exports, passing true.
    if (isConverterFlavour())
    {
        model->exportCurrentPatternString (true);
        return;
    }

    model->exportCurrentPatternString (false);
    model->forgetTargetPattern();
    setVisible (false);
}

void MidiConverterComponent::doCancel()
{
    if (isConverterFlavour())
        return;

    // The pattern is restored only when there is a pattern and a saved string; an empty saved
    // string leaves the pattern as the dialog last wrote it.
    if (model->patternModel != nullptr && model->patternStringForCancel.isNotEmpty())
        model->patternModel->setFromPatternString (model->patternStringForCancel);

    model->forgetTargetPattern();
    // Hiding comes after the pattern is forgotten; once hidden, refreshes no longer write the
    // pattern.
    setVisible (false);
}

void MidiConverterComponent::showActionsMenu()
{
    const auto& texts = MidiConverterActions::menuItemTexts();
    juce::PopupMenu menu;

    // Item ids start at 1 because the menu returns 0 when it is dismissed; chosen - 1 maps a
    // result back to its text.
    for (int i = 0; i < texts.size(); ++i)
        menu.addItem (i + 1, texts[i]);

    const auto options = juce::PopupMenu::Options().withTargetComponent (pluginModel->editorHooks.editor).withMousePosition();
    const int chosen = UserInteraction::get().showPopupMenu (menu, options);

    if (chosen > 0)
        actions.runMenuItem (texts[chosen - 1]);
}
