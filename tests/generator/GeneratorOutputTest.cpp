/*
 * Checks which presets a generator run renders, and what follows it: the available, showing and
 * already-generated flags, synchronous and background requests, progress and its cancel,
 * cancellation tokens, restores, the preview refresh and exporting to a folder. ProgressUi stands
 * in for the progress window by running the work inline and posting its finish callback. The run
 * reports its end as renderTaskFinishedMessage on the message loop, so most tests pump until that
 * message arrives before they check results. log counts the renders for each patch and records the
 * threads they ran on.
 */
#include <gtest/gtest.h>

#include "RenderRunFixture.h"
#include "support/ScriptedProgress.h"
#include "tools/RecordingUserInteraction.h"

using testenv::MessageRecorder;

namespace
{
using GeneratorOutputTest = renderruns::RenderRunFixture;

// Keeps what a progress window was asked for; its cancel button is pressed at once when
// pressCancel is set. The work runs inline, as in the recording implementation.
struct ProgressUi : RecordingUserInteraction
{
    // shouldExit reports a cancel only when pressCancel was set and, if cancelOnlyOnce is given,
    // only once that predicate holds on a later poll, so a cancel can land partway through a run.
    struct Reporter : ProgressReporter
    {
        bool cancelled = false;
        std::function<bool()> cancelOnlyOnce;
        bool shouldExit() const override { return cancelled && (cancelOnlyOnce == nullptr || cancelOnlyOnce()); }
        void setProgress (double) override {}
        void setStatusMessage (const juce::String&) override {}
    };

    // Stores canCancel and the title, runs the work on the calling thread, then posts onFinished
    // through callAsync, so the finish reaches the message loop after the call returns, as a real
    // window's would. The returned handle is empty.
    std::unique_ptr<TaskHandle> runTaskWithProgress (ProgressTaskRequest request) override
    {
        canCancel = request.canCancel;
        progressTitles.add (request.title);
        Reporter reporter;
        reporter.cancelled = pressCancel;
        reporter.cancelOnlyOnce = cancelOnlyOnce;
        request.work (reporter);
        // onFinished is moved out of the request so the posted lambda holds its own copy after the
        // request goes out of scope.
        auto onFinished = std::move (request.onFinished);
        // The flag passed on is the pressCancel value, not whether cancelOnlyOnce ever held.
        juce::MessageManager::callAsync ([onFinished, cancelled = reporter.cancelled] { onFinished (cancelled); });
        return {};
    }

    // Holds the flag of the latest request, so tests can see whether that request offered a cancel
    // button.
    bool canCancel = false;
    bool pressCancel = false;
    // With pressCancel: the cancel is pressed only once this holds.
    std::function<bool()> cancelOnlyOnce;
};
}

TEST_F (GeneratorOutputTest, ARunRendersWhatIsAvailableShowingAndStale)
{
    // The first three fields set up the preset, the next two pick the request, and rendered is the
    // expected result.
    struct FlagCase
    {
        bool available, showing, generated;
        bool all, withProgress;
        bool rendered;
    };

    // For example, the third row is available, hidden and not generated, yet it renders because
    // all is set. The last two rows differ only in the window: without it, a generated preset is
    // skipped, and with it, the preset renders again.
    const FlagCase cases[] = {
        { true, true, false, false, false, true },
        { true, false, false, false, false, false },
        { true, false, false, true, false, true },
        { false, true, false, false, false, false },
        { false, true, false, true, true, false },     // never an unavailable one
        { true, true, true, false, false, false },
        { true, true, true, true, false, false },      // all without a window: stale ones only
        { true, true, true, true, true, true },        // all under a window: everything again
    };

    for (const auto& c : cases)
    {
        // The list and the active preset are reset so that each case sees exactly one fresh
        // preset.
        gen().patchModels.clear();
        gen().activePatchModel = nullptr;
        auto* patch = addPatch ("Case");
        patch->isCurrentlyAvailable = c.available;
        patch->isShowing = c.showing;
        patch->isDataGenerated = c.generated;
        // The log keeps counting across cases, so only the difference from this value is checked.
        const int before = log.count (patch);

        testenv::ScriptedProgress progress;
        // The return value is the number of presets rendered, and a null progress means no window.
        const int rendered = gen().generatePatchesOutputTask (c.all, c.withProgress ? &progress : nullptr, {}, {});

        // Printed on a failure, for example "110 all 0 window 0" for the second row.
        const auto description = juce::String ((int) c.available) + juce::String ((int) c.showing)
                                + juce::String ((int) c.generated) + " all " + juce::String ((int) c.all) + " window "
                                + juce::String ((int) c.withProgress);
        EXPECT_EQ (rendered, c.rendered ? 1 : 0) << description;
        EXPECT_EQ (log.count (patch) - before, c.rendered ? 1 : 0) << description;
        EXPECT_FALSE (gen().renderTaskRunning.load());
    }
}

