#include "GeneratorPreviewBench.h"
#include "BenchSettings.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"
#include "sound/SynthAudioSource.h"

namespace generatorpreviewbench
{
namespace
{
// Four bars: a chord per bar held for the bar, a sixteenth-note line above it and the two
// closing pitch bends a render ends with.
juce::MidiFile renderLikeFile()
{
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
            const int note = chords[bar][step % 4] + 24;
            track.addEvent (juce::MidiMessage::noteOn (2, note, (juce::uint8) 100), bar * 384.0 + step * 24.0);
            track.addEvent (juce::MidiMessage::noteOff (2, note), bar * 384.0 + step * 24.0 + 20.0);
        }
    }

    track.addEvent (juce::MidiMessage::pitchWheel (1, 8194), 1534.0);
    track.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 1535.0);
    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}
}

void run (const ReportTable& table, const BlockTimer::Figures& floor)
{
    ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "2" });
    auto& generator = *processor.pluginModel.generatorModel;
    processor.pluginModel.synthAudioSource->setSoundNumber (2);

    const auto file = renderLikeFile();
    generator.setMidiFileForDawPlay (file, -1, "", 1.0f);
    generator.generatorMidiPlayer->setMidiFile (file, -1);
    generator.generatorMidiPlayer->play (nullptr);

    const auto result = ProcessorDriver (processor, {}).run (bench::measuredBlocks);
    table.printRow ("5. generator: both previews, sine voice", result.figures, result.midiOutPerBlock);
    table.printRatio ("   ratio to pass-through floor", result.figures, floor);
    table.printNote ("   heap allocations in the %d measured blocks: %.0f", result.figures.blocks,
                     result.figures.allocationsPerBlock * result.figures.blocks);
}
}
