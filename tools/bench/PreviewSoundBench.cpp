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
#include "sound/SynthAudioSource.h"
#include "tools/Tools.h"

namespace previewsoundbench
{
namespace
{
// Fewer blocks than elsewhere: each costs about half a millisecond, twice over.
constexpr int measuredBlocks = bench::measuredBlocks / 2;
constexpr int totalBlocks = bench::warmUpBlocks + measuredBlocks;
constexpr int maxEventsPerBlock = 64;

// The font loads on the message thread; measuring starts only once it plays.
bool waitUntilFontPlays (SynthAudioSource& synth, const juce::File& font)
{
    const double deadline = BlockTimer::wallSeconds() + 30.0;

    while (BlockTimer::wallSeconds() < deadline)
    {
        if (synth.soundMode.load() == 3 && synth.soundfontSource.getCurrentSynth() != nullptr
            && synth.soundfontSource.getFontFile() == font)
            return true;

        BlockThread::serveMessages (10);
    }

    return false;
}

// FluidSynth alone plays the recorded blocks.
BlockTimer::Figures runFloor (const juce::File& font, const BlockMidiRecording& recording, int& voicesAtEnd)
{
    PlainFluidSynth fluid (font, bench::sampleRate);
    std::vector<float> left ((size_t) bench::blockSize), right ((size_t) bench::blockSize);

    BlockThread thread ([&] (int block)
    {
        const juce::ScopedNoDenormals noDenormals; // as processBlock renders the preview
        recording.forEachEvent (block, [&] (const juce::uint8* data, int numBytes) { fluid.send (data, numBytes); });
        fluid.render (left.data(), right.data(), bench::blockSize);
    }, bench::warmUpBlocks, measuredBlocks);

    const auto figures = thread.run();
    voicesAtEnd = fluid.getNumActiveVoices();
    return figures;
}
}

void run (const ReportTable& table)
{
    auto processor = benchprocessor::create();
    auto& model = processor->pluginModel;
    auto& synth = *model.synthAudioSource;

    const SoundFontFolders folders { Tools::getBaseDirectory (model.productIdentity(), false), {} };
    const auto piano = factorypiano::install (folders.userSoundsFolder(), model.productIdentity());
    if (piano == juce::File())
    {
        table.printNote ("2. skipped: the embedded factory content has no \"%s\" sound font", factorypiano::soundName);
        return;
    }

    model.factoryContentWasInstalled();
    synth.soundName = factorypiano::soundName;
    synth.setSoundNumber (3);
    if (! waitUntilFontPlays (synth, piano))
    {
        table.printNote ("2. skipped: the preview did not switch to %s", piano.getFullPathName().toRawUTF8());
        return;
    }

    BlockMidiRecording recording (totalBlocks, totalBlocks * maxEventsPerBlock);
    int previewVoices = 0;
    ProcessorDriver::Result result;
    {
        ProcessorDriver driver (*processor, benchprocessor::addHeldChord);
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
}