TEST_F (GeneratorOutputTest, ASynchronousRequestRendersOnTheCallingThreadBeforeItReturns)
{
    auto presets = addPresets (3);
    presets[1]->isShowing = false;
    MessageRecorder recorder (gen());

    // As the checks show, these arguments make the request render before it returns, on the
    // calling thread, and the hidden preset is skipped.
    gen().generatePatchesOutput (false, true, false, {});

    EXPECT_TRUE (presets[0]->isDataGenerated);
    EXPECT_FALSE (presets[1]->isDataGenerated);
    EXPECT_TRUE (presets[2]->isDataGenerated);
    EXPECT_EQ (presets[2]->midiFile.getNumTracks(), 1);
    // Every render ran on a single thread, and that thread is this one.
    ASSERT_EQ (log.threads.size(), 1u);
    EXPECT_EQ (*log.threads.begin(), std::this_thread::get_id());
    EXPECT_FALSE (gen().renderTaskRunning.load());
    // No preset was active: the first rendered one is, with its preview.
    EXPECT_EQ (gen().activePatchModel, presets[0]);

    // The finish is still reported through the message loop after the call has returned, and it is
    // reported exactly once.
    EXPECT_TRUE (recorder.waitFor (GeneratorModel::renderTaskFinishedMessage));
    EXPECT_EQ (recorder.count (GeneratorModel::renderTaskFinishedMessage), 1);
}

TEST_F (GeneratorOutputTest, ProgressCountsThePresetsAndItsCancelStillRefreshesThePreview)
{
    addPresets (3);
    testenv::ScriptedProgress progress;
    EXPECT_EQ (gen().generatePatchesOutputTask (false, &progress, {}, {}), 3);
    // After the first value, the shown progress rises by one third for each of the three presets.
    EXPECT_EQ (progress.shown, juce::Array<double> ({ 2.0, 1.0 / 3.0, 2.0 / 3.0, 1.0 }));

    // Asked to stop at the second preset: one rendered, and it becomes the active one.
    gen().patchModels.clear();
    gen().activePatchModel = nullptr;
    auto presets = addPresets (3);
    testenv::ScriptedProgress stopping (3);
    EXPECT_EQ (gen().generatePatchesOutputTask (false, &stopping, {}, {}), 1);
    // A stop requested through the progress still makes the first rendered preset the active one.
    EXPECT_EQ (gen().activePatchModel, presets[0]);
    EXPECT_FALSE (presets[1]->isDataGenerated);
}

TEST_F (GeneratorOutputTest, ACancelledTokenEndsTheRunAfterThePresetWithoutThePreviewRefresh)
{
    auto presets = addPresets (4);
    CancellationToken token;
    useRender ([token] (PatchModel&, const CancellationToken&)
               {
                   token.cancel();   // as a requester would, while the first preset renders
                   return true;
               });

    // The token is checked between presets, so the preset that was rendering completes. Unlike a
    // progress cancel, no preview refresh follows, and the active preset stays null.
    EXPECT_EQ (gen().generatePatchesOutputTask (false, nullptr, {}, token), 1);
    EXPECT_TRUE (presets[0]->isDataGenerated);
    EXPECT_FALSE (presets[1]->isDataGenerated);
    EXPECT_EQ (gen().activePatchModel, nullptr);
    EXPECT_TRUE (token.isCancelled());   // the run never clears the requester's token
    EXPECT_FALSE (gen().renderTaskRunning.load());
}

