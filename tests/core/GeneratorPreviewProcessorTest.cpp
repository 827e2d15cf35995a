// The generator's previews heard through a flavour-"2" processor.
#include <gtest/gtest.h>

#include "core/ClockTickManager.h"
#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"
#include "sound/SynthAudioSource.h"
#include "support/ManualPlayHead.h"

#include <cmath>

namespace
{
// Builds a one-track file at 96 ticks per quarter with four channel-2 notes (60, 64, 68, 72) at
// ticks 0, 96, 192 and 288. Each lasts 90 ticks, leaving a 6-tick gap before the next.
// updateMatchedPairs links each note-on to its note-off.
juce::MidiFile notesFile()
{
    juce::MidiMessageSequence track;
    for (int i = 0; i < 4; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (2, 60 + i * 4, (juce::uint8) 100), i * 96.0);
        track.addEvent (juce::MidiMessage::noteOff (2, 60 + i * 4, (juce::uint8) 0), i * 96.0 + 90.0);
    }
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

// Root mean square over every sample of every channel; a silent buffer gives 0.
double rms (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    return std::sqrt (sum / (audio.getNumChannels() * audio.getNumSamples()));
}

class GeneratorPreviewProcessor : public ::testing::Test
{
protected:
    // Rate and block size are set before prepareToPlay, and the synth's sound number is chosen
    // before any test block runs.
    void SetUp() override
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (44100.0, block);
        processor.prepareToPlay (44100.0, block);
        synth.setSoundNumber (2);
    }

    void TearDown() override
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

    // Runs one block as the host does; returns its audio level.
    double runBlock (juce::MidiBuffer input = {})
    {
        // Swaps the given input into the buffer processBlock reads and rewrites. After the call,
        // `midi` holds the block's output MIDI, which the tests inspect.
        midi.swapWith (input);
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (audio, midi);
        }
        // Advances only while playing, at 120 bpm: 512 samples at 44100 Hz move ppq by 512 × 120 /
        // 2646000 ≈ 0.0232 quarters.
        if (playHead.playing)
            playHead.ppq += block * 120.0 / (44100.0 * 60.0);
        return rms (audio);
    }

    // The loudest block of n.
    double loudest (int n)
    {
        // Starts at 0, so n = 0 gives silence.
        double level = 0.0;
        for (int b = 0; b < n; ++b)
            level = std::max (level, runBlock());
        return level;
    }

    static constexpr int block = 512;
    ArdentixAudioProcessor processor { BuildConfig { "Tonalyx", "2" } };
    GeneratorModel& generator = *processor.pluginModel.generatorModel;
    SynthAudioSource& synth = *processor.pluginModel.synthAudioSource;
    // Starts stopped. The host-synced tests set playing themselves; the tile tests leave it
    // stopped.
    testenv::ManualPlayHead playHead { false };
    juce::AudioBuffer<float> audio { 2, block };
    juce::MidiBuffer midi;
};
}

TEST_F (GeneratorPreviewProcessor, ActivePresetSoundsWhileTheHostPlaysAndFallsSilentWhenCleanedUp)
{
    // The patch takes the test file as its MIDI, so making it active gives the generator notes to
    // play.
    PatchModel patch (&processor.pluginModel.getRenderModel(), &generator);
    patch.name = "Preview";
    patch.midiFile = notesFile();

    playHead.playing = true;
    EXPECT_LT (loudest (20), 1.0e-6);               // nothing to play yet

    generator.setActivePatchModel (&patch, true);
    EXPECT_GT (loudest (100), 0.01);                 // about 1.2 s: every note of the loop

    generator.cleanUpPlayback();
    // About 1.04 s (90 × 512 samples) is run and discarded so that note endings and release tails
    // have passed before the last ten blocks are measured.
    loudest (90);                                    // the notes end, the release fades
    EXPECT_LT (loudest (10), 1.0e-4);
}

