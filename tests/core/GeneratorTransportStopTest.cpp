// The generator's host-synced preview through transport stops that fall anywhere in a bar,
// as a host that changes its transport between blocks gives them: full blocks, the
// position held where the transport stopped.
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"
#include "support/SamplePlayHead.h"

#include <array>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double samplesPerBar = rate * 2.0;   // 4/4 at 120 bpm

// A bar of sixteenths, each sounding until the next starts.
juce::MidiFile legatoSixteenths()
{
    juce::MidiMessageSequence track;
    const int notes[] = { 60, 62, 64, 65 };
    for (int i = 0; i < 16; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, notes[i % 4], (juce::uint8) 100), i * 24.0);
        track.addEvent (juce::MidiMessage::noteOff (1, notes[i % 4], (juce::uint8) 0), i * 24.0 + 24.0);
    }
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

// The counts of one roll and its stop, by (channel, note): note-ons and note-offs, and
// whether they alternated on, off, on, ...
struct NoteCounts
{
    std::array<int, 16 * 128> ons {}, offs {};
    bool alternated = true;

    void take (const juce::MidiMessage& m)
    {
        const auto key = (size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber());
        if (m.isNoteOn())
        {
            alternated = alternated && ons[key] == offs[key];
            ++ons[key];
        }
        else if (m.isNoteOff())
        {
            alternated = alternated && ons[key] == offs[key] + 1;
            ++offs[key];
        }
    }

    int totalOns() const { int n = 0; for (int c : ons) n += c; return n; }
};

class GeneratorTransportStop : public ::testing::TestWithParam<int> {};
}

TEST_P (GeneratorTransportStop, EveryNoteEndsOnceWhereverTheStopFalls)
{
    const int block = GetParam();
    ArdentixAudioProcessor processor { BuildConfig { "Tonalyx", "2" } };
    testenv::SamplePlayHead head (rate, 120.0, 0.0, false);
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    processor.pluginModel.generatorModel->setMidiFileForDawPlay (legatoSixteenths(), -1, "", 1.0f);

    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    auto runBlock = [&] (NoteCounts& counts)
    {
        midi.clear();
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (audio, midi);
        }
        for (const auto meta : midi)
            counts.take (meta.getMessage());
        if (head.playing)
            head.sample += block;
    };

    // Stops at the block boundaries of the second bar: every one with blocks of 1024 (a tick
    // is 250 samples, so they fall at every even sample of a tick), 37 spread over it else.
    std::vector<juce::int64> stops;
    const int spread = block == 1024 ? (int) (samplesPerBar / block) + 1 : 37;
    for (int j = 0; j < spread; ++j)
    {
        const auto at = (juce::int64) (samplesPerBar + j * samplesPerBar / spread);
        stops.push_back (at / block * block);
    }

    for (const auto stop : stops)
    {
        SCOPED_TRACE ("stop at sample " + juce::String (stop) + ", blocks of " + juce::String (block));
        NoteCounts counts;

        head.sample = 0;
        head.playing = true;
        while (head.sample < stop)
            runBlock (counts);

        // Stopped, the position stays where the transport stopped.
        head.playing = false;
        for (int b = 0; b < 8; ++b)
            runBlock (counts);

        EXPECT_GE (counts.totalOns(), 16);
        EXPECT_TRUE (counts.alternated) << "a note started twice or ended twice";
        EXPECT_EQ (counts.offs, counts.ons) << "a note was not ended once";
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, GeneratorTransportStop, ::testing::Values (64, 512, 1024));