TEST_F (GeneratorOutputTest, ARequestWithNothingToRenderArmsNothing)
{
    auto presets = addPresets (2);
    presets[0]->isDataGenerated = true;
    presets[1]->isShowing = false;

    // With these arguments the request only arms the executor. Preset 0 is already generated and
    // preset 1 is hidden, so nothing qualifies and nothing is armed.
    gen().generatePatchesOutput (true, false, false, {});
    EXPECT_FALSE (executor().isRequestPending());

    presets[1]->isShowing = true;
    gen().generatePatchesOutput (true, false, false, {});
    // Once the stale preset shows, the same request arms a pending run.
    EXPECT_TRUE (executor().isRequestPending());
}

TEST_F (GeneratorOutputTest, ExportAsksForAFolderAndWritesEveryAvailablePreset)
{
    ProgressUi ui;
    auto exportFolder = home.getChildFile ("export");
    ASSERT_TRUE (exportFolder.createDirectory().wasOk());

    auto pads = addPresets (2, false, "Pad ");
    auto* lead = addPatch ("Lead");
    lead->nameBase = "Lead";
    lead->isDataGenerated = true;   // rendered before: an export renders it again
    auto* hidden = addPatch ("Hidden");
    hidden->isCurrentlyAvailable = false;
    hidden->isDataGenerated = false;
    MessageRecorder recorder (gen());

    // The answers are queued before the export asks: the chooser returns the folder, and the box
    // is answered "Yes".
    ui.chooseFile (exportFolder);
    ui.answerBox ("Yes");
    gen().exportAllPatchesToDirectory ({});
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));

    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.title, "Select MIDI export directory...");
    // Nothing has been exported yet, so the chooser starts at a default File.
    EXPECT_EQ (ui.choosers[0].request.initialFileOrDirectory, juce::File());   // no export before
    // The chosen folder is remembered as lastMidiExportFolder, and the second export starts from
    // it.
    EXPECT_EQ (plugin->getStringVariable ("lastMidiExportFolder"), exportFolder.getFullPathName());
    ASSERT_NE (ui.lastBox(), nullptr);
    EXPECT_EQ (ui.boxes[0].title, "Export option");
    EXPECT_EQ (ui.boxes[0].message, "Write the files to different subfolders?");
    EXPECT_EQ (ui.progressTitles, juce::StringArray ("Tonalyx: Generating new content..."));
    EXPECT_TRUE (gen().exportToSubfolders);
    // An export offers a cancel button, while a render of the showing presets into a folder does
    // not.
    EXPECT_TRUE (ui.canCancel);

    // "Pad" is shared by two presets: their own folder; "Lead" once: the top.
    EXPECT_TRUE (exportFolder.getChildFile ("Pad/Pad 1.mid").existsAsFile());
    EXPECT_TRUE (exportFolder.getChildFile ("Pad/Pad 2.mid").existsAsFile());
    EXPECT_TRUE (exportFolder.getChildFile ("Lead.mid").existsAsFile());
    // An unavailable preset is neither rendered nor written.
    EXPECT_FALSE (exportFolder.getChildFile ("Hidden.mid").exists());
    EXPECT_EQ (log.count (lead), 1);
    EXPECT_EQ (log.count (hidden), 0);
    EXPECT_TRUE (pads[0]->isDataGenerated && pads[1]->isDataGenerated);
    // The only box is the subfolder question; a failure summary would add a second one.
    EXPECT_EQ (ui.boxes.size(), 1);   // no failure summary

    // The second export starts at the remembered folder; "No" puts every file at the top.
    ui.chooseFile (exportFolder);
    ui.answerBox ("No");
    gen().exportAllPatchesToDirectory ({});
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 1; }));
    EXPECT_EQ (ui.choosers[1].request.initialFileOrDirectory, exportFolder);
    EXPECT_FALSE (gen().exportToSubfolders);
    EXPECT_TRUE (exportFolder.getChildFile ("Pad 1.mid").existsAsFile());
    // The lead is rendered again, even though it was generated before the first export.
    EXPECT_EQ (log.count (lead), 2);
}

