/*
 * Starts preset MIDI rendering through the render executor, either for the presets currently on
 * screen or for all of them into an export folder. generatePatchesOutput chooses between a run on
 * the calling thread, a debounced request and an immediate run. exportAllPatchesToDirectory first
 * asks for a folder and a subfolder option when none is given, and remembers the folder in the
 * owner's settings. With no executor set, generatePatchesOutput and generatePatchesOutputTask do
 * nothing.
 */
#include "generator/GeneratorModel.h"

#include "generator/RenderExecutor.h"
#include "storage/LoadSave.h"
#include "tools/Tools.h"
#include "tools/SafePaths.h"

namespace
{
constexpr const char* lastExportFolderKey = "lastMidiExportFolder";
}

void GeneratorModel::generatePatchesOutput (bool async, bool background, bool all, const juce::String& exportFolder)
{
    if (renderExecutor == nullptr)
        return;

    // A run for the visible presets only starts if some preset is available, showing and not yet
    // generated. A run for all presets always goes ahead.
    if (! all)
    {
        bool needed = false;

        for (auto* patch : patchModels)
            needed = needed || (patch->isCurrentlyAvailable && patch->isShowing && ! patch->isDataGenerated);

        if (! needed)
            return;
    }

    // A synchronous call renders on the caller's thread with no progress reporter. Background
    // requests and those without an export folder are debounced. Only a foreground export starts a
    // run at once.
    if (! async)
        renderExecutor->runOnThisThread (all, exportFolder, nullptr, CancellationToken());
    else if (background || exportFolder.isEmpty())
        renderExecutor->requestDebounced (all, exportFolder);
    else
        renderExecutor->startRun (all, exportFolder, true);
}

int GeneratorModel::generatePatchesOutputTask (bool all, UserInteraction::ProgressReporter* progress,
                                               const juce::String& exportFolder, const CancellationToken& cancel)
{
    // Reports 0 when no executor is set; otherwise returns the executor's own result.
    return renderExecutor != nullptr ? renderExecutor->runOnThisThread (all, exportFolder, progress, cancel) : 0;
}

void GeneratorModel::exportAllPatchesToDirectory (const juce::String& folder)
{
    auto target = folder;

    // With no folder given, the user picks one. The chooser starts from the last export folder
    // when that folder still exists. Cancelling, or picking a folder that does not exist, exports
    // nothing.
    if (target.isEmpty())
    {
        if (owner == nullptr)
            return;

        const auto last = owner->getStringVariable (lastExportFolderKey);

        UserInteraction::FileChooserRequest request;
        request.title = "Select MIDI export directory...";
        const auto lastFolder = SafePaths::absolute (last);
        request.initialFileOrDirectory = lastFolder != juce::File() && lastFolder.exists() ? lastFolder : juce::File();
        request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
        request.useNativeDialog = true;

        const auto chosen = UserInteraction::get().runFileChooser (request);

        if (chosen.isEmpty() || chosen.getFirst() == juce::File() || ! chosen.getFirst().exists())
            return;

        target = chosen.getFirst().getFullPathName();
        owner->storeSetting (lastExportFolderKey, target);

        // The subfolder question is only asked when the folder came from the chooser. A folder
        // passed in reuses the previous exportToSubfolders value.
        exportToSubfolders = Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Export option",
                                                     "Write the files to different subfolders?", "Yes", "No",
                                                     owner->getMainContentComponent(), nullptr);
    }

    // Asynchronous, foreground, all presets and a non-empty folder: this always takes the startRun
    // branch of generatePatchesOutput.
    generatePatchesOutput (true, false, true, target);
}
