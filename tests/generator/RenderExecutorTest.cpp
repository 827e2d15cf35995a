#include <gtest/gtest.h>

#include "RenderRunFixture.h"
#include "generator/BuiltInPages.h"
#include "support/BlockDriver.h"
#include "support/HangWatchdog.h"

#include <mutex>
#include <set>

#if JUCE_LINUX
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

using renderruns::giveUpMs;
using renderruns::noteFor;
using renderruns::nowMs;
using testenv::MessageRecorder;

namespace
{
using RenderExecutorTest = renderruns::RenderRunFixture;
}

TEST_F (RenderExecutorTest, TenRequestsTenMillisecondsApartGiveOneRunWithTheLastArguments)
{
    // A first run (of nothing) comes and goes before the requests.
    executor().startRun (false, {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));

    auto presets = addPresets (2);
    presets[1]->isShowing = false;   // rendered only by a request for all presets
    MessageRecorder recorder (gen());

    double lastRequest = 0.0;

    for (int i = 0; i < 10; ++i)
    {
        executor().requestDebounced (i == 9, {});
        lastRequest = nowMs();
        EXPECT_EQ (log.total(), 0);
        MessageRecorder::pump (10);   // the requests come a little apart
    }

    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));
    MessageRecorder::pump (60);   // a fixed time: nothing more renders

    ASSERT_EQ (log.total(), 2);
    const double delay = log.runs.front().time - lastRequest;
    EXPECT_GE (delay, 218.0);   // twelve timer ticks of 20 ms, less one tick's phase
    EXPECT_EQ (log.count (presets[0]), 1);
    EXPECT_EQ (log.count (presets[1]), 1);
    EXPECT_EQ (recorder.count (GeneratorModel::renderTaskFinishedMessage), 1);
    EXPECT_FALSE (executor().isRequestPending());
}

TEST_F (RenderExecutorTest, ARequestDuringARunCancelsItAtOnceAndRunsAfterTheDebounce)
{
    auto presets = addPresets (6);
    std::atomic<double> sawCancel { 0.0 };
    std::atomic<bool> rendering { false };
    std::atomic<int> claimedAfterCancel { 0 };
    juce::WaitableEvent cancelSeen, release;
    // However the test ends, the held render is let go and the workers are gone first.
    const juce::ScopeGuard releaseAtEnd { [&] { release.signal(); executor().cancelAndWait(); } };

    // The first preset renders until cancelled, as a long render checking its token does,
    // and then stays in hand until the test lets it go.
    useRender ([&] (PatchModel& patch, const CancellationToken& cancel)
               {
                   // Workers are made for their run and end with it: a later render on the
                   // thread that held the first preset is one the cancelled run claimed.
                   thread_local bool heldOnThisThread = false;

                   if (heldOnThisThread)
                       ++claimedAfterCancel;

                   if (&patch != presets[0] || sawCancel.load() != 0.0)
                       return true;

                   heldOnThisThread = true;
                   rendering = true;
                   while (! cancel.isCancelled())
                       std::this_thread::yield();

                   sawCancel = nowMs();
                   cancelSeen.signal();
                   release.wait (giveUpMs);
                   return false;
               });
    executor().setNumThreads (1);

    gen().generatePatchesOutput (true, true, false, {});
    ASSERT_TRUE (pumpUntil ([&] { return rendering.load(); }));

    // The request cancels the run in the call: the render sees it while the message loop
    // stands still, so no timer or message of the executor's can have done it.
    gen().generatePatchesOutput (true, true, false, {});
    ASSERT_TRUE (cancelSeen.wait (giveUpMs));

    // While the cancelled render is in hand the run is not over, and the new run waits for
    // it however long that takes: nothing else is claimed, past the debounce as well.
    MessageRecorder::pump (2 * RenderExecutor::debounceTimerMs * (RenderExecutor::debounceTicks + 2));
    EXPECT_TRUE (executor().isRunning());
    EXPECT_EQ (log.total(), 1);
    release.signal();

    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));
    // Nothing claimed after the cancel. (The new run may already have come and gone.)
    EXPECT_EQ (claimedAfterCancel.load(), 0);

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