TEST_F (GeneratorOutputTest, ExportReportsTheFilesItCouldNotWrite)
{
    RecordingUserInteraction ui;
    auto exportFolder = home.getChildFile ("export");
    // Creating a file inside it makes Busy.mid a directory, so writing the preset file of that
    // name fails.
    ASSERT_TRUE (exportFolder.getChildFile ("Busy.mid").getChildFile ("inside.txt").create().wasOk());
    addPatch ("Busy")->nameBase = "Busy";
    addPatch ("Free")->nameBase = "Free";
    MessageRecorder recorder (gen());

    // Set here because an export given a folder asks no questions, including the subfolder one.
    gen().exportToSubfolders = false;
    gen().exportAllPatchesToDirectory (exportFolder.getFullPathName());   // given: nothing asked
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));
    // The summary box comes after the finish message, so it is pumped for separately.
    EXPECT_TRUE (pumpUntil ([&] { return ! ui.boxes.isEmpty(); }));

    EXPECT_TRUE (ui.choosers.isEmpty());
    EXPECT_TRUE (exportFolder.getChildFile ("Free.mid").existsAsFile());
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Tonalyx: Export");
    EXPECT_TRUE (ui.boxes[0].message.contains ("Busy.mid"));
    EXPECT_FALSE (ui.boxes[0].message.contains ("Free.mid"));
}

TEST_F (GeneratorOutputTest, ACancelledOrMissingFolderExportsNothing)
{
    RecordingUserInteraction ui;
    addPresets (2);

    ui.cancelChooser();
    gen().exportAllPatchesToDirectory ({});
    ui.chooseFile (home.getChildFile ("does-not-exist"));
    gen().exportAllPatchesToDirectory ({});
    // The messages posted by the two requests are delivered before the checks.
    EXPECT_TRUE (testenv::deliverPostedMessages (2));

    EXPECT_EQ (ui.choosers.size(), 2);
    EXPECT_TRUE (ui.boxes.isEmpty());
    EXPECT_TRUE (ui.progressTitles.isEmpty());
    EXPECT_EQ (log.total(), 0);
    // A cancelled or missing folder is never remembered.
    EXPECT_TRUE (plugin->getStringVariable ("lastMidiExportFolder").isEmpty());
}

TEST_F (GeneratorOutputTest, PresetsShownDuringARunAreRenderedWhenTheRunReachesThem)
{
    // All three start hidden, and only the middle one is then shown.
    auto presets = addPresets (3, false);
    presets[1]->isShowing = true;

    // While the middle one renders, the tiles around it come into view.
    useRender ([&] (PatchModel& patch, const CancellationToken&)
               {
                   if (&patch == presets[1])
                   {
                       presets[0]->isShowing = true;
                       presets[2]->isShowing = true;
                   }
                   return true;
               });

    // The run takes the presets in order and checks whether each is showing when it reaches it.
    // Preset 2, shown mid-run, renders, while preset 0 was already passed.
    EXPECT_EQ (gen().generatePatchesOutputTask (false, nullptr, {}, {}), 2);
    EXPECT_FALSE (presets[0]->isDataGenerated);   // passed already: the next request's
    EXPECT_TRUE (presets[1]->isDataGenerated);
    EXPECT_TRUE (presets[2]->isDataGenerated);
}

