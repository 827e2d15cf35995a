// What the plug-in model does for its editor: the editor's size and UI scaling, the
// actions that follow each layout of the editor, and the work of the editor's first
// opening and of the first visit of the presets page, which runs under progress windows
// from the message loop and never inside the host's call that creates the editor.
#include "core/PluginModel.h"

#include "core/OnboardingDialog.h"
#include "generator/GeneratorModel.h"
#include "library/TagBrowserDataModel.h"
#include "storage/LoadSave.h"
#include "storage/VersionManager.h"
#include "subprojects/SubProject.h"
#include "tools/PictureFile.h"
#include "tools/SafePaths.h"
#include "tools/TextInput.h"

namespace
{
// Starts work on a thread of its own under a progress window and keeps its handle in
// slot, which the work's owner deletes to stop it. From the message loop afterwards the
// slot is emptied and whenDone runs, told whether the work was cancelled.
void runUnderProgressWindow (std::unique_ptr<UserInteraction::TaskHandle>& slot, const juce::String& title,
                             std::function<void (UserInteraction::ProgressReporter&)> work,
                             std::function<void (bool cancelled)> whenDone)
{
    UserInteraction::ProgressTaskRequest request;
    request.title = title;
    request.work = [work = std::move (work)] (UserInteraction::ProgressReporter& progress)
    {
        // Above 1 the bar runs without a position until the work reports one.
        progress.setProgress (2.0);
        work (progress);
    };
    request.onFinished = [&slot, whenDone = std::move (whenDone)] (bool cancelled)
    {
        slot.reset();
        whenDone (cancelled);
    };

    slot = UserInteraction::get().runTaskWithProgress (std::move (request));
}
}

//==============================================================================
juce::Rectangle<int> PluginModel::getEditorBaseSize() const
{
    if (auto* sub = subProject.get())
        return { sub->preferredEditorWidth == -1 ? 1100 : sub->preferredEditorWidth,
                 sub->preferredEditorHeight == -1 ? 660 : sub->preferredEditorHeight };

    const int width = getIntVariable ("uiWidth", 0);
    const int height = getIntVariable ("uiHeight", 0);

    if (width > 10 && height > 10)
        return { width, height };

    return { 1100, 660 };
}

void PluginModel::setUiScaling (double scale, bool onlyApply)
{
    if (editorHooks.editor == nullptr)
        return;

    const auto base = getEditorBaseSize();
    const int w = base.getWidth(), h = base.getHeight();
    auto& desktop = juce::Desktop::getInstance();

    if (isVst3Wrapper)
    {
        // The host scales the window by the global factor; the content makes up the rest.
        const double global = desktop.getGlobalScaleFactor();

        if (editorHooks.mainContentComponent != nullptr)
            editorHooks.mainContentComponent->setTransform ({});

        editorHooks.editor->setSize ((int) (w * scale * (1.0 / global)), (int) (h * scale * (1.0 / global)));

        if (editorHooks.mainContentComponent != nullptr)
        {
            editorHooks.mainContentComponent->setSize (w, h);
            editorHooks.mainContentComponent->resized();
            editorHooks.mainContentComponent->setTransform (juce::AffineTransform::scale ((float) (scale / global)));
            editorHooks.mainContentComponent->resized();
        }
    }
    else if (isAudioUnitWrapper)
    {
        if (! onlyApply)
        {
            editorHooks.editor->setSize (w, h);
            desktop.setGlobalScaleFactor (1.0f);
            desktop.setGlobalScaleFactor ((float) scale);
        }

        if (editorHooks.mainContentComponent != nullptr)
            editorHooks.mainContentComponent->repaint();
    }
    else
    {
        if (! onlyApply)
        {
            editorHooks.editor->setSize (w, h);
            desktop.setGlobalScaleFactor (1.0f);
        }

        editorHooks.editor->setSize ((int) (w * scale), (int) (h * scale));

        if (! onlyApply)
            desktop.setGlobalScaleFactor ((float) scale);

        if (editorHooks.mainContentComponent != nullptr)
            editorHooks.mainContentComponent->repaint();
    }

    if (! onlyApply)
    {
        variables.setDouble ("uiScaleFactor", scale);
        settings.save();
    }
}

void PluginModel::fullScreenWasLaidOut()
{
    sendActionMessage (calledByFullscreenPaintMessage);
}

void PluginModel::theUiOpensAndIsVisibleNow()
{
    if (auto* generator = generatorModel.get())
    {
        // Marks set or cleared while the editor was closed show at once.
        generator->recheckFavourites();

        if (generator->messagesEnabled)
            generator->sendActionMessage (GeneratorModel::scrollToCurrentPatchMessage);
    }

    uiHasBeenOpened = true;

    // Once per instance; the sub-project keeps count, and an editor that closed before
    // the instructions showed leaves them to the next one.
    if (subProject != nullptr)
        subProject->showBoardingInstructions();

    if (showOnboardingWhenUiOpens)
    {
        showOnboardingWhenUiOpens = false;
        showOnboardingDialog();
    }
}

juce::File PluginModel::getExampleChordsFile() const
{
    auto name = getStringVariable ("demoFileName", {});
    if (name.isEmpty())
        name = "fileNotFound";

    return SafePaths::childOf (LoadSave::dataDirectory().getChildFile ("chord progressions"), name);
}

