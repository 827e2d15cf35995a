/*
 * Builds Tonalyx processors in which every page fills all its pattern slots from a set of six
 * pattern strings, and supplies per-block MIDI input for the benchmarks. create() sets up the
 * pages once. Each add function takes a block number counted from zero and appends only that
 * block's events, so the driver must call it for consecutive blocks starting at zero for note-ons
 * and note-offs to pair up.
 */
#include "BenchProcessor.h"
#include "BenchBuildConfig.h"
#include "BenchSettings.h"

#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"

namespace benchprocessor
{
namespace
{
const int chord[] = { 60, 64, 67, 71 };

void fillPage (PluginModel& model, PageModel& page)
{
    const char* strings[] = { "0|1|2|3|0|1|2|3", "0|-|1|-|2|-", "0|0|1|1|2|2|3|3", "3|2|1|0",
                              "0|#|1|#|2|#", "0|-|-|1|-|-|2|-" };

    for (int slot = 0; slot < PageModel::numPatterns; ++slot)
    {
        auto* pattern = model.getPatternModelForId (page.patternIds[slot]);
        // The string choice shifts with the page index, so slot 0 of page 1 gets the second string
        // and neighbouring pages play different patterns.
        pattern->setFromPatternString (strings[(slot + page.index) % 6]);
        // Channels wrap around: slot 15 plays on channel 16 and slot 16 on channel 1 again.
        pattern->setChannel (slot % 16 + 1);
        pattern->setActive (1, true);
        // the first pattern leads; all others play along as its children
        pattern->setInputSource (slot == 0 ? 0 : -1);
    }
}
}

std::unique_ptr<ArdentixAudioProcessor> create()
{
    return create (benchBuildConfig().buildFlavour);
}

std::unique_ptr<ArdentixAudioProcessor> create (const juce::String& flavour)
{
    auto processor = std::make_unique<ArdentixAudioProcessor> (BuildConfig { benchBuildConfig().productIdentity, flavour });
    auto& model = processor->pluginModel;
    model.synthAudioSource->setSoundNumber (0);

    for (auto* page : model.pages)
        fillPage (model, *page);

    return processor;
}

void addHeldChord (int block, juce::MidiBuffer& input)
{
    if (block == 0)
        for (int note : chord)
            input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
}

void addChordStruckAgain (int block, juce::MidiBuffer& input)
{
    // Only blocks 0, 86, 172 and so on carry events. Block 0 sends no note-off because nothing is
    // held yet.
    if (block % 86 != 0)
        return;

    // On and off at different sample positions: together they would cancel each other.
    for (int note : chord)
    {
        if (block > 0)
            input.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), 0);
        input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), bench::blockSize / 2);
    }
}

void addDemoProgression (int block, juce::MidiBuffer& input)
{
    static constexpr int progression[4][3] = { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };
    // At 120 bpm and 44100 Hz a bar lasts 2 seconds, which is 88200 samples.
    const auto samplesPerBar = (juce::int64) (4 * 60.0 / bench::bpm * bench::sampleRate);
    const auto start = (juce::int64) block * bench::blockSize;

    // The loop starts at the first bar boundary at or after the block's start (ceiling division)
    // and covers every boundary before the block's end. For example, block 172 starts at 88064, so
    // bar 1 at 88200 lands at position 136. Block 173 starts at 88576, and its next boundary,
    // 176400, lies beyond its end, so it gets no events.
    for (auto bar = (start + samplesPerBar - 1) / samplesPerBar; bar * samplesPerBar < start + bench::blockSize; ++bar)
    {
        const int position = (int) (bar * samplesPerBar - start);

        // The bar's chord ends just before the next one is struck, as in the demo's file.
        if (bar > 0)
            for (int note : progression[(bar - 1) % 4])
                input.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), position);

        for (int note : progression[bar % 4])
            input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
    }
}

void addHeldChordAndPageSwitch (int block, juce::MidiBuffer& input)
{
    addHeldChord (block, input);

    if (block == 0)
        return;

    // On and off at different sample positions: together they would cancel each other.
    const int page = block % 12;
    input.addEvent (juce::MidiMessage::noteOn (1, page, (juce::uint8) 100), 0);
    input.addEvent (juce::MidiMessage::noteOff (1, page, (juce::uint8) 0), bench::blockSize / 2);
}
}