TEST_F (GeneratorOutputTest, ARestoreRendersTheActivePresetBeforeItGoesOn)
{
    auto presets = addPresets (2);
    presets[0]->isDataGenerated = true;
    presets[1]->isDataGenerated = true;
    presets[1]->isShowing = false;
    gen().activePatchModel = presets[1];
    // Both presets are generated, and the active one is hidden when the state is saved.
    const auto state = gen().createStateXml();

    bool renderedDuringRestore = false;
    useRender ([&] (PatchModel& patch, const CancellationToken&)
               {
                   // True only if the active preset renders while messages are disabled, that is,
                   // inside the restore itself.
                   renderedDuringRestore = &patch == presets[1] && ! gen().messagesEnabled;
                   return true;
               });

    // The restore renders the active preset even though it was generated and hidden, and no other
    // preset.
    gen().setModelFromXml (*state);

    EXPECT_TRUE (renderedDuringRestore);
    EXPECT_EQ (log.count (presets[1]), 1);
    EXPECT_EQ (log.count (presets[0]), 0);
    EXPECT_TRUE (presets[1]->isDataGenerated);
    EXPECT_FALSE (gen().renderTaskRunning.load());
}

TEST_F (GeneratorOutputTest, TheActivePresetsPreviewIsRefreshedOnceAtTheEndOfARun)
{
    auto presets = addPresets (4);
    gen().activePatchModel = presets[2];
    MessageRecorder recorder (gen());

    executor().startRun (false, {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));

    // When a preset is already active, the single preview refresh comes directly before the finish
    // message, and the active preset stays the same.
    EXPECT_EQ (recorder.count (GeneratorModel::setMidiFileForDawPlayMessage), 1);
    EXPECT_EQ (recorder.messages.indexOf (GeneratorModel::setMidiFileForDawPlayMessage),
               recorder.messages.indexOf (GeneratorModel::renderTaskFinishedMessage) - 1);
    EXPECT_EQ (gen().activePatchModel, presets[2]);
}

TEST_F (GeneratorOutputTest, AnExportCanBeCancelledAndStillEndsWithThePreview)
{
    ProgressUi ui;
    // A hundred presets on one thread at 2 ms each keep the run going long enough for a cancel to
    // come mid-run.
    auto presets = addPresets (100);
    executor().setNumThreads (1);
    useRender ([] (PatchModel&, const CancellationToken&)
               {
                   std::this_thread::sleep_for (std::chrono::milliseconds (2));
                   return true;
               });
    MessageRecorder recorder (gen());

    // Pressed while the run goes on, once a preset has rendered.
    ui.pressCancel = true;
    // The cancel waits for the first render, so at least one preset is rendered and can become
    // active.
    ui.cancelOnlyOnce = [&] { return log.total() > 0; };
    // This call differs from the next test's only in the third argument, and here the window
    // offers a cancel.
    gen().generatePatchesOutput (true, false, true, home.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));

    EXPECT_TRUE (ui.canCancel);
    // Fewer than half of the presets render before the cancel ends the run.
    EXPECT_LT (log.total(), 50);
    EXPECT_FALSE (presets.getLast()->isDataGenerated);
    EXPECT_EQ (gen().activePatchModel, presets[0]);   // the first rendered preset, as after a full run
    EXPECT_FALSE (gen().renderTaskRunning.load());
}

TEST_F (GeneratorOutputTest, ARenderOfTheShowingPresetsIntoAFolderHasNoCancelButton)
{
    ProgressUi ui;
    addPresets (2);
    MessageRecorder recorder (gen());

    gen().generatePatchesOutput (true, false, false, home.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));

    EXPECT_FALSE (ui.canCancel);
    EXPECT_EQ (log.total(), 2);
    // Both presets share the name base "Preset", so they go into a subfolder of that name.
    EXPECT_TRUE (home.getChildFile ("Preset/Preset 1.mid").existsAsFile());   // a shared name base
}