void PluginModel::showOnboardingDialog()
{
    const auto pictureFile = LoadSave::dataDirectory().getChildFile ("boardingInstructions.png");

    if (editorHooks.editor == nullptr || ! pictureFile.existsAsFile())
        return;

    const auto picture = PictureFile::load (pictureFile);
    if (! picture.isValid())
        return;

    UserInteraction::ModalWindowRequest request;
    request.content = OnboardingDialog::makeContent (picture, getExampleChordsFile().existsAsFile());

    if (request.content == nullptr)
        return;

    request.owner = editorHooks.editor;
    request.centreOn = editorHooks.mainContentComponent;
    request.alwaysOnTop = isAudioUnitWrapper;

    // The answer may come after the editor, or the whole instance, has gone.
    UserInteraction::get().showModalWindow (std::move (request),
        [model = juce::WeakReference<PluginModel> (this), shownOver = juce::Component::SafePointer<juce::Component> (editorHooks.editor)] (int result)
        {
            auto* m = model.get();

            if (result != OnboardingDialog::exampleChordsResult || m == nullptr || shownOver == nullptr || m->editorHooks.editor != shownOver.getComponent())
                return;

            const auto file = m->getExampleChordsFile();

            juce::String text;

            if (m->generatorModel != nullptr && m->loadChordProgressionIntoGenerator && TextInput::readFile (file, text))
                m->loadChordProgressionIntoGenerator (text.trim());
        });
}

//==============================================================================
void PluginModel::scheduleFirstOpenWork()
{
    if (! firstOpenWorkDue || firstOpenWorkScheduled)
        return;

    firstOpenWorkScheduled = true;

    juce::Timer::callAfterDelay (firstOpenDelayMs, [model = juce::WeakReference<PluginModel> (this)]
    {
        if (auto* m = model.get())
            m->startFirstOpenWork();
    });
}

void PluginModel::startFirstOpenWork()
{
    firstOpenWorkScheduled = false;

    if (! firstOpenWorkDue || editorHooks.editor == nullptr)
        return;

    // A VST3 host builds the editor when it creates the view, and may create one only to learn
    // that there is one and delete it unseen: no window appears for an editor that is not on
    // screen. Until the host has put it in its window, look again later.
    if (isVst3Wrapper && editorHooks.editor->getPeer() == nullptr)
    {
        scheduleFirstOpenWork();
        return;
    }

    firstOpenWorkDue = false;

    if (! versionManager->shouldWork (false))
    {
        updatePresetDatabaseAfterFirstOpen (false);
        return;
    }

    runUnderProgressWindow (firstOpenTask, productIdentity() + ": Extracting new content...",
                            [installer = versionManager.get()] (UserInteraction::ProgressReporter& progress)
                            {
                                installer->copyFiles (&progress);
                            },
                            [this] (bool cancelled)
                            {
                                if (cancelled)
                                    return;

                                factoryContentWasInstalled();
                                updatePresetDatabaseAfterFirstOpen (true);
                            });
}

void PluginModel::updatePresetDatabaseAfterFirstOpen (bool contentWasDue)
{
    if (! isFlavour ("0"))
        return;

    auto& database = *tagBrowserDataModel;

    if (presetScanTask != nullptr)
    {
        scanPresetDatabase();
        return;
    }

    const bool databaseExists = database.getDatabaseFile().existsAsFile();

    if (databaseExists && ! contentWasDue)
    {
        // Nothing new arrived: a quick scan without a window.
        database.scanBaseDirectoryNonThreaded (nullptr);
        reportUnfinishedPresetScan();
        presetDatabaseWasScanned();
        return;
    }

    if (databaseExists)
        database.initFilesFromDatabase();

    scanPresetDatabase();
}

void PluginModel::scanPresetDatabase()
{
    presetScanAnnounced = true;
    runPresetScanTask();
}

void PluginModel::runPresetScanTask (std::function<void()> onFinished)
{
    if (onFinished != nullptr)
        presetScanWaiters.push_back (std::move (onFinished));

    // One scan at a time: a request meanwhile scans again when the running one ends.
    if (presetScanTask != nullptr)
    {
        presetRescanRequested = true;
        return;
    }

    auto* database = tagBrowserDataModel.get();

    if (! database->beginScan())
    {
        presetScanTaskEnded();
        return;
    }

    runUnderProgressWindow (presetScanTask, productIdentity() + ": Updating preset database...",
                            [database] (UserInteraction::ProgressReporter& progress)
                            {
                                database->runScan (&progress);
                            },
                            [this] (bool)
                            {
                                // The new maps come in here, on the message thread, also
                                // after a cancelled scan, which they leave as they were.
                                tagBrowserDataModel->finishScan();
                                presetScanTaskEnded();
                            });
}

void PluginModel::presetScanTaskEnded()
{
    if (std::exchange (presetRescanRequested, false))
    {
        runPresetScanTask();
        return;
    }

    tagBrowserDataModel->wasScannedInThisInstance = true;
    reportUnfinishedPresetScan();

    if (std::exchange (presetScanAnnounced, false))
        presetDatabaseWasScanned();

    for (auto& waiter : std::exchange (presetScanWaiters, {}))
        waiter();
}

void PluginModel::reportUnfinishedPresetScan()
{
    if (const auto text = tagBrowserDataModel->getUnfinishedScanText(); text.isNotEmpty())
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Attention", text, "OK", editorHooks.editor);
}

void PluginModel::presetDatabaseWasScanned()
{
    tagBrowserDataModel->wasScannedInThisInstance = true;
    tagBrowserDataModel->sendActionMessage (TagBrowserDataModel::rescanPackageBrowserMessage);
}
