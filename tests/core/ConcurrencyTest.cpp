/*
 * Stress-tests the processor with processBlock running on a second thread while the test thread
 * makes 3000 random edits to pages, patterns and the current page, pumping the message loop every
 * 50 edits. The playhead's position moves on by 256 samples per block. The audio thread takes the
 * processor's callback lock around each block, as a host does; the edits take no lock. Once the
 * edits end, the audio thread runs 200 more blocks and is then stopped and joined. Only then are
 * the page count, the current page's range and the bound on the sequencer pool checked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/PluginProcessor.h"
#include "core/Sequencer.h"
#include "core/SequencerPool.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace
{
// A transport that plays on, one block per call.
class RunningPlayHead : public juce::AudioPlayHead
{
public:
    // Derives ppq from the sample count at a fixed 140 bpm. After 44100 samples, one second at the
    // test's rate, ppq is 140 / 60 ≈ 2.33.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (140.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (samples.load() * 140.0 / (60.0 * 44100.0));
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<juce::int64> samples { 0 };
    std::atomic<bool> playing { true };
};
}

// The message thread edits pages and patterns while the audio thread plays them, as a
// user does while the host runs. Nothing may crash, hang or leave the model inconsistent.
TEST (Concurrency, EditingPagesAndPatternsWhileBlocksAreProcessed)
{
    ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "0" });
    auto& model = processor.pluginModel;
    RunningPlayHead playHead;
    // The playhead lives on this stack frame, so it is detached only after the audio thread has
    // joined.
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random rng (7);

        // The block count b drives the MIDI. Every 40th block gets a five-note chord at random
        // offsets, and its note-offs come 25 blocks later. Every 97th block gets a low note that
        // is never released. Blocks 150, 450, … flip the transport between playing and stopped.
        while (! stop.load())
        {
            midi.clear();
            const int b = blocks.load();
            if (b % 40 == 0)
                for (int note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), rng.nextInt (256));
            if (b % 40 == 25)
                for (int note : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), rng.nextInt (256));
            if (b % 97 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, rng.nextInt (12), (juce::uint8) 100), 3);
            if (b % 300 == 150)
                playHead.playing = ! playHead.playing.load();

            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }
            playHead.samples += 256;
            ++blocks;
        }
    });

    const char* strings[] = { "0|1|2|3", "0|-|1|-|2|-", "0|#|1|#", "3|2|1|0|1|2", "0|0|1|1|2|2|3|3|4|4", "-|-|0|-" };
    juce::Random rng (11);

    for (int i = 0; i < 3000; ++i)
    {
        // The indices 0..11 assume twelve pages, which the final checks also require.
        auto* page = model.pages[rng.nextInt (12)];
        auto* pattern = model.getPatternModelForId (page->patternIds[rng.nextInt (PageModel::numPatterns)]);

        switch (rng.nextInt (8))
        {
            case 0: pattern->setFromPatternString (strings[rng.nextInt (6)]); break;
            case 1: pattern->setActive (rng.nextInt (2), true); break;
            case 2: pattern->setChannel (1 + rng.nextInt (16)); break;
            case 3: page->setPatternTriggerType (rng.nextInt (3)); break;
            case 4: page->setSwing (0.5 + rng.nextFloat() * 0.25); break;
            case 5: model.setCurrentPageNumber (rng.nextInt (12), rng.nextBool()); break;
            case 6: page->setArpType (rng.nextInt (4)); break;
            default: model.removeAllInputNotesFromRunningSequencers (true); break;
        }

        // Pumps the message loop for 1 ms so that work the edits post to the message thread also
        // runs during the edits.
        if (i % 50 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // let the audio thread run on over the final state for a moment
    const int target = blocks.load() + 200;
    // Waits for 200 more blocks so the audio thread processes the final state of the model before
    // it is stopped.
    while (blocks.load() < target)
        std::this_thread::yield();

    stop = true;
    audio.join();
    processor.setPlayHead (nullptr);

    EXPECT_GT (blocks.load(), 200);
    EXPECT_EQ (model.pages.size(), 12);
    EXPECT_GE (model.currentPageNumber, 0);
    EXPECT_LT (model.currentPageNumber, 12);
    // However many page switches and stray notes the run caused, the sequencers may not exceed the
    // pool's capacity.
    EXPECT_LE (model.sequencers.size(), SequencerPool::capacity);
}
