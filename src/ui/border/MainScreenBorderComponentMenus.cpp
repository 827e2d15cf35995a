// The bar's menus and boxes: the sound menu with its one-time hint, the UI scaling menu
// and the About box.
#include "ui/border/MainScreenBorderComponent.h"

#include "core/PluginModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "tools/BuildInfo.h"
#include "tools/UserInteraction.h"

namespace
{
constexpr const char* soundHintMarkerName = "soundChangeInstructionShown.dat";
constexpr int resetScalingItem = 1;

juce::PopupMenu::Options menuOptions (PluginModel& model)
{
    return juce::PopupMenu::Options().withTargetComponent (model.editorHooks.editor).withMousePosition();
}
}

//==============================================================================
void MainScreenBorderComponent::soundButtonClicked()
{
    auto& synth = *model->synthAudioSource;
    synth.setSoundNumber (synth.soundMode == 0 ? 1 : 0);
    model->informHostAboutChanges();
    setDisplayFromModel();
}

void MainScreenBorderComponent::showSoundMenu()
{
    auto& synth = *model->synthAudioSource;
    const auto names = synth.getAvailableSoundFontNames();

    juce::PopupMenu menu;
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, names[i] == synth.soundName);

    juce::Component::SafePointer<MainScreenBorderComponent> safeThis (this);
    UserInteraction::get().showPopupMenuAsync (menu, menuOptions (*model), [safeThis, names] (int id)
    {
        if (safeThis != nullptr && id >= 1 && id <= names.size())
            safeThis->soundChosen (names[id - 1]);
    });
}

void MainScreenBorderComponent::soundChosen (const juce::String& name)
{
    // A new sound starts at unity preview gain; the font's own gain file is left alone.
    auto& synth = *model->synthAudioSource;
    synth.soundName = name;
    synth.previewGain = 1.0f;
    synth.updateOutputGainTarget();

    // Playing a sound font: switch at once; otherwise it is used when the sound goes on.
    if (synth.soundMode == 3)
        synth.setUsingSoundFontSound();

    showSoundChangeHintOnce();
}

void MainScreenBorderComponent::showSoundChangeHintOnce()
{
    const auto marker = LoadSave::settingsDirectory().getChildFile (soundHintMarkerName);

    if (marker.existsAsFile())
        return;

    // A marker that cannot be written only means the hint comes again.
    marker.replaceWithText ({}, false, false, "\r\n");

    UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Important info",
                                                "Please click on the loudspeaker symbol to activate or deactivate sound output. "
                                                "Switching sounds won't do this for you automatically.",
                                                "OK", model->editorHooks.editor);
}

//==============================================================================
void MainScreenBorderComponent::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the bar itself or on the version label (the bar listens to it).
    if (e.mods.isRightButtonDown())
        showScalingMenu();
    else if (e.eventComponent == &versionLabel)
        showAboutBox();
}

void MainScreenBorderComponent::showScalingMenu()
{
    juce::PopupMenu menu;
    menu.addItem (resetScalingItem, "Reset UI scaling.");

    juce::Component::SafePointer<MainScreenBorderComponent> safeThis (this);
    UserInteraction::get().showPopupMenuAsync (menu, menuOptions (*model), [safeThis] (int id)
    {
        if (safeThis != nullptr && id == resetScalingItem)
            safeThis->model->setUiScaling (1.0, false);
    });
}

void MainScreenBorderComponent::showAboutBox()
{
    const auto message = BuildInfo::aboutHeader (model->isAudioUnitWrapper, model->isVst3Wrapper)
                       + model->productIdentity() + " turns the chords you play into patterns, and what it plays "
                       + "into MIDI files you drag into your song.";

    UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "About " + versionLabel.getText(),
                                                message, "OK", model->editorHooks.editor);
}
