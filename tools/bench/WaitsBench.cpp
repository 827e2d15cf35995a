/*
 * Times waits that the tests do not measure: a render run cancelled by a new request, a generator
 * destroyed mid-run, a folder watcher destroyed while its thread waits, and preview blocks while a
 * sound font loads. Each timing function repeats a fixed number of times. It puts BlockTimer begin
 * and end around the one step being waited for and returns the timer's figures. run times the
 * first two on one PluginModel, then the watcher with two backends on a temporary folder, then the
 * font loads. serveUntil keeps messages flowing while a condition is awaited, so results posted to
 * the message thread can arrive during the wait.
 */
#include "WaitsBench.h"
#include "BenchSettings.h"
#include "BlockThread.h"
#include "BlockTimer.h"
#include "FactoryPiano.h"
#include "ReportTable.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderExecutor.h"
#include "generator/RenderResult.h"
#include "sound/SynthAudioSource.h"
#include "tools/FolderWatcher.h"
#include "tools/RecordingUserInteraction.h"
#include "tools/Tools.h"

namespace waitsbench
{
namespace
{
// Cancels and watcher ends repeat 20 times; generator ends and font loads fewer. maxRecordedBlocks
// only caps how many blocks the font-load thread keeps.
constexpr int repetitions = 20;
constexpr int generatorEnds = 10;
constexpr int fontLoads = 5;
constexpr int maxRecordedBlocks = 200000;

double milliseconds (double seconds) { return seconds * 1.0e3; }

// Delivers messages until done() holds (giving up after half a minute).
void serveUntil (const std::function<bool()>& done)
{
    // The 30-second limit keeps a condition that never holds from hanging the bench; the wait then
    // simply ends.
    const double giveUp = BlockTimer::wallSeconds() + 30.0;

    while (! done() && BlockTimer::wallSeconds() < giveUp)
        BlockThread::serveMessages (1);
}

// Note 60 from tick 0 to tick 95 at 96 ticks per quarter: just under one quarter note.
juce::MidiFile oneNote()
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (95));
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

void addPresets (GeneratorModel& generator, PluginModel& model, int count)
{
    // Cleared first, so the generator holds exactly count presets, named "Preset 1" to "Preset
    // <count>".
    generator.patchModels.clear();

    for (int i = 0; i < count; ++i)
    {
        auto* patch = generator.patchModels.add (new PatchModel (&model.getRenderModel(), &generator));
        patch->name = "Preset " + juce::String (i + 1);
        patch->isDataGenerated = false;
    }
}

// From a new background request to the end of the run it cancels, whose first preset
// renders until it sees the cancel.
BlockTimer::Figures timeCancels (PluginModel& model)
{
    auto& generator = *model.generatorModel;
    auto& executor = *generator.renderExecutor;
    addPresets (generator, model, 8);
    // With one render thread, this first preset holds the run until it sees the cancel; every
    // other preset renders one note at once.
    auto* held = generator.patchModels[0];
    std::atomic<bool> rendering { false };

    executor.setNumThreads (1);
    executor.setRenderFunction ([&] (RenderContext&, PatchModel& patch, const RenderSettings&, const CancellationToken& cancel,
                                     RenderResult& result)
                                {
                                    if (&patch == held)
                                    {
                                        // Tells serveUntil at the top of the loop that the run has
                                        // reached the held preset, so the timer starts only then.
                                        rendering = true;
                                        while (! cancel.isCancelled())
                                            std::this_thread::yield();
                                        return false;
                                    }

                                    result.rendered = true;
                                    result.midiFile = oneNote();
                                    return true;
                                });

    BlockTimer timer (repetitions, false);

    for (int i = 0; i < repetitions; ++i)
    {
        for (auto* patch : generator.patchModels)
            patch->isDataGenerated = false;

        rendering = false;
        executor.startRun (false, {}, false);
        serveUntil ([&] { return rendering.load(); });

        timer.begin();
        // The new request; the time runs from here until the executor no longer reports a running
        // run.
        generator.generatePatchesOutput (true, true, false, {});
        serveUntil ([&] { return ! executor.isRunning(); });
        timer.end();

        executor.cancelAndWait();   // the new run is not wanted here
    }

    // The render function captures held and rendering by reference, and both end with this
    // function, so it is cleared before returning.
    executor.setRenderFunction (nullptr);
    generator.patchModels.clear();
    return timer.figures();
}

// The end of a generator of its own while four workers render and results wait in the
// queue: the renders past the eighth last until they see the cancel.
BlockTimer::Figures timeGeneratorEnds (PluginModel& model)
{
    BlockTimer timer (generatorEnds, false);

    for (int i = 0; i < generatorEnds; ++i)
    {
        // A new generator each round, so the timed step is its destruction and not a reuse.
        auto generator = std::make_unique<GeneratorModel> (&model.getGeneratorOwner(), &model.getRenderModel());
        addPresets (*generator, model, 40);
        std::atomic<int> renders { 0 };
        auto& executor = *generator->renderExecutor;
        executor.setNumThreads (4);
        executor.setRenderFunction ([&] (RenderContext&, PatchModel&, const RenderSettings&, const CancellationToken& cancel,
                                         RenderResult& result)
                                    {
                                        // The counter's new value decides: renders 1 to 8 finish
                                        // at once and leave results queued, and the ninth and
                                        // later spin until cancelled.
                                        if (++renders > 8)
                                            while (! cancel.isCancelled())
                                                std::this_thread::yield();

                                        result.midiFile = oneNote();
                                        return ! cancel.isCancelled();
                                    });
        executor.startRun (false, {}, false);

        const double giveUp = BlockTimer::wallSeconds() + 30.0;
        // Sleeps instead of serving messages, so the first eight results stay queued while the
        // wait lasts until at least one worker is spinning.
        while (renders.load() <= 8 && BlockTimer::wallSeconds() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        timer.begin();
        // Only the destruction is timed, which must end the spinning renders.
        generator.reset();
        timer.end();
        BlockThread::serveMessages (5);   // the queued results find no generator
    }

    return timer.figures();
}

// The end of a watcher whose thread waits: with inotify and nothing due it waits without
// a time-out, when polling for the next poll.
BlockTimer::Figures timeWatcherEnds (FolderWatcher::Backend backend, const juce::File& folder)
{
    BlockTimer timer (repetitions, false);

    for (int i = 0; i < repetitions; ++i)
    {
        auto watcher = std::make_unique<FolderWatcher> (backend);
        watcher->addFolder (folder);
        // Gives the watcher's thread 20 ms to reach its wait before the end is timed.
        juce::Thread::sleep (20);

        timer.begin();
        watcher.reset();
        timer.end();
    }

    return timer.figures();
}

void runFontLoads (const ReportTable& table)
{
    const SoundFontFolders folders { Tools::getBaseDirectory ("Tonalyx", false), {} };
    const auto piano = factorypiano::install (folders.userSoundsFolder(), "Tonalyx");

    // An empty File from install means the factory content has no piano.
    if (piano == juce::File())
    {
        table.printNote ("13. skipped: the embedded factory content has no \"%s\" sound font", factorypiano::soundName);
        return;
    }

    SynthAudioSource synth (folders);
    synth.prepareToPlay (bench::blockSize, bench::sampleRate);
    synth.setSoundNumber (2);
    // One note queued before the thread starts, so the timed blocks render a sounding voice.
    synth.midiCollector.addMessageToQueue (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100)
                                               .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));