TEST_F (GeneratorOutputTest, ASynchronousRequestDuringABackgroundRunTakesOver)
{
    auto presets = addPresets (3);
    // inRender counts the renders in progress, and mostAtOnce keeps the highest count seen.
    std::atomic<int> inRender { 0 }, mostAtOnce { 0 };
    std::atomic<bool> slowStarted { false };

    useRender ([&] (PatchModel& patch, const CancellationToken& cancel)
               {
                   mostAtOnce = juce::jmax (mostAtOnce.load(), ++inRender);

                   // The background render of preset 0, off the message thread, spins until it is
                   // cancelled and then reports failure, which stands for a long render that the
                   // synchronous request has to end.
                   if (&patch == presets[0] && ! juce::MessageManager::existsAndIsCurrentThread())
                   {
                       slowStarted = true;
                       while (! cancel.isCancelled())
                           std::this_thread::yield();
                       --inRender;
                       return false;
                   }

                   --inRender;
                   return true;
               });
    // One thread means only the slow render is in flight when the request arrives.
    executor().setNumThreads (1);
    executor().startRun (false, {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return slowStarted.load(); }));

    // The synchronous request ends the background run before rendering. The checks show that no
    // two renders overlap and that preset 0 still ends up generated.
    gen().generatePatchesOutput (false, true, false, {});

    EXPECT_FALSE (executor().isRunning());
    EXPECT_EQ (mostAtOnce.load(), 1);
    for (auto* patch : presets)
        EXPECT_TRUE (patch->isDataGenerated);
}

// On the presets page one product invalidates the renders and renders at once when its
// active preset is missing or stale: after the invalidation only the active preset is
// showing, so it alone is rendered. The other product leaves it to the tiles' requests.
TEST_F (GeneratorOutputTest, ThePresetsPageRendersAtOnceWhereTheProductAsksForIt)
{
    // Fields: the product flag, the index of the active preset (-1 for none), whether that preset
    // is generated, and the renders expected.
    struct Case { bool alverine; int active; bool activeGenerated; int renders; };
    const Case cases[] = {
        { true, -1, false, 0 },
        { true, 0, false, 1 },
        { true, 0, true, 0 },
        { false, 0, false, 0 },
    };

    for (const auto& c : cases)
    {
        // Changed for each case and set back after the loop, so the tests that follow see the
        // default identity.
        plugin->isAlverineIdentity = c.alverine;
        gen().activePatchModel = nullptr;
        gen().patchModels.clear();
        auto presets = addPresets (2);
        const int before = log.total();

        if (c.active >= 0)
        {
            gen().activePatchModel = presets[c.active];
            presets[c.active]->isDataGenerated = c.activeGenerated;
        }

        gen().currentPageIndex = 1;
        // Entering page 2 from page 1 is the page change the product reacts to.
        gen().setCurrentPageIndex (2);

        const auto description = juce::String (c.alverine ? "Alverine" : "Tonalyx") + " active " + juce::String (c.active);
        EXPECT_EQ (log.total() - before, c.renders) << description;
        EXPECT_FALSE (presets[1]->isDataGenerated.load()) << description;

        if (c.renders > 0)
            EXPECT_TRUE (presets[0]->isDataGenerated.load()) << description;

        // The messages each case posts are delivered before the next case begins.
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    plugin->isAlverineIdentity = false;
}

// The library's counts of presets per name base decide the folders, not the presets that
// happen to be loaded; without counts the loaded presets are counted.
TEST_F (GeneratorOutputTest, ExportFoldersFollowTheLibrarysNameCounts)
{
    RecordingUserInteraction ui;
    MessageRecorder recorder (gen());
    addPatch ("Lead")->nameBase = "Lead";
    addPatch ("Bass")->nameBase = "Bass";
    gen().exportToSubfolders = true;

    for (const bool counted : { true, false })
    {
        const auto folder = home.getChildFile (counted ? "counted" : "loaded");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // Cleared on each pass, so the second pass runs without counts.
        gen().renderCountsByName.clear();

        if (counted)
            gen().renderCountsByName = { { "Lead", 3 }, { "Bass", 1 } };

        // Taken before the export, so the pump waits for this pass's finish message.
        const int finished = recorder.count (GeneratorModel::renderTaskFinishedMessage);
        gen().exportAllPatchesToDirectory (folder.getFullPathName());
        ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > finished; }));

        EXPECT_EQ (folder.getChildFile ("Lead/Lead.mid").existsAsFile(), counted);
        EXPECT_EQ (folder.getChildFile ("Lead.mid").existsAsFile(), ! counted);
        EXPECT_TRUE (folder.getChildFile ("Bass.mid").existsAsFile());
    }
}
