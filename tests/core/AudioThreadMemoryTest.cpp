// What the audio thread meets in a new instance: memory already resident, and no
// allocation when a new sound font starts.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SoundTestFixture.h"
#include "sound/SynthAudioSource.h"
#include "support/AudioThreadStandIn.h"
#include "support/EveryPatternPlaying.h"
#include "support/HostBuffers.h"
#include "support/ManualPlayHead.h"

#include <malloc.h>
#include <memory>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// A host's side of one instance: its buffers (written before, as a host's are) and its
// transport, playing from bar 1.
struct HostedInstance
{
    HostedInstance()
        : processor (std::make_unique<ArdentixAudioProcessor>()), audio (2, blockSize)
    {
        auto& model = processor->pluginModel;
        model.synthAudioSource->setSoundNumber (0);

        testenv::playEveryPattern (model);

        testenv::prepareHostBuffers (midi, audio);
        processor->setPlayHead (&playHead);
    }

    // The host's preparation, on the calling thread.
    void prepare()
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // Blocks as the host's audio thread runs them; a four-note chord is held from the first.
    void runBlocks (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b, ++blocksRun)
        {
            midi.clear();

            if (blocksRun == 0)
                for (int note : { 60, 64, 67, 71 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            {
                const juce::ScopedLock sl (processor->getCallbackLock());
                processor->processBlock (audio, midi);
            }

            playHead.ppq += blockSize * 120.0 / (sampleRate * 60.0);
        }
    }

    std::unique_ptr<ArdentixAudioProcessor> processor;
    testenv::ManualPlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blocksRun = 0;
};
}

// A new instance, prepared on the host's thread, neither takes a page fault nor allocates
// in its blocks on the audio thread: everything they write (the recorder's events, the
// MIDI buffers, the sequencers' storage) was made resident, and given its final size, by
// the preparation.
TEST (AudioThreadMemory, AFreshPreparedInstanceNeitherFaultsNorAllocatesInItsBlocks)
{
    // A sanitizer's runtime allocates and maps memory of its own beside every access.
    if (! allocations::isAvailable())
        GTEST_SKIP() << "not measured in a build with a sanitizer";

    testenv::AudioThreadStandIn audioThread;

    // The audio thread has played an instance before: its stack and the code are resident.
    {
        HostedInstance earlier;
        earlier.prepare();
        audioThread.run ([&] { earlier.runBlocks (400); });
    }

    // What was given back goes back to the system, as in a host loading its first
    // instance: nothing of the new one is resident by chance.
    malloc_trim (0);
    HostedInstance fresh;
    fresh.prepare();

    constexpr int numBlocks = 3000;
    long long faults = -1;
    std::size_t allocated = 0;
    audioThread.run ([&]
    {
        allocations::startCounting();
        const auto before = testenv::AudioThreadStandIn::threadPageFaults();
        fresh.runBlocks (numBlocks);
        faults = testenv::AudioThreadStandIn::threadPageFaults() - before;
        allocated = allocations::stopCounting();
    });

    const auto& recorder = *fresh.processor->pluginModel.midiFileRecorder;
    ASSERT_TRUE (recorder.isRecording.load());
    // Enough recorded to reach far into the recorder's storage.
    ASSERT_GT (recorder.events().getNumEvents(), 4 * 4096 / (int) sizeof (MidiFileRecorder::EventList::Event));
    EXPECT_EQ (faults, 0) << "page faults in " << numBlocks << " blocks";
    EXPECT_EQ (allocated, 0u) << "allocations in " << numBlocks << " blocks";
}

// A sound font's new synthesiser renders its first block on the thread that loaded it:
// the audio thread's first blocks with it allocate nothing.
TEST (AudioThreadMemory, ANewSoundFontsFirstBlocksAllocateNothing)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    soundtest::TempBaseFolders base;
    soundtest::writeSineFont (base.userSounds().getChildFile ("First.sf2"));
    soundtest::writeSineFont (base.userSounds().getChildFile ("Second.sf2"));
    SynthAudioSource synth (base.folders());
    synth.prepareToPlay (blockSize, sampleRate);
    synth.soundName = "First";
    synth.setUsingSoundFontSound();

    testenv::AudioThreadStandIn audioThread;
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto renderBlocks = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
            synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSize));
    };

    // The first font plays on the audio thread for a while.
    soundtest::queue (synth, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    audioThread.run ([&] { renderBlocks (50); });

    // A new font loads on this thread between two blocks, and a note is struck with it.
    const auto* first = synth.soundfontSource.getCurrentSynth();
    synth.soundName = "Second";
    synth.setUsingSoundFontSound();
    ASSERT_NE (synth.soundfontSource.getCurrentSynth(), nullptr);
    ASSERT_NE (synth.soundfontSource.getCurrentSynth(), first);
    soundtest::queue (synth, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100));

    std::size_t allocated = 0;
    float level = 0.0f;
    audioThread.run ([&]
    {
        allocations::startCounting();
        renderBlocks (20);
        allocated = allocations::stopCounting();
        level = buffer.getMagnitude (0, 0, blockSize);
    });

    EXPECT_GT (level, 0.0f) << "the new font sounds";
    EXPECT_EQ (allocated, 0u);
}