    juce::AudioBuffer<float> buffer (2, bench::blockSize);
    std::atomic<int> loading { 0 };
    BlockThread thread ([&] (int) { synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, bench::blockSize)); },
                        bench::warmUpBlocks, maxRecordedBlocks);
    // loading is raised once before and once after each load, so its value is odd exactly while a
    // load runs: 1 during the first, 3 during the second.
    thread.recordOnlyDuring (loading);
    thread.start();

    // Loads start only once warm-up is over, or earlier if the thread has already ended.
    while (! thread.hasWarmedUp() && thread.isRunning())
        BlockThread::serveMessages (5);

    // A font of a name of its own each time: a load, not a font from the cache.
    BlockTimer loads (fontLoads, false);
    juce::Array<juce::File> links;

    for (int i = 0; i < fontLoads; ++i)
    {
        const auto name = "Bench load " + juce::String (i + 1);
        const auto link = piano.getSiblingFile (name + ".sf2");
        // A symbolic link next to the piano, replacing any left from before: the same bytes under
        // a name not loaded before.
        piano.createSymbolicLink (link, true);
        links.add (link);

        ++loading;
        loads.begin();
        // Setting the name and then switching to the sound-font sound is the load, done here on
        // this thread while the block thread keeps rendering.
        synth.soundName = name;
        synth.setUsingSoundFontSound();
        loads.end();
        ++loading;
        BlockThread::serveMessages (1);
    }

    thread.stop();
    const auto blocks = thread.finish();
    const auto loadFigures = loads.figures();

    // Removed only after the thread has stopped, so no load or block still reads them.
    for (const auto& link : links)
        link.deleteFile();

    table.printRow ("13. preview blocks while a sound font loads", blocks);
    table.printWallRow ("   the same blocks, wall clock (with any waits)", blocks);
    table.printWallRow ("   the loads themselves, wall clock", loadFigures);
    table.printNote ("   %d loads of the factory piano under new names on the message thread; longest block %.2f ms against\n"
                     "   a load of %.1f ms (median, wall clock); blocks run back to back, not paced to real time",
                     fontLoads, milliseconds (blocks.wall.worst), milliseconds (loadFigures.wall.median));
}
}

void run (const ReportTable& table)
{
    RecordingUserInteraction noDisplay;

    {
        // Its own scope, so the model is destroyed before the watcher timings start.
        PluginModel model (BuildConfig { "Tonalyx", "2" });

        const auto cancels = timeCancels (model);
        table.printWallRow ("10. render run cancelled by a new request", cancels);
        table.printNote ("   from the request to the end of the run it cancels: median %.2f ms, worst %.2f ms (wall clock)",
                         milliseconds (cancels.wall.median), milliseconds (cancels.wall.worst));

        const auto ends = timeGeneratorEnds (model);
        table.printWallRow ("11. generator ended mid-run, 4 render threads", ends);
        table.printNote ("   median %.2f ms, worst %.2f ms (wall clock)", milliseconds (ends.wall.median),
                         milliseconds (ends.wall.worst));
        // Messages queued by the two timings are handled while the model still exists.
        BlockThread::serveMessages (20);
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-bench-watched");
    folder.createDirectory();
    // The automatic backend gives the inotify row, as its label says.
    const auto inotify = timeWatcherEnds (FolderWatcher::Backend::automatic, folder);
    const auto polling = timeWatcherEnds (FolderWatcher::Backend::polling, folder);
    folder.deleteRecursively();

    table.printWallRow ("12. folder watcher ended while waiting, inotify", inotify);
    table.printWallRow ("   the same, polling (a poll every 250 ms)", polling);
    table.printNote ("   worst %.2f ms with inotify, %.2f ms polling (wall clock)", milliseconds (inotify.wall.worst),
                     milliseconds (polling.wall.worst));

    runFontLoads (table);
}
}
