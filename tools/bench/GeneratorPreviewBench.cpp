/*
 * Times processBlock of the generator flavour in two parts against the pass-through floor passed
 * in. First, both previews play a built four-bar file through sound number 2 for the measured
 * blocks. Then, on the same processor, sixty chord presets render on the render executor's workers
 * while a BlockThread runs blocks back to back. The message thread starts run after run and serves
 * messages while each one goes. A counter raised before and after every run tells the block thread
 * which blocks overlap a run.
 */
#include "GeneratorPreviewBench.h"
#include "BenchSettings.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include <atomic>

#include "core/PluginProcessor.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderExecutor.h"
#include "sound/SynthAudioSource.h"
#include "tools/MidiTools.h"

namespace generatorpreviewbench
{
namespace
{
// Four bars: a chord per bar held for the bar, a sixteenth-note line above it and the two
// closing pitch bends a render ends with.
juce::MidiFile renderLikeFile()
{
    // One four-note chord per bar, in MIDI note numbers. A bar is 384 ticks, four quarters at the
    // file's 96 ticks per quarter. Each chord ends at tick 380, so it is released before the next
    // bar starts.
    const int chords[4][4] = { { 36, 48, 52, 55 }, { 45, 57, 60, 64 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } };
    juce::MidiMessageSequence track;

    for (int bar = 0; bar < 4; ++bar)
    {
        for (int note : chords[bar])
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), bar * 384.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note), bar * 384.0 + 380.0);
        }

        for (int step = 0; step < 16; ++step)
        {
            // The line cycles through the bar's chord tones two octaves up. Steps are 24 ticks, a
            // sixteenth at 96 per quarter, and each note lasts 20 ticks. For example, bar 1, step
            // 5 is 57 + 24 = 81, on at 384 + 120 = 504 and off at 524.
            const int note = chords[bar][step % 4] + 24;
            track.addEvent (juce::MidiMessage::noteOn (2, note, (juce::uint8) 100), bar * 384.0 + step * 24.0);
            track.addEvent (juce::MidiMessage::noteOff (2, note), bar * 384.0 + step * 24.0 + 20.0);
        }
    }

    // The wheel is moved just off its centre, then set back to 8192 at tick 1535, one tick before
    // the four bars' 1536 ticks are over.
    track.addEvent (juce::MidiMessage::pitchWheel (1, 8194), 1534.0);
    track.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 1535.0);
    // Each bar's chord events were added before its line, so the sequence is put in time order
    // before it is paired.
    track.sort();
    track = MidiTools::withMatchedPairs (std::move (track));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

// renderingSeconds bounds how long runs keep being started; maxRecordedBlocks caps the blocks the
// thread keeps.
constexpr double renderingSeconds = 3.0;
constexpr int maxRecordedBlocks = 200000;
constexpr int presetCount = 60;

// Sixteen bars of four-note chords: one render lasts longer than a block.
juce::String sixteenBars()
{
    // Each note-on is written as "N<pitch>,<velocity>:<tick>" and each note-off as
    // "n<pitch>:<tick>". The chord moves up by bar % 5 semitones, so bar 6 holds 49, 53, 56 and 60
    // from tick 2304 to 2688.
    juce::String data = "bpm:120;mt:4;mb:4;tpq:96;data:";

    for (int bar = 0; bar < 16; ++bar)
    {
        for (int note : { 48, 52, 55, 59 })
            data << "N" << note + bar % 5 << ",100:" << bar * 384 << "|";

        for (int note : { 48, 52, 55, 59 })
            data << "n" << note + bar % 5 << ":" << (bar + 1) * 384 << "|";
    }

    data << ";";
    return data + "^" + data;
}

