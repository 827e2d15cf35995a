#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "GeneratorFixture.h"
#include "generator/RenderContext.h"
#include "generator/RenderExecutor.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedProgress.h"
#include "tools/RecordingUserInteraction.h"

using testenv::MessageRecorder;

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// What the renders of a test did, from any thread.
struct RenderLog
{
    void add (PatchModel& patch, const RenderSettings& settings)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++counts[&patch];
        runs.push_back ({ &settings, nowMs() });
        threads.insert (std::this_thread::get_id());
    }

    int count (PatchModel* patch)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return counts.count (patch) != 0 ? counts[patch] : 0;
    }

    int total()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return (int) runs.size();
    }

    struct Entry
    {
        const RenderSettings* settings;
        double time;
    };

    std::mutex mutex;
    std::map<PatchModel*, int> counts;
    std::vector<Entry> runs;
    std::set<std::thread::id> threads;
};

// A preset's MIDI: one quarter note whose pitch comes from the preset's name.
juce::MidiFile noteFor (const PatchModel& patch)
{
    juce::MidiMessageSequence track;
    const int note = 36 + (int) (patch.name.hashCode() & 63);
    track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (95));
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

class RenderExecutorTest : public GeneratorFixture
{
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        gen().patchModels.clear();
        useRender ([] (PatchModel&, const CancellationToken&) { return true; });
    }

    void TearDown() override
    {
        gen().renderExecutor->cancelAndWait();
        GeneratorFixture::TearDown();
    }

    RenderExecutor& executor() { return *gen().renderExecutor; }

    // Renders through body (true: rendered), logging each call and giving the preset a note.
    void useRender (std::function<bool (PatchModel&, const CancellationToken&)> body)
    {
        executor().setRenderFunction ([this, body] (RenderContext&, PatchModel& patch, const RenderSettings& settings,
                                                    const CancellationToken& cancel, RenderResult& result)
                                      {
                                          log.add (patch, settings);

                                          if (! body (patch, cancel))
                                              return false;

                                          result.rendered = true;
                                          result.midiFile = noteFor (patch);
                                          return true;
                                      });
    }

    // Presets that are available and not generated; showing as asked.
    juce::Array<PatchModel*> addPresets (int count, bool showing = true, const juce::String& prefix = "Preset ")
    {
        juce::Array<PatchModel*> added;

        for (int i = 0; i < count; ++i)
        {
            auto* patch = addPatch (prefix + juce::String (i + 1));
            patch->nameBase = prefix.trim();
            patch->isDataGenerated = false;
            patch->isShowing = showing;
            added.add (patch);
        }

        return added;
    }

    static bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 3000)
    {
        const auto end = nowMs() + timeoutMs;

        while (! done() && nowMs() < end)
            MessageRecorder::pump (2);

        return done();
    }

    bool allGenerated()
    {
        for (auto* patch : gen().patchModels)
            if (! patch->isDataGenerated)
                return false;

        return true;
    }

    RenderLog log;
};
}

//==============================================================================
TEST_F (RenderExecutorTest, ARunRendersWhatIsAvailableShowingAndStale)
{
    struct FlagCase
    {
        bool available, showing, generated;
        bool all, withProgress;
        bool rendered;
    };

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
        gen().patchModels.clear();
        gen().activePatchModel = nullptr;
        auto* patch = addPatch ("Case");
        patch->isCurrentlyAvailable = c.available;
        patch->isShowing = c.showing;
        patch->isDataGenerated = c.generated;
        const int before = log.count (patch);

        testenv::ScriptedProgress progress;
        const int rendered = gen().generatePatchesOutputTask (c.all, c.withProgress ? &progress : nullptr, {}, {});

        const auto description = juce::String ((int) c.available) + juce::String ((int) c.showing)
                                + juce::String ((int) c.generated) + " all " + juce::String ((int) c.all) + " window "
                                + juce::String ((int) c.withProgress);
        EXPECT_EQ (rendered, c.rendered ? 1 : 0) << description;
        EXPECT_EQ (log.count (patch) - before, c.rendered ? 1 : 0) << description;
        EXPECT_FALSE (gen().renderTaskRunning.load());
    }
}