// Views that must not act while presets render ask to be called when the generator is idle:
// at once when it is, else after the run, and the caller never waits.
TEST_F (RenderExecutorTest, WhenIdleCallsComeAfterTheRunWithoutWaiting)
{
    int calls = 0;
    gen().callWhenIdle ([&] { ++calls; });
    EXPECT_EQ (calls, 1) << "idle: at once";

    auto presets = addPresets (3);
    juce::WaitableEvent held, release;
    const juce::ScopeGuard releaseAtEnd { [&] { release.signal(); executor().cancelAndWait(); } };
    useRender ([&] (PatchModel& patch, const CancellationToken&)
               {
                   if (&patch == presets[0])
                   {
                       held.signal();
                       release.wait (giveUpMs);
                   }
                   return true;
               });
    executor().setNumThreads (1);
    executor().startRun (false, {}, false);
    ASSERT_TRUE (held.wait (giveUpMs));

    std::vector<int> order;
    bool sawRunning = false;
    gen().callWhenIdle ([&] { order.push_back (1); sawRunning = sawRunning || gen().renderTaskRunning.load(); });
    gen().callWhenIdle ([&] { order.push_back (2); sawRunning = sawRunning || gen().renderTaskRunning.load(); });

    // The calls returned with the render still in hand, and nothing runs while it is.
    MessageRecorder::pump (50);
    EXPECT_TRUE (order.empty());
    EXPECT_TRUE (executor().isRunning());

    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return order.size() == 2; }));
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    EXPECT_FALSE (sawRunning);
    EXPECT_TRUE (allGenerated());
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

    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));
    EXPECT_LE (log.total() - atCancel, 1);   // at most the preset in hand
    EXPECT_FALSE (gen().renderTaskRunning.load());
    EXPECT_FALSE (presets.getLast()->isDataGenerated);
}

// Presets reach the message thread in batches, but a finished one never waits for the
// preset after it: the first is applied while the second is still in hand.
TEST_F (RenderExecutorTest, AFinishedPresetArrivesWhileTheNextRenders)
{
    auto presets = addPresets (2);
    juce::WaitableEvent firstApplied;
    const juce::ScopeGuard releaseAtEnd { [&] { firstApplied.signal(); executor().cancelAndWait(); } };
    std::atomic<bool> sawFirstApplied { false };
    useRender ([&] (PatchModel& patch, const CancellationToken&)
               {
                   if (&patch == presets[1])
                       sawFirstApplied = firstApplied.wait (giveUpMs);

                   return true;
               });
    executor().setNumThreads (1);
    executor().startRun (false, {}, false);

    ASSERT_TRUE (pumpUntil ([&] { return presets[0]->isDataGenerated.load(); }));
    EXPECT_FALSE (presets[1]->isDataGenerated);
    firstApplied.signal();
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));
    EXPECT_TRUE (sawFirstApplied.load());
    EXPECT_TRUE (allGenerated());
}

TEST_F (RenderExecutorTest, ResultsOfAnOlderGenerationAreDropped)
{
    auto presets = addPresets (8);
    executor().startRun (false, {}, false);

    // Let the workers finish without delivering their results, then invalidate.
    testenv::waitUntil ([&] { return log.total() >= 8; });

    ASSERT_EQ (log.total(), 8);
    gen().invalidateRenders();
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));
    EXPECT_TRUE (testenv::deliverPostedMessages());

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
    EXPECT_TRUE (testenv::deliverPostedMessages());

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
        auto* patch = own.patchModels.add (new PatchModel (&plugin->getRenderModel(), &own));
        patch->name = "Preset " + juce::String (i);
        patch->isDataGenerated = false;
    }

    own.renderExecutor->startRun (false, {}, false);

    testenv::waitUntil ([&] { return renders.load() > 40; });

    // Workers still rendering, results queued. The renders past the fortieth end only when
    // cancelled, so the generator's end returns only by cancelling them.
    {
        const testenv::HangWatchdog watchdog ("destroying the generator mid-run");
        generator.reset();
    }

    MessageRecorder::pump (50);   // the queued results find no generator and do nothing
    EXPECT_GT (renders.load(), 40);
}


