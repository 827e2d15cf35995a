// The plug-in model's messages: posting them from any thread, delivering the queued ones,
// and what the model does with the messages it listens to.
#include "core/PluginModel.h"
#include "core/SettingsHelper.h"
#include "core/ThemedLook.h"
#include "library/TagBrowserDataModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "storage/VersionManager.h"
#include "tools/SafePaths.h"
#include "tools/UserInteraction.h"

void PluginModel::postMessage (ModelMessage message)
{
    postMessage (*this, message);
}

void PluginModel::postMessage (juce::ActionBroadcaster& target, ModelMessage message)
{
    if (isRenderContext)   // nobody listens to a render context
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        target.sendActionMessage (message);
    else
        messageQueue.push (&target, message);
}

void PluginModel::deliverQueuedMessages()
{
    juce::ActionBroadcaster* target = nullptr;
    ModelMessage message = nullptr;

    while (messageQueue.pop (target, message))
        if (target != nullptr && message != nullptr)
            target->sendActionMessage (message);
}

//==============================================================================
void PluginModel::actionListenerCallback (const juce::String& message)
{
    if (message == newPresetSelectedMessage)
    {
        if (loadSave != nullptr && tagBrowserDataModel != nullptr)
        {
            // The browser names a file of the database, which lives in the presets folder:
            // only a file inside that folder is read.
            const auto& path = tagBrowserDataModel->selectedFile;

            if (const auto file = SafePaths::absolute (path);
                file != juce::File() && SafePaths::isInsideWithoutLinks (LoadSave::presetsDirectory(), file))
                loadPageFromFilename (path);
        }
        sendActionMessage (scrollSequencerPageToTopMessage);
    }
    else if (message == TagBrowserDataModel::doubleClickMessage)
    {
        if (mainScreenPage != 0)
        {
            mainScreenPage = 0;
            sendActionMessage (mainScreenPageChangeMessage);
        }
    }
    else if (message == VersionManager::testWriteFailedMessage)
    {
        const auto text = juce::String ("Error: It is not possible to write to the settings directory.\n"
                                        "This is a severe error that means that the product cannot be used properly.")
                        + "\n\nSettings directory:\n" + LoadSave::settingsDirectory().getFullPathName();
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Attention", text, "OK", editorHooks.editor);
    }
    else if (message == SettingsHelper::updateSettingsMessage)
    {
        if (editorHooks.editor != nullptr)
            if (auto* look = dynamic_cast<ThemedLook*> (editorHooks.lookAndFeel))
                look->readThemeFromSettings();

        settings.load();

        if (editorHooks.editor != nullptr && editorHooks.mainContentComponent != nullptr)
            editorHooks.mainContentComponent->repaint();
    }
}

void PluginModel::factoryContentWasInstalled()
{
    // The preview synthesiser listed its sounds before the content (with its piano) arrived.
    synthAudioSource->soundFontNames = synthAudioSource->getAvailableSoundFontNames();

    // Told on the error output too: a program without a window (a tool, a host's scan)
    // shows no box.
    if (const auto& why = versionManager->getWriteError(); why.isNotEmpty())
    {
        const auto text = "The factory content could not be installed completely; the next start tries again.\n\n" + why;
        juce::Logger::writeToLog (productIdentity() + ": " + text.replace ("\n\n", " "));
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Attention", text, "OK",
                                                    editorHooks.editor);
    }
}