TEST_F (RenderExecutorTest, ASynchronousRequestRendersOnTheCallingThreadBeforeItReturns)
{
    auto presets = addPresets (3);
    presets[1]->isShowing = false;
    MessageRecorder recorder (gen());

    gen().generatePatchesOutput (false, true, false, {});

    EXPECT_TRUE (presets[0]->isDataGenerated);
    EXPECT_FALSE (presets[1]->isDataGenerated);
    EXPECT_TRUE (presets[2]->isDataGenerated);
    EXPECT_EQ (presets[2]->midiFile.getNumTracks(), 1);
    ASSERT_EQ (log.threads.size(), 1u);
    EXPECT_EQ (*log.threads.begin(), std::this_thread::get_id());
    EXPECT_FALSE (gen().renderTaskRunning.load());
    // No preset was active: the first rendered one is, with its preview.
    EXPECT_EQ (gen().activePatchModel, presets[0]);

    MessageRecorder::pump (30);
    EXPECT_EQ (recorder.count (GeneratorModel::renderTaskFinishedMessage), 1);
}

TEST_F (RenderExecutorTest, ProgressCountsThePresetsAndItsCancelStillRefreshesThePreview)
{
    addPresets (3);
    testenv::ScriptedProgress progress;
    EXPECT_EQ (gen().generatePatchesOutputTask (false, &progress, {}, {}), 3);
    EXPECT_EQ (progress.shown, juce::Array<double> ({ 2.0, 1.0 / 3.0, 2.0 / 3.0, 1.0 }));

    // Asked to stop at the second preset: one rendered, and it becomes the active one.
    gen().patchModels.clear();
    gen().activePatchModel = nullptr;
    auto presets = addPresets (3);
    testenv::ScriptedProgress stopping (3);
    EXPECT_EQ (gen().generatePatchesOutputTask (false, &stopping, {}, {}), 1);
    EXPECT_EQ (gen().activePatchModel, presets[0]);
    EXPECT_FALSE (presets[1]->isDataGenerated);
}

TEST_F (RenderExecutorTest, ACancelledTokenEndsTheRunAfterThePresetWithoutThePreviewRefresh)
{
    auto presets = addPresets (4);
    CancellationToken token;
    useRender ([token] (PatchModel&, const CancellationToken&)
               {
                   token.cancel();   // as a requester would, while the first preset renders
                   return true;
               });

    EXPECT_EQ (gen().generatePatchesOutputTask (false, nullptr, {}, token), 1);
    EXPECT_TRUE (presets[0]->isDataGenerated);
    EXPECT_FALSE (presets[1]->isDataGenerated);
    EXPECT_EQ (gen().activePatchModel, nullptr);
    EXPECT_TRUE (token.isCancelled());   // the run never clears the requester's token
    EXPECT_FALSE (gen().renderTaskRunning.load());
}

//==============================================================================
TEST_F (RenderExecutorTest, TenRequestsTenMillisecondsApartGiveOneRunWithTheLastArguments)
{
    auto presets = addPresets (2);
    presets[1]->isShowing = false;   // rendered only by a request for all presets
    MessageRecorder recorder (gen());

    double lastRequest = 0.0;

    for (int i = 0; i < 10; ++i)
    {
        executor().requestDebounced (i == 9, {});
        lastRequest = nowMs();
        EXPECT_EQ (log.total(), 0);
        MessageRecorder::pump (10);
    }

    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));
    MessageRecorder::pump (60);

    ASSERT_EQ (log.total(), 2);
    const double delay = log.runs.front().time - lastRequest;
    EXPECT_GE (delay, 218.0);
    EXPECT_LE (delay, 290.0);   // 240 and the scheduling of a loaded machine
    EXPECT_EQ (log.count (presets[0]), 1);
    EXPECT_EQ (log.count (presets[1]), 1);
    EXPECT_EQ (recorder.count (GeneratorModel::renderTaskFinishedMessage), 1);
    EXPECT_FALSE (executor().isRequestPending());
}

TEST_F (RenderExecutorTest, ARequestWithNothingToRenderArmsNothing)
{
    auto presets = addPresets (2);
    presets[0]->isDataGenerated = true;
    presets[1]->isShowing = false;

    gen().generatePatchesOutput (true, false, false, {});
    EXPECT_FALSE (executor().isRequestPending());

    presets[1]->isShowing = true;
    gen().generatePatchesOutput (true, false, false, {});
    EXPECT_TRUE (executor().isRequestPending());
}