TEST_F (RenderExecutorTest, TheInstanceKeepsGettingBlocksWhilePresetsRender)
{
    // Sixteen bars of four-note chords, so that one render lasts longer than a block.
    juce::String data = "bpm:120;mt:4;mb:4;tpq:96;data:";
    for (int bar = 0; bar < 16; ++bar)
    {
        for (int note : { 48, 52, 55, 59 })
            data << "N" << note + bar % 5 << ",100:" << bar * 384 << "|";
        for (int note : { 48, 52, 55, 59 })
            data << "n" << note + bar % 5 << ":" << (bar + 1) * 384 << "|";
    }
    data << ";";
    ASSERT_TRUE (gen().chordProgressionModel.loadChordProgressionFromDataString (data + "^" + data, false));

    executor().setRenderFunction (nullptr);
    // As many render threads as the plug-in would use here: on a small machine more would
    // only compete with the audio thread for cores, which says nothing about locks.
    executor().setNumThreads (RenderExecutor::defaultNumThreads());
    auto presets = addPresets (60);
    for (auto* patch : presets)
        patch->setModelFromScript ("simple: " + BuiltInPages::chords());

    // How long a block may take beside the renders is a figure of tonalyx-bench; here the
    // audio thread shows that it goes on getting its blocks while they run.
    testenv::BlockDriver driver (*plugin);
    constexpr int blockSize = 512;
    const double periodMs = blockSize * 1000.0 / 44100.0;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // The audio thread: one block per period, each inside the instance's callback lock.
    std::thread audio ([&]
    {
        auto next = std::chrono::steady_clock::now();
        double ppq = 0.0;

        while (! stop)
        {
            next += std::chrono::microseconds ((int) (periodMs * 1000.0));
            std::this_thread::sleep_until (next);
            driver.run (testenv::BlockDriver::playing (ppq));
            ppq += blockSize * 2.0 / 44100.0;
            ++blocks;
        }
    });

    // However quick the renders, the run lasts until the audio thread has had two blocks
    // beside it (or gives up waiting for them).
    std::atomic<int> blocksAtStart { 0 };
    executor().setRenderFunction ([&] (RenderContext& context, PatchModel& patch, const RenderSettings& settings,
                                       const CancellationToken& cancel, RenderResult& result)
                                  {
                                      const bool rendered = context.render (patch, settings, cancel, result);
                                      const auto end = nowMs() + giveUpMs;

                                      while (&patch == presets[0] && blocks.load() < blocksAtStart.load() + 2 && nowMs() < end)
                                          std::this_thread::sleep_for (std::chrono::milliseconds (1));

                                      return rendered;
                                  });

    blocksAtStart = blocks.load();
    executor().startRun (false, {}, false);
    const bool ended = pumpUntil ([&] { return ! executor().isRunning(); });
    const int blocksDuringRun = blocks.load() - blocksAtStart;
    executor().setRenderFunction (nullptr);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    stop = true;
    audio.join();

    ASSERT_TRUE (ended);
    EXPECT_TRUE (allGenerated());
    EXPECT_GT (blocksDuringRun, 0);

    // However long the instance holds its callback lock, a run goes through.
    for (auto* patch : presets)
        patch->isDataGenerated = false;

    juce::WaitableEvent locked, release;
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (plugin->getCallbackLock());
        locked.signal();
        release.wait (giveUpMs);
    });
    locked.wait();
    executor().startRun (false, {}, false);
    const bool endedWhileLocked = pumpUntil ([&] { return ! executor().isRunning(); });
    release.signal();
    holder.join();

    EXPECT_TRUE (endedWhileLocked);
    EXPECT_TRUE (allGenerated());
}

