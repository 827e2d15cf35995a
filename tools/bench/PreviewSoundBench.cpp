/*
 * Measures processBlock with the preview synthesiser playing the factory piano sound font, and
 * compares it with a bare FluidSynth rendering the very MIDI the plug-in sent out. run drives the
 * plug-in through ProcessorDriver and, after each block, appends that block's output to a
 * BlockMidiRecording. runFloor then replays the recording block by block into PlainFluidSynth on a
 * BlockThread of its own. playFactoryPiano must succeed first: it installs the font and waits on
 * the message thread until the preview really plays it. runHeapCalls counts the block thread's
 * heap calls per flavour, with FluidSynth's one-thread regions entered through the OpenMP runtime
 * and then bound in place.
 */
#include "PreviewSoundBench.h"
#include "BenchProcessor.h"
#include "BenchSettings.h"
#include "BlockMidiRecording.h"
#include "FactoryPiano.h"
#include "PlainFluidSynth.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include <fluidsynth.h>
#include <vector>

#include "core/PluginProcessor.h"
#include "generator/GeneratorMidiPlayer.h"
#include "generator/GeneratorModel.h"
#include "sound/OneThreadRegions.h"
#include "sound/SynthAudioSource.h"
#include "tools/Tools.h"

namespace previewsoundbench
{
namespace
{
// Fewer blocks than elsewhere: each costs about half a millisecond, twice over.
constexpr int measuredBlocks = bench::measuredBlocks / 2;
// Warm-up plus measured blocks, the number of blocks the driver runs with its default warm-up, so
// the recording has room for all of them.
constexpr int totalBlocks = bench::warmUpBlocks + measuredBlocks;
// The recording gets totalBlocks × 64 events of room in all; when the notes overflow it, run's
// last note says the recording was truncated.
constexpr int maxEventsPerBlock = 64;

// The font loads on the message thread; measuring starts only once it plays.
bool waitUntilFontPlays (SynthAudioSource& synth, const juce::File& font)
{
    // Gives the load up to 30 seconds of wall time; after that the caller prints a note and skips
    // its rows.
    const double deadline = BlockTimer::wallSeconds() + 30.0;

    while (BlockTimer::wallSeconds() < deadline)
    {
        // All three must hold: the sound mode is the number playFactoryPiano set, a FluidSynth
        // instance exists, and it has loaded this very file rather than the font it played before.
        if (synth.soundMode.load() == 3 && synth.soundfontSource.getCurrentSynth() != nullptr
            && synth.soundfontSource.getFontFile() == font)
            return true;

        // Serving messages here is what lets the load on the message thread finish; without it the
        // loop would only spin until the deadline.
        BlockThread::serveMessages (10);
    }

    return false;
}

// Sets the preview to the factory piano; false (with a note printed) when it cannot.
bool playFactoryPiano (const ReportTable& table, PluginModel& model, const char* row)
{
    auto& synth = *model.synthAudioSource;
    const SoundFontFolders folders { Tools::getBaseDirectory (model.productIdentity(), false), {} };
    const auto piano = factorypiano::install (folders.userSoundsFolder(), model.productIdentity());
    // install gives an empty File when the font cannot be installed, which this comparison
    // detects.
    if (piano == juce::File())
    {
        table.printNote ("%s skipped: the embedded factory content has no \"%s\" sound font", row, factorypiano::soundName);
        return false;
    }

    model.factoryContentWasInstalled();
    synth.soundName = factorypiano::soundName;
    // The same number that waitUntilFontPlays waits for in soundMode.
    synth.setSoundNumber (3);
    if (! waitUntilFontPlays (synth, piano))
    {
        table.printNote ("%s skipped: the preview did not switch to %s", row, piano.getFullPathName().toRawUTF8());
        return false;
    }

    return true;
}

// Four-note chords, one a bar, for the generator's tile preview.
juce::MidiFile chordsFile()
{
    juce::MidiMessageSequence track;

    for (int bar = 0; bar < 8; ++bar)
        for (int note : { 48, 55, 60, 64 })
        {
            // At 96 ticks per quarter a bar is 384 ticks, so each chord sounds for 300 ticks and
            // leaves 84 of silence; bar % 3 lifts a bar by 0, 1 or 2 semitones, so bar 4 plays 49,
            // 56, 61 and 64 + 1 = 65.
            track.addEvent (juce::MidiMessage::noteOn (1, note + bar % 3, (juce::uint8) 100), bar * 384.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note + bar % 3), bar * 384.0 + 300.0);
        }