// The previews' blocks while the render threads run preset after preset: the blocks that
// overlap a run, back to back. Runs are started again until renderingSeconds are over.
void runWhilePresetsRender (const ReportTable& table, ArdentixAudioProcessor& processor, const BlockTimer::Figures& floor)
{
    auto& model = processor.pluginModel;
    auto& generator = *model.generatorModel;

    if (! generator.chordProgressionModel.loadChordProgressionFromDataString (sixteenBars(), false))
    {
        table.printNote ("   (the 16-bar progression did not load: no rows while presets render)");
        return;
    }

    // Replaces whatever patches the generator had with exactly presetCount chord presets, so every
    // run renders the same set.
    generator.patchModels.clear();

    for (int i = 0; i < presetCount; ++i)
    {
        auto* patch = generator.patchModels.add (new PatchModel (&model.getRenderModel(), &generator));
        patch->setName ("Chords " + juce::String (i + 1));
        patch->setModelFromScript ("simple: " + BuiltInPages::chords());
    }

    auto& executor = *generator.renderExecutor;
    executor.setNumThreads (RenderExecutor::defaultNumThreads());

    ProcessorDriver driver (processor, {});
    std::atomic<int> rendering { 0 };
    BlockThread thread ([&] (int block) { driver.processBlock (block); }, bench::warmUpBlocks, maxRecordedBlocks);
    // The counter is odd only while a run is going, because it is raised once before startRun and
    // once after the run ends.
    thread.recordOnlyDuring (rendering);
    thread.setAfterBlock ([&] (int, bool recorded) { driver.countOutput (recorded); });
    thread.start();

    // Runs start only after the warm-up blocks are done, so the rows do not mix warm-up with
    // rendering.
    while (! thread.hasWarmedUp() && thread.isRunning())
        BlockThread::serveMessages (5);

    int runs = 0;
    const double end = BlockTimer::wallSeconds() + renderingSeconds;

    while (BlockTimer::wallSeconds() < end && thread.isRunning())
    {
        // Clearing the flag makes each run render every preset again. After the loop, the flags
        // set again show how many the last run rendered.
        for (auto* patch : generator.patchModels)
            patch->isDataGenerated = false;

        ++rendering;
        executor.startRun (true, {}, false);

        // The message loop is served while the workers run, so whatever they post to the message
        // thread is delivered during the run.
        while (executor.isRunning())
            BlockThread::serveMessages (1);

        ++rendering;
        ++runs;
    }

    thread.stop();
    // finish is called after stop and gives the recorded blocks, all of them from blocks that
    // overlapped a run.
    const auto blocks = thread.finish();
    int rendered = 0;

    for (auto* patch : generator.patchModels)
        rendered += patch->isDataGenerated ? 1 : 0;

    table.printRow ("   the same while presets render on the workers", blocks, driver.midiOutPerBlock());
    table.printRatio ("   ratio to pass-through floor", blocks, floor);
    table.printWallRow ("   the same blocks, wall clock (with lock waits)", blocks);
    table.printNote ("   %d runs of %d presets over 16 bars (%d rendered in the last) on %d render threads; worst block\n"
                     "   %.2f ms against a block's %.2f ms (wall clock); blocks run back to back, not paced to real time",
                     runs, presetCount, rendered, RenderExecutor::defaultNumThreads(), blocks.wall.worst * 1.0e3,
                     bench::blockSeconds * 1.0e3);
}
}

void run (const ReportTable& table, const BlockTimer::Figures& floor)
{
    // Flavour "2" is the generator, as the header describes.
    ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "2" });
    auto& generator = *processor.pluginModel.generatorModel;
    processor.pluginModel.synthAudioSource->setSoundNumber (2);

    const auto file = renderLikeFile();
    generator.setMidiFileForDawPlay (file, -1, "", 1.0f);
    generator.generatorMidiPlayer->setMidiFile (file, -1);
    generator.generatorMidiPlayer->play (nullptr);

    // A fresh driver measures these blocks. The allocation total below is the per-block figure
    // times the number of blocks.
    const auto result = ProcessorDriver (processor, {}).run (bench::measuredBlocks);
    table.printRow ("5. generator: both previews, sine voice", result.figures, result.midiOutPerBlock);
    table.printRatio ("   ratio to pass-through floor", result.figures, floor);
    table.printNote ("   heap allocations in the %d measured blocks: %.0f", result.figures.blocks,
                     result.figures.allocationsPerBlock * result.figures.blocks);

    // Runs on the same processor, with both previews still playing.
    runWhilePresetsRender (table, processor, floor);
}
}
