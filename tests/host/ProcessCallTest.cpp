// The host's own process call: the plug-in gets what JUCE's hosting would give it, and
// nothing the host hands over grows inside a call.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "core/PluginProcessor.h"
#include "host/HostState.h"
#include "host/ProcessCall.h"
#include "sound/SynthAudioSource.h"
#include "support/AudioThreadStandIn.h"
#include "support/BusyPage.h"
#include "support/EveryPatternPlaying.h"
#include "support/HostRunner.h"
#include "support/SamplePlayHead.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Every block is played at this rate and size, and the play head starts at 120 beats per minute,
// which the quarter arithmetic below relies on.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double blockQuarters = blockSize * 120.0 / (sampleRate * 60.0);

// One instance of a built bundle, loaded as a host loads it and given a state.
struct LoadedBundle
{
    // Loads the first plug-in type found in the bundle. It applies the state only when one is
    // given, attaches the play head before prepareToPlay, then sizes the audio and MIDI buffers
    // once, before any block.
    LoadedBundle (const juce::String& flavour, const juce::MemoryBlock& state)
        : playHead (sampleRate, 120.0)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, hosttest::bundle (flavour).getFullPathName());

        // With no type or no instance, `plugin` stays null, and each test stops on its ASSERT_NE.
        if (types.isEmpty())
            return;

        juce::String error;
        plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

        if (plugin == nullptr)
            return;

        // An empty block leaves the plug-in at its defaults, as the flavour test asks with `{}`.
        if (state.getSize() > 0)
            plugin->setStateInformation (state.getData(), (int) state.getSize());

        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (sampleRate, blockSize);
        // At least two channels, because `record` reads channels 0 and 1 of every block.
        audio.setSize (juce::jmax (2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        // Room is reserved here for this block size and rate, before the first block.
        midi.ensureSize (ProcessCall::midiBufferRoom (blockSize, sampleRate));
    }

    // Only an instance that was created is released.
    ~LoadedBundle()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    // The events of `input` (timed in quarters) that fall into the next block.
    void fillBlock (const juce::MidiMessageSequence& input)
    {
        midi.clear();
        // The block's start in quarters: two quarters per second at 120 bpm, so sample 44100 gives
        // 2.0.
        const double start = playHead.sample * 2.0 / sampleRate;

        // `next` carries over between blocks, so each event goes into exactly one block. The input
        // must be sorted by time.
        for (; next < input.getNumEvents(); ++next)
        {
            const auto& m = input.getEventPointer (next)->message;
            // The first event at or past the block's end is left for a later block.
            if (m.getTimeStamp() >= start + blockQuarters)
                break;

            // The offset is the event's fraction of the block times its size, clamped to 0..511.
            // For example, 0.01161 quarters after the start gives (0.01161 / 0.02322) × 512 = 256.
            midi.addEvent (m, juce::jlimit (0, blockSize - 1, (int) ((m.getTimeStamp() - start) / blockQuarters * blockSize)));
        }
    }

    testenv::SamplePlayHead playHead;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    // Index of the first input event not yet put into a block.
    int next = 0;
};

// Builds a processor playing every pattern plus a busy page of `patterns`, and returns its saved
// state.
juce::MemoryBlock busyPageState (int patterns)
{
    ArdentixAudioProcessor processor (BuildConfig { BuildConfig::current().productIdentity, "0" });
    processor.pluginModel.synthAudioSource->setSoundNumber (2);
    testenv::playEveryPattern (processor.pluginModel);
    testenv::playBusyPage (processor.pluginModel, patterns);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // As a host keeps it: the plug-in's block inside JUCE's VST3 container.
    return hostStateFromPluginXml (*juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()));
}

// Allocations are summed over all counted calls. mostEvents is the largest event count a call left
// in its buffer.
struct BlockCounts
{
    std::size_t allocations = 0;
    int mostEvents = 0;
};

// Plays the input through the bundle, each call counted on the audio thread.
template <typename Call>
BlockCounts play (LoadedBundle& bundle, const juce::MidiMessageSequence& input, int numBlocks, Call&& call)
{
    BlockCounts counts;
    testenv::AudioThreadStandIn audioThread;
    audioThread.run ([&]
    {
        // The play head moves a full block after each call, so fillBlock's start advances by
        // blockQuarters.
        for (int b = 0; b < numBlocks; ++b, bundle.playHead.sample += blockSize)
        {
            bundle.fillBlock (input);
            // Only the call itself is counted, not fillBlock's filling of the buffer.
            allocations::startCounting();
            call (bundle.audio, bundle.midi);
            counts.allocations += allocations::stopCounting();
            // The count is read after the call, so it covers the plug-in's output as well as its
            // input.
            counts.mostEvents = juce::jmax (counts.mostEvents, bundle.midi.getNumEvents());
        }
    });
    return counts;
}
}