    // Links each note-on with its note-off before the sequence goes into the file.
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

// FluidSynth alone plays the recorded blocks.
BlockTimer::Figures runFloor (const juce::File& font, const BlockMidiRecording& recording, int& voicesAtEnd)
{
    // Renders at the benchmark's sample rate into two scratch channels of one block each,
    // allocated here before any block runs.
    PlainFluidSynth fluid (font, bench::sampleRate);
    std::vector<float> left ((size_t) bench::blockSize), right ((size_t) bench::blockSize);

    BlockThread thread ([&] (int block)
    {
        const juce::ScopedNoDenormals noDenormals; // as processBlock renders the preview
        // Sends FluidSynth exactly the bytes the plug-in output in the same block number, so both
        // render the same notes at the same block boundaries.
        recording.forEachEvent (block, [&] (const juce::uint8* data, int numBytes) { fluid.send (data, numBytes); });
        fluid.render (left.data(), right.data(), bench::blockSize);
    }, bench::warmUpBlocks, measuredBlocks);

    const auto figures = thread.run();
    // Read after the thread has finished, to set beside the preview's own voice count.
    voicesAtEnd = fluid.getNumActiveVoices();
    return figures;
}
}

void run (const ReportTable& table)
{
    auto processor = benchprocessor::create();
    auto& model = processor->pluginModel;
    auto& synth = *model.synthAudioSource;

    if (! playFactoryPiano (table, model, "2."))
        return;

    // The file the preview actually loaded, so the floor plays the same font.
    const auto piano = synth.soundfontSource.getFontFile();

    BlockMidiRecording recording (totalBlocks, totalBlocks * maxEventsPerBlock);
    int previewVoices = 0;
    ProcessorDriver::Result result;
    {
        // Scoped so that the driver releases the processor before the floor runs; the voice count
        // is read inside, while the preview's synth still holds the last block's notes.
        ProcessorDriver driver (*processor, benchprocessor::addHeldChord);
        // The after function ignores its block number and recorded flag, so every block the driver
        // runs, warm-up included, lands in the recording.
        result = driver.run (measuredBlocks, [&] (int, bool) { recording.add (driver.output()); });
        previewVoices = fluid_synth_get_active_voice_count (synth.soundfontSource.getCurrentSynth());
    }

    int floorVoices = 0;
    const auto floor = runFloor (piano, recording, floorVoices);

    table.printRow ("2. as 1, preview sound font \"Grand Piano\" on", result.figures, result.midiOutPerBlock);
    table.printRow ("   floor: FluidSynth write_float, same notes", floor);
    table.printRatio ("   ratio to FluidSynth floor", result.figures, floor);
    table.printNote ("   voices sounding after the last block: preview %d, FluidSynth floor %d%s", previewVoices,
                     floorVoices, recording.wasTruncated() ? " (recording of the notes truncated)" : "");
}

void runHeapCalls (const ReportTable& table)
{
    constexpr int numBlocks = 1000;
    table.printNote ("   heap calls in %d blocks of the piano preview on a new thread, from its first block:", numBlocks);

    // The bindings asked for here that could not be made (said once on stderr by the preview).
    int binds = 0, unbound = 0;

    // Each flavour gets its own new instance; one whose piano cannot be set is skipped after
    // playFactoryPiano prints its note.
    for (const char* flavour : { "1", "2" })
    {
        auto processor = benchprocessor::create (flavour);
        auto& model = processor->pluginModel;
        const auto row = juce::String ("   flavour \"") + flavour + "\"";

        if (! playFactoryPiano (table, model, row.toRawUTF8()))
            continue;

        // The generator's tile preview plays; the page player's patterns play over the held chord.
        if (auto* generator = model.generatorModel.get())
        {
            generator->generatorMidiPlayer->setMidiFile (chordsFile(), -1);
            generator->generatorMidiPlayer->play (nullptr);
        }

        BlockTimer::Figures figures[2];

        for (int inPlace = 0; inPlace < 2; ++inPlace)
        {
            // The first pass enters regions through the runtime; the second binds them in place,
            // counting every attempt and each one that comes back unavailable.
            if (inPlace == 0)
                OneThreadRegions::useRuntimeEntry();
            else
            {
                ++binds;
                unbound += OneThreadRegions::bindInPlace() == OneThreadRegions::Binding::unavailable ? 1 : 0;
            }

            ProcessorDriver driver (*processor, benchprocessor::addHeldChord);
            // Warm-up of 0 makes the figures include the heap calls of the very first block; no
            // after function is given.
            figures[inPlace] = driver.run (numBlocks, {}, 0).figures;
        }

        table.printRow ((row + ", piano, regions through OpenMP").toRawUTF8(), figures[0]);
        table.printRow ((row + ", piano, regions in place").toRawUTF8(), figures[1]);
        table.printNote ("%s: regions through the OpenMP runtime %zu (%zu allocations, %zu frees); in place %zu (%zu, %zu)",
                         row.toRawUTF8(), figures[0].allocations + figures[0].frees, figures[0].allocations,
                         figures[0].frees, figures[1].allocations + figures[1].frees, figures[1].allocations,
                         figures[1].frees);
    }

    // One more binding attempt after the loop, counted too, supplies the state to describe even
    // when every flavour was skipped.
    const auto binding = OneThreadRegions::bindInPlace();
    ++binds;
    unbound += binding == OneThreadRegions::Binding::unavailable ? 1 : 0;
    table.printNote ("   (FluidSynth's regions: %s; bindings not made: %d of %d; no block is set aside for set-up)",
                     OneThreadRegions::describe (binding), unbound, binds);
}
}