// An export's files are written by the workers, before the message thread hears of the
// results, and they take their names in library order, whichever preset ends first: eight
// presets of one name on four threads, the first of them rendered last.
TEST_F (RenderExecutorTest, WorkersWriteTheExportFilesNamedInLibraryOrder)
{
    constexpr int count = 8;
    juce::Array<PatchModel*> presets;

    for (int i = 0; i < count; ++i)
    {
        auto* patch = addPatch ("Pad");
        patch->nameBase = "Pad";
        patch->isDataGenerated = false;
        patch->isShowing = true;
        presets.add (patch);
    }

    std::atomic<int> done { 0 };
    executor().setRenderFunction ([&] (RenderContext&, PatchModel& patch, const RenderSettings&, const CancellationToken&,
                                       RenderResult& result)
                                  {
                                      const int index = presets.indexOf (&patch);

                                      if (index == 0)   // waits until every other preset is rendered
                                          for (const auto end = nowMs() + giveUpMs; done.load() < count - 1 && nowMs() < end;)
                                              std::this_thread::yield();

                                      juce::MidiMessageSequence track;
                                      track.addEvent (juce::MidiMessage::noteOn (1, 40 + index, (juce::uint8) 100));
                                      result.midiFile.setTicksPerQuarterNote (96);
                                      result.midiFile.addTrack (track);
                                      result.rendered = true;
                                      ++done;
                                      return true;
                                  });

    const auto folder = testenv::homeFolder().getChildFile ("export");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    gen().exportToSubfolders = false;
    executor().setNumThreads (4);

    const auto nameOf = [] (int i) { return i == 0 ? juce::String ("Pad.mid") : "Pad (" + juce::String (i + 1) + ").mid"; };
    const auto allWritten = [&]
    {
        for (int i = 0; i < count; ++i)
            if (! folder.getChildFile (nameOf (i)).existsAsFile())
                return false;
        return true;
    };

    executor().startRun (true, folder.getFullPathName(), false);

    // No message is dispatched while the files are waited for.
    testenv::waitUntil ([&] { return done.load() == count && allWritten(); });

    EXPECT_TRUE (allWritten());
    EXPECT_TRUE (executor().isRunning());   // the results are not applied yet
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));

    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE (nameOf (i));
        juce::FileInputStream in (folder.getChildFile (nameOf (i)));
        juce::MidiFile file;
        ASSERT_TRUE (in.openedOk() && file.readFrom (in));
        ASSERT_EQ (file.getNumTracks(), 1);
        EXPECT_EQ (file.getTrack (0)->getEventPointer (0)->message.getNoteNumber(), 40 + i);
        EXPECT_TRUE (presets[i]->isDataGenerated);
    }

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true).size(), count);
}

// The render contexts the renders of each run saw, and the "contextProbe" variable each
// context was made with. The first renders of a run wait for each other, so that every
// one of the run's workers renders.
struct ContextLog
{
    void install (RenderExecutor& executor, int threads)
    {
        executor.setNumThreads (threads);
        executor.setRenderFunction ([this, threads] (RenderContext& context, PatchModel& patch, const RenderSettings&,
                                                     const CancellationToken&, RenderResult& result)
                                    {
                                        if (++arrived <= threads)
                                        {
                                            const auto end = nowMs() + giveUpMs;
                                            while (arrived.load() < threads && nowMs() < end)
                                                std::this_thread::yield();
                                        }

                                        {
                                            const std::lock_guard<std::mutex> lock (mutex);
                                            contextsOfRun[(size_t) run.load()].insert (&context);
                                            probes.insert (PluginModel::of (context.getModel()).isRenderContext
                                                               ? PluginModel::of (context.getModel()).getStringVariable ("contextProbe")
                                                               : juce::String ("not a render context"));
                                        }

                                        result.rendered = true;
                                        result.midiFile = noteFor (patch);
                                        return true;
                                    });
    }

    void nextRun (const juce::Array<PatchModel*>& presets)
    {
        ++run;
        arrived = 0;

        for (auto* patch : presets)
            patch->isDataGenerated = false;
    }

    std::mutex mutex;
    std::vector<std::set<RenderContext*>> contextsOfRun = std::vector<std::set<RenderContext*>> (8);
    std::set<juce::String> probes;
    std::atomic<int> run { -1 }, arrived { 0 };
};