TEST_F (RenderExecutorTest, ARequestDuringARunCancelsItWithinFiftyMillisecondsAndRunsAfterTheDebounce)
{
    auto presets = addPresets (6);
    std::atomic<double> sawCancel { 0.0 };
    std::atomic<bool> rendering { false };

    // The first preset renders until cancelled, as a long render checking its token does.
    useRender ([&] (PatchModel& patch, const CancellationToken& cancel)
               {
                   if (&patch != presets[0] || sawCancel.load() != 0.0)
                       return true;

                   rendering = true;
                   while (! cancel.isCancelled())
                       std::this_thread::yield();

                   sawCancel = nowMs();
                   return false;
               });
    executor().setNumThreads (1);

    gen().generatePatchesOutput (true, true, false, {});
    ASSERT_TRUE (pumpUntil ([&] { return rendering.load(); }));

    const double request = nowMs();
    gen().generatePatchesOutput (true, true, false, {});
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }, 1000));
    EXPECT_LT (nowMs() - request, 50.0);
    EXPECT_LT (sawCancel.load() - request, 50.0);
    EXPECT_EQ (log.count (presets[1]), 0);   // nothing claimed after the cancel

    // The new run comes after the debounce and renders every preset, the first one again.
    ASSERT_TRUE (pumpUntil ([&] { return allGenerated(); }));
    for (auto* patch : presets)
        EXPECT_EQ (log.count (patch), patch == presets[0] ? 2 : 1);

    // No render of the new run started before the old one had ended.
    const auto* oldRun = log.runs.front().settings;
    for (const auto& entry : log.runs)
        if (entry.settings != oldRun)
            EXPECT_GE (entry.time, sawCancel.load());
}

TEST_F (RenderExecutorTest, ACancelBetweenPresetsIsNeverLost)
{
    auto presets = addPresets (100);
    executor().setNumThreads (1);
    // Renders that do not look at the token: only the check between presets stops them.
    useRender ([] (PatchModel&, const CancellationToken&)
               {
                   std::this_thread::sleep_for (std::chrono::milliseconds (3));
                   return true;
               });

    executor().startRun (false, {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return log.total() >= 3; }));
    executor().cancel();
    const int atCancel = log.total();

    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }, 1000));
    EXPECT_LE (log.total() - atCancel, 1);   // at most the preset in hand
    EXPECT_FALSE (gen().renderTaskRunning.load());
    EXPECT_FALSE (presets.getLast()->isDataGenerated);
}

TEST_F (RenderExecutorTest, ResultsOfAnOlderGenerationAreDropped)
{
    auto presets = addPresets (8);
    executor().startRun (false, {}, false);

    // Let the workers finish without delivering their results, then invalidate.
    const auto end = nowMs() + 2000;
    while (log.total() < 8 && nowMs() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ASSERT_EQ (log.total(), 8);
    gen().invalidateRenders();
    MessageRecorder::pump (50);

    for (auto* patch : presets)
        EXPECT_FALSE (patch->isDataGenerated);

    EXPECT_FALSE (executor().isRunning());
}

TEST_F (RenderExecutorTest, EveryPresetIsRenderedOnceOnFourThreads)
{
    auto presets = addPresets (200);
    MessageRecorder recorder (gen());
    executor().setNumThreads (4);

    executor().startRun (false, {}, false);
    EXPECT_TRUE (gen().renderTaskRunning.load());
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));
    MessageRecorder::pump (20);

    for (auto* patch : presets)
    {
        EXPECT_EQ (log.count (patch), 1);
        EXPECT_TRUE (patch->isDataGenerated);
    }

    EXPECT_EQ (recorder.count (GeneratorModel::renderTaskFinishedMessage), 1);
    EXPECT_FALSE (gen().renderTaskRunning.load());
    EXPECT_EQ (gen().activePatchModel, presets[0]);
}