TEST_F (GeneratorPreviewProcessor, HostStopEndsTheHostSyncedPreview)
{
    // Hands the file to the generator for host-synced playback; nothing sounds until playing is
    // set.
    generator.setMidiFileForDawPlay (notesFile(), -1, "", 1.0f);
    playHead.playing = true;
    EXPECT_GT (loudest (50), 0.01);

    playHead.playing = false;
    loudest (90);
    EXPECT_LT (loudest (10), 1.0e-4);
}

TEST_F (GeneratorPreviewProcessor, TilePreviewReachesTheSynthesiserInTheBlockThatStartsItAndStops)
{
    auto& tile = *generator.generatorMidiPlayer;
    tile.setMidiFile (notesFile(), -1);
    tile.play (nullptr);

    // The host is stopped: the tile preview runs on the generator's own tempo. Its first
    // note goes out at the block's first sample and reaches the synthesiser in that block.
    runBlock();
    // Voice activity is checked right after the first block, so a note delivered one block late
    // fails here.
    bool voiceStarted = false;
    for (int i = 0; i < synth.synthesiser.getNumVoices(); ++i)
        voiceStarted = voiceStarted || synth.synthesiser.getVoice (i)->isVoiceActive();
    EXPECT_TRUE (voiceStarted);
    ASSERT_FALSE (midi.isEmpty());
    // The file's notes are on channel 2, yet the first output event is expected on channel 1 at
    // sample 0.
    const auto event = *midi.begin();
    EXPECT_EQ (event.samplePosition, 0);
    EXPECT_TRUE (event.getMessage().isNoteOn());
    EXPECT_EQ (event.getMessage().getChannel(), 1);
    EXPECT_EQ (tile.playState.load(), 1);

    EXPECT_GT (loudest (100), 0.01);
    EXPECT_GT (tile.position.load(), 0);

    tile.stop();
    loudest (90);
    EXPECT_LT (loudest (10), 1.0e-4);
    EXPECT_EQ (tile.playState.load(), 2);
}

TEST_F (GeneratorPreviewProcessor, TilePreviewTicksOnTheGeneratorTempo)
{
    // One note per quarter: at 60 bpm a quarter is 44100 samples.
    generator.bpm = 60.0;
    // At 60 bpm a quarter is one second, 44100 samples, so the second note (tick 96) is expected
    // at sample 44100, within 1 sample for rounding.
    auto& tile = *generator.generatorMidiPlayer;
    tile.setMidiFile (notesFile(), -1);
    tile.play (nullptr);

    juce::Array<int> noteOnSamples;
    // 200 blocks are 102400 samples, enough to reach the second note.
    for (int b = 0; b < 200; ++b)
    {
        runBlock();
        for (const auto m : midi)
            if (m.getMessage().isNoteOn())
                noteOnSamples.add (b * block + m.samplePosition);
    }

    ASSERT_GE (noteOnSamples.size(), 2);
    EXPECT_EQ (noteOnSamples[0], 0);
    EXPECT_NEAR (noteOnSamples[1], 44100, 1);
}

TEST_F (GeneratorPreviewProcessor, AllNotesOffInTheInputStopsTheTilePreview)
{
    auto& tile = *generator.generatorMidiPlayer;
    tile.setMidiFile (notesFile(), -1);
    tile.play (nullptr);
    EXPECT_GT (loudest (20), 0.01);

    juce::MidiBuffer input;
    // The all-notes-off arrives at sample 100 of the block. It must stop the tile and also appear
    // in the output at that same position.
    input.addEvent (juce::MidiMessage::allNotesOff (1), 100);
    runBlock (input);

    EXPECT_EQ (tile.playState.load(), 2);
    bool passedThrough = false;
    for (const auto m : midi)
        passedThrough = passedThrough || (m.getMessage().isAllNotesOff() && m.samplePosition == 100);
    EXPECT_TRUE (passedThrough);

    loudest (90);
    EXPECT_LT (loudest (10), 1.0e-4);
}