// Blocks of hundreds of events: the host's own call keeps both sides free of heap calls,
// where JUCE's call grows its list of the plug-in's output inside the plug-in's process.
TEST (ProcessCall, BlocksOfHundredsOfEventsMakeNoHeapCallOnTheHostsSide)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    for (const auto& busy : testenv::busyPages)
    {
        SCOPED_TRACE (busy.name);
        const auto state = busyPageState (busy.patterns);
        const auto input = testenv::triadThenChord (busy.secondChord);
        // Enough blocks to pass the input's last event, plus 50 more.
        const int numBlocks = (int) (input.getEndTime() / blockQuarters) + 50;

        // Two separate instances with the same state, so each call is measured on an instance that
        // only it has played.
        LoadedBundle ours ("0", state), juces ("0", state);
        ASSERT_NE (ours.plugin, nullptr);
        ASSERT_NE (juces.plugin, nullptr);
        ProcessCall call (*ours.plugin, blockSize);

        const auto own = play (ours, input, numBlocks, [&] (auto& audio, auto& midi) { call.process (audio, midi); });
        const auto juce = play (juces, input, numBlocks, [&] (auto& audio, auto& midi) { juces.plugin->processBlock (audio, midi); });

        EXPECT_GT (own.mostEvents, 300) << "blocks of hundreds of events";
        EXPECT_EQ (own.mostEvents, juce.mostEvents);
        EXPECT_EQ (own.allocations, 0u) << "heap calls in " << numBlocks << " calls";
        // If JUCE's call made no heap calls, these blocks would not show that the host's call
        // avoids them.
        EXPECT_GT (juce.allocations, 0u) << "JUCE's own call grows its list here, so the blocks test the host's";
    }
}

namespace
{
// Chords with controllers, pitch bends, channel pressure, a program change and a system
// exclusive message between them, on two channels.
juce::MidiMessageSequence chordsAndControllers()
{
    juce::MidiMessageSequence input;
    // Three data bytes for the system exclusive message.
    const juce::uint8 sysex[] = { 0x7d, 0x01, 0x02 };

    for (int bar = 0; bar < 4; ++bar)
    {
        // Each bar is four quarters. Chords alternate between channels 1 and 2, rise a semitone
        // per bar, and are released at 3.5 quarters into the bar.
        const double at = bar * 4.0;
        for (int note : { 60, 64, 67 })
        {
            input.addEvent (juce::MidiMessage::noteOn (1 + bar % 2, note + bar, (juce::uint8) 90), at);
            input.addEvent (juce::MidiMessage::noteOff (1 + bar % 2, note + bar), at + 3.5);
        }

        input.addEvent (juce::MidiMessage::controllerEvent (1, 64, bar % 2 == 0 ? 127 : 0), at + 0.25);
        input.addEvent (juce::MidiMessage::controllerEvent (2, 1, 20 * bar), at + 0.5);
        input.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 1000 * bar), at + 1.0);
        input.addEvent (juce::MidiMessage::channelPressureChange (1, 30 + bar), at + 1.5);
        input.addEvent (juce::MidiMessage::programChange (1, bar), at + 2.0);
        input.addEvent (juce::MidiMessage::createSysExMessage (sysex, 3), at + 2.5);
    }

    // Events are added out of time order, and fillBlock needs them sorted.
    input.sort();
    return input;
}

struct Played
{
    std::vector<juce::MidiMessage> events;
    std::vector<float> samples;
};

template <typename Call>
Played record (LoadedBundle& bundle, const juce::MidiMessageSequence& input, int numBlocks, Call&& call)
{
    Played played;

    // Unlike `play`, this runs on the calling thread and counts no allocations.
    for (int b = 0; b < numBlocks; ++b, bundle.playHead.sample += blockSize)
    {
        bundle.fillBlock (input);
        call (bundle.audio, bundle.midi);

        for (const auto metadata : bundle.midi)
        {
            auto message = metadata.getMessage();
            // The timestamp becomes absolute: block start plus offset. The fourth block (sample
            // 1536) at offset 10 gives 1546.
            message.setTimeStamp ((double) (bundle.playHead.sample + metadata.samplePosition));
            played.events.push_back (message);
        }

        // Both channels of every block are kept, so any difference in the audio shows up.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                played.samples.push_back (bundle.audio.getSample (ch, i));
    }

    return played;
}

// Messages match only on an identical timestamp and identical raw bytes, system exclusive data
// included.
bool same (const juce::MidiMessage& a, const juce::MidiMessage& b)
{
    return a.getTimeStamp() == b.getTimeStamp() && a.getRawDataSize() == b.getRawDataSize()
           && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
}
}

// Every flavour hears through the host's own call what it hears through JUCE's: the same
// MIDI out at the same samples and the same audio, controllers (sent as parameters)
// included.
TEST (ProcessCall, EveryFlavourPlaysAsThroughJucesCall)
{
    const auto input = chordsAndControllers();
    // Twenty blocks past the last event, so the final note-offs and tails are played.
    const int numBlocks = (int) (input.getEndTime() / blockQuarters) + 20;

    for (const char* flavour : { "0", "1", "2", "3" })
    {
        SCOPED_TRACE (juce::String ("flavour ") + flavour);
        LoadedBundle ours (flavour, {}), juces (flavour, {});
        ASSERT_NE (ours.plugin, nullptr);
        ASSERT_NE (juces.plugin, nullptr);
        ProcessCall call (*ours.plugin, blockSize);

        const auto own = record (ours, input, numBlocks, [&] (auto& audio, auto& midi) { call.process (audio, midi); });
        const auto juce = record (juces, input, numBlocks, [&] (auto& audio, auto& midi) { juces.plugin->processBlock (audio, midi); });

        // If both calls produced nothing, they would match trivially.
        EXPECT_FALSE (own.events.empty() && own.samples == std::vector<float> (own.samples.size(), 0.0f)) << "the flavour played something";
        // ASSERT, so the loop below never indexes past the shorter list.
        ASSERT_EQ (own.events.size(), juce.events.size());
        for (size_t i = 0; i < own.events.size(); ++i)
            EXPECT_TRUE (same (own.events[i], juce.events[i])) << "event " << i << ": " << own.events[i].getDescription()
                                                                << " where JUCE's call gave " << juce.events[i].getDescription();
        // The audio is compared exactly, sample for sample.
        EXPECT_TRUE (own.samples == juce.samples) << "the audio differs";
    }
}