TEST_F (RenderExecutorTest, DestroyingTheGeneratorMidRunIsClean)
{
    auto& own = makeGenerator();
    own.patchModels.clear();
    std::atomic<int> renders { 0 };
    own.renderExecutor->setNumThreads (4);
    own.renderExecutor->setRenderFunction ([&] (RenderContext&, PatchModel& patch, const RenderSettings&,
                                                const CancellationToken& cancel, RenderResult& result)
                                           {
                                               // Quick ones first, so that results wait in the queue.
                                               if (++renders > 40)
                                                   while (! cancel.isCancelled())
                                                       std::this_thread::yield();

                                               result.midiFile = noteFor (patch);
                                               return ! cancel.isCancelled();
                                           });

    for (int i = 0; i < 100; ++i)
    {
        auto* patch = own.patchModels.add (new PatchModel (plugin.get(), &own));
        patch->name = "Preset " + juce::String (i);
        patch->isDataGenerated = false;
    }

    own.renderExecutor->startRun (false, {}, false);

    const auto end = nowMs() + 2000;
    while (renders.load() <= 40 && nowMs() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const double before = nowMs();
    generator.reset();   // workers still rendering, results queued
    EXPECT_LT (nowMs() - before, 200.0);

    MessageRecorder::pump (50);   // the queued results find no generator and do nothing
    EXPECT_GT (renders.load(), 40);
}

//==============================================================================
TEST_F (RenderExecutorTest, ExportAsksForAFolderAndWritesEveryAvailablePreset)
{
    RecordingUserInteraction ui;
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

    ui.chooseFile (exportFolder);
    ui.answerBox ("Yes");
    gen().exportAllPatchesToDirectory ({});
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));

    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.title, "Select MIDI export directory...");
    EXPECT_EQ (ui.choosers[0].request.initialFileOrDirectory, juce::File());   // no export before
    EXPECT_EQ (plugin->getStringVariable ("lastMidiExportFolder"), exportFolder.getFullPathName());
    ASSERT_NE (ui.lastBox(), nullptr);
    EXPECT_EQ (ui.boxes[0].title, "Export option");
    EXPECT_EQ (ui.boxes[0].message, "Write the files to different subfolders?");
    EXPECT_EQ (ui.progressTitles, juce::StringArray ("Tonalyx: Generating new content..."));
    EXPECT_TRUE (gen().exportToSubfolders);

    // "Pad" is shared by two presets: their own folder; "Lead" once: the top.
    EXPECT_TRUE (exportFolder.getChildFile ("Pad/Pad 1.mid").existsAsFile());
    EXPECT_TRUE (exportFolder.getChildFile ("Pad/Pad 2.mid").existsAsFile());
    EXPECT_TRUE (exportFolder.getChildFile ("Lead.mid").existsAsFile());
    EXPECT_FALSE (exportFolder.getChildFile ("Hidden.mid").exists());
    EXPECT_EQ (log.count (lead), 1);
    EXPECT_EQ (log.count (hidden), 0);
    EXPECT_TRUE (pads[0]->isDataGenerated && pads[1]->isDataGenerated);
    EXPECT_EQ (ui.boxes.size(), 1);   // no failure summary

    // The second export starts at the remembered folder; "No" puts every file at the top.
    ui.chooseFile (exportFolder);
    ui.answerBox ("No");
    gen().exportAllPatchesToDirectory ({});
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 1; }));
    EXPECT_EQ (ui.choosers[1].request.initialFileOrDirectory, exportFolder);
    EXPECT_FALSE (gen().exportToSubfolders);
    EXPECT_TRUE (exportFolder.getChildFile ("Pad 1.mid").existsAsFile());
    EXPECT_EQ (log.count (lead), 2);
}

TEST_F (RenderExecutorTest, ExportReportsTheFilesItCouldNotWrite)
{
    RecordingUserInteraction ui;
    auto exportFolder = home.getChildFile ("export");
    ASSERT_TRUE (exportFolder.getChildFile ("Busy.mid").getChildFile ("inside.txt").create().wasOk());
    addPatch ("Busy")->nameBase = "Busy";
    addPatch ("Free")->nameBase = "Free";
    MessageRecorder recorder (gen());

    gen().exportToSubfolders = false;
    gen().exportAllPatchesToDirectory (exportFolder.getFullPathName());   // given: nothing asked
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));
    MessageRecorder::pump (20);

    EXPECT_TRUE (ui.choosers.isEmpty());
    EXPECT_TRUE (exportFolder.getChildFile ("Free.mid").existsAsFile());
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Tonalyx: Export");
    EXPECT_TRUE (ui.boxes[0].message.contains ("Busy.mid"));
    EXPECT_FALSE (ui.boxes[0].message.contains ("Free.mid"));
}

TEST_F (RenderExecutorTest, ACancelledOrMissingFolderExportsNothing)
{
    RecordingUserInteraction ui;
    addPresets (2);

    ui.cancelChooser();
    gen().exportAllPatchesToDirectory ({});
    ui.chooseFile (home.getChildFile ("does-not-exist"));
    gen().exportAllPatchesToDirectory ({});
    MessageRecorder::pump (30);

    EXPECT_EQ (ui.choosers.size(), 2);
    EXPECT_TRUE (ui.boxes.isEmpty());
    EXPECT_TRUE (ui.progressTitles.isEmpty());
    EXPECT_EQ (log.total(), 0);
    EXPECT_TRUE (plugin->getStringVariable ("lastMidiExportFolder").isEmpty());
}
