// Where the generator's host-synced preview puts its notes: on ticks that follow from the
// host's transport alone, whether the file was there before the transport started or
// reached the audio thread from the message thread while it ran.
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "support/RisingSixteenths.h"
#include "support/SamplePlayHead.h"

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr double bpm = 120.0;
constexpr int sixteenth = 24;

struct Event
{
    juce::int64 sample;
    std::vector<juce::uint8> bytes;

    bool operator== (const Event& other) const { return sample == other.sample && bytes == other.bytes; }
    bool isNoteOn() const { return (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0; }
};

using Events = std::vector<Event>;

// What the message thread does to the generator (before the start, or at a block).
using Delivery = std::function<void (GeneratorModel&, PatchModel&)>;

struct Setup
{
    double rate;
    int block;

    double samplesPerTick() const { return rate * 60.0 / bpm / 96.0; }
    juce::int64 tickOf (juce::int64 sample) const { return std::llround ((double) sample / samplesPerTick()); }

    int numBlocks() const { return (int) std::ceil (8.0 * rate * 60.0 / bpm / block); }   // two bars
    juce::int64 samplesPlayed() const { return (juce::int64) numBlocks() * block; }

    // The block in which the transport's tick `tick` begins; at least 1, so that a delivery
    // before it comes after the transport's first tick.
    int blockAt (int tick) const
    {
        return std::max (1, (int) (tick * samplesPerTick() / block));
    }
};

// Plays two bars through a fresh flavour-"2" instance on an audio thread of its own. The
// test's thread is the message thread: `beforeStart` runs before the first block; `during`
// runs while the audio thread waits before block `atBlock`, the latch that makes the moment
// the file reaches the audio thread the same in every run.
Events play (const Setup& setup, const Delivery& beforeStart, int atBlock = -1, const Delivery& during = {})
{
    ArdentixAudioProcessor processor { BuildConfig { "Tonalyx", "2" } };
    auto& generator = *processor.pluginModel.generatorModel;
    PatchModel patch (&processor.pluginModel.getRenderModel(), &generator);
    patch.name = "Sixteenths";
    patch.midiFile = testenv::risingSixteenths();

    // A host whose position follows from the samples it has played.
    testenv::SamplePlayHead playHead (setup.rate, bpm);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (setup.rate, setup.block);
    processor.prepareToPlay (setup.rate, setup.block);

    if (beforeStart)
        beforeStart (generator, patch);

    const auto numBlocks = setup.numBlocks();
    juce::WaitableEvent reached, delivered;
    Events events;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, setup.block);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b == atBlock)
            {
                reached.signal();
                delivered.wait();
            }

            midi.clear();
            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            for (const auto metadata : midi)
                events.push_back ({ playHead.sample + metadata.samplePosition,
                                    std::vector<juce::uint8> (metadata.data, metadata.data + metadata.numBytes) });

            playHead.sample += setup.block;
        }
    });

    if (atBlock >= 0 && during)
    {
        reached.wait();
        during (generator, patch);
        delivered.signal();
    }

    audio.join();
    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return events;
}

void makeActive (GeneratorModel& generator, PatchModel& patch)
{
    generator.setActivePatchModel (&patch, true);
}

std::vector<juce::int64> noteOnTicks (const Setup& setup, const Events& events)
{
    std::vector<juce::int64> ticks;
    for (const auto& e : events)
        if (e.isNoteOn())
            ticks.push_back (setup.tickOf (e.sample));
    return ticks;
}

// The events of a run without the delivery that a file arriving at sample `from` plays:
// those from `from` on, except the note-offs of notes that started before it.
Events fromArrival (const Events& all, juce::int64 from)
{
    Events result;
    std::vector<int> soundingBefore;

    for (const auto& e : all)
    {
        const int note = e.bytes[1];

        if (e.sample < from)
        {
            if (e.isNoteOn())
                soundingBefore.push_back (note);
            else if (auto it = std::find (soundingBefore.begin(), soundingBefore.end(), note); it != soundingBefore.end())
                soundingBefore.erase (it);
        }
        else if (auto it = std::find (soundingBefore.begin(), soundingBefore.end(), note); ! e.isNoteOn() && it != soundingBefore.end())
        {
            soundingBefore.erase (it);
        }
        else
        {
            result.push_back (e);
        }
    }

    return result;
}

const Setup setups[] = {
    { 44100.0, 64 }, { 44100.0, 512 }, { 44100.0, 1024 },
    { 48000.0, 64 }, { 48000.0, 512 }, { 48000.0, 1024 },
    { 96000.0, 64 }, { 96000.0, 512 }, { 96000.0, 1024 },
};
}

// A preset active before the transport starts gives the same MIDI in repeated runs: its
// first note on the transport's first tick after the start, then a sixteenth every 24
// ticks, the same ticks at every sample rate and block size. When the file reaches the
// audio thread while the transport runs instead (before the transport's tick 1 where the
// blocks are short enough, inside the first note, just before the second), every note from
// then on is where it is when the preset was active before the start, to the sample.
TEST (GeneratorPreviewTiming, FileArrivingDuringPlaybackLandsOnTheTicksOfOneActiveBeforeTheStart)
{
    for (const auto& setup : setups)
    {
        const auto reference = play (setup, makeActive);
        {
            SCOPED_TRACE (juce::String (setup.rate) + " Hz, blocks of " + juce::String (setup.block) + ", active before the start");
            EXPECT_EQ (play (setup, makeActive), reference);

            std::vector<juce::int64> expectedTicks;
            for (int tick = 1; tick * setup.samplesPerTick() < (double) setup.samplesPlayed(); tick += sixteenth)
                expectedTicks.push_back (tick);
            ASSERT_GE (expectedTicks.size(), 32u);
            EXPECT_EQ (noteOnTicks (setup, reference), expectedTicks);
        }

        for (const int tick : { 1, 10, 25 })
        {
            const int atBlock = setup.blockAt (tick);
            const juce::int64 arrival = (juce::int64) atBlock * setup.block;
            SCOPED_TRACE (juce::String (setup.rate) + " Hz, blocks of " + juce::String (setup.block)
                          + ", arriving at sample " + juce::String (arrival));

            const auto arrived = play (setup, {}, atBlock, makeActive);
            const auto expected = fromArrival (reference, arrival);

            ASSERT_FALSE (expected.empty());
            EXPECT_EQ (arrived, expected);

            if ((double) arrival < setup.samplesPerTick())
            {
                const auto ticks = noteOnTicks (setup, arrived);
                ASSERT_FALSE (ticks.empty());
                EXPECT_EQ (ticks.front(), 1) << "the first note";
            }
        }
    }
}

// Showing the preset page again while the preset plays cleans the preview up and gives it the
// same file: nothing of it is heard, wherever in a note it happens.
TEST (GeneratorPreviewTiming, PresetPageShownAgainDuringPlaybackChangesNothing)
{
    for (const auto& setup : setups)
    {
        const auto reference = play (setup, makeActive);

        for (const int tick : { 1, 30, 200 })
        {
            const int atBlock = setup.blockAt (tick);
            SCOPED_TRACE (juce::String (setup.rate) + " Hz, blocks of " + juce::String (setup.block)
                          + ", shown again at sample " + juce::String ((juce::int64) atBlock * setup.block));

            const auto shownAgain = play (setup, makeActive, atBlock,
                                          [] (GeneratorModel& generator, PatchModel&)
                                          {
                                              generator.setCurrentPageIndex (2);
                                          });
            EXPECT_EQ (shownAgain, reference);
        }
    }
}