// Each worker makes its render context with the instance's identity and variables and
// keeps it for the later runs.
TEST_F (RenderExecutorTest, WorkersKeepTheirRenderContextsAcrossRuns)
{
    plugin->variables.setString ("contextProbe", "made from the instance");
    constexpr int threads = 3;
    ContextLog contexts;
    contexts.install (executor(), threads);
    auto presets = addPresets (30);

    for (int r = 0; r < 2; ++r)
    {
        contexts.nextRun (presets);
        executor().startRun (false, {}, false);
        ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));
        EXPECT_TRUE (allGenerated());
    }

    EXPECT_EQ (contexts.contextsOfRun[0].size(), (size_t) threads);
    EXPECT_EQ (contexts.contextsOfRun[1], contexts.contextsOfRun[0]);
    EXPECT_EQ (contexts.contextsOfRun[0].count (&gen().getRenderContext()), 0u);
    EXPECT_EQ (contexts.probes, (std::set<juce::String> { "made from the instance" }));
}

// Contexts made ahead, by the call or during a debounce, are the ones the next run renders
// in: they carry the variables of the time they were asked for, not those of the run.
TEST_F (RenderExecutorTest, RenderContextsMadeAheadAreTheOnesTheNextRunUses)
{
    ContextLog contexts;
    contexts.install (executor(), 2);
    auto presets = addPresets (20);

    plugin->variables.setString ("contextProbe", "made ahead");
    executor().prepareRenderContexts();
    plugin->variables.setString ("contextProbe", "at the run");
    contexts.nextRun (presets);
    executor().startRun (false, {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));
    EXPECT_EQ (contexts.contextsOfRun[0].size(), 2u);
    EXPECT_EQ (contexts.probes, (std::set<juce::String> { "made ahead" }));

    // Two more workers: their contexts are made while the request's debounce runs.
    contexts.install (executor(), 4);
    plugin->variables.setString ("contextProbe", "at the request");
    contexts.nextRun (presets);
    executor().requestDebounced (false, {});
    plugin->variables.setString ("contextProbe", "at the debounced run");
    ASSERT_TRUE (pumpUntil ([&] { return allGenerated() && ! executor().isRunning() && ! executor().isRequestPending(); }));
    EXPECT_EQ (contexts.contextsOfRun[1].size(), 4u);
    EXPECT_EQ (contexts.probes, (std::set<juce::String> { "made ahead", "at the request" }));
}

#if JUCE_LINUX
// Debounced runs render below normal priority, a run started at once (the export under
// its progress window) at the caller's: the nice value each render sees on its thread.
TEST_F (RenderExecutorTest, DebouncedRunsRenderBelowNormalPriority)
{
    const auto niceOfThisThread = [] { return ::getpriority (PRIO_PROCESS, (id_t) ::syscall (SYS_gettid)); };
    const int callerNice = niceOfThisThread();

    if (callerNice >= 19)
        GTEST_SKIP() << "the tests run at the lowest priority already";

    std::mutex mutex;
    std::vector<int> seen;
    useRender ([&] (PatchModel&, const CancellationToken&)
               {
                   const std::lock_guard<std::mutex> lock (mutex);
                   seen.push_back (niceOfThisThread());
                   return true;
               });
    executor().setNumThreads (2);
    auto presets = addPresets (6);
    const int lowered = juce::jmin (19, callerNice + RenderExecutor::backgroundNiceIncrement);

    struct Case
    {
        const char* name;
        bool debounced;
        int nice;
    };

    // At once after a debounced run too: no worker of a background run renders for it.
    for (const Case& c : { Case { "debounced", true, lowered }, Case { "at once", false, callerNice },
                           Case { "debounced again", true, lowered }, Case { "at once again", false, callerNice } })
    {
        SCOPED_TRACE (c.name);
        seen.clear();

        for (auto* patch : presets)
            patch->isDataGenerated = false;

        if (c.debounced)
            executor().requestDebounced (false, {});
        else
            executor().startRun (false, {}, false);

        ASSERT_TRUE (pumpUntil ([&] { return allGenerated() && ! executor().isRunning() && ! executor().isRequestPending(); }));
        EXPECT_EQ (seen, std::vector<int> (presets.size(), c.nice));
    }

    EXPECT_EQ (niceOfThisThread(), callerNice);
}
#endif
