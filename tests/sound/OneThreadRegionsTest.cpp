// FluidSynth's one-thread parallel regions (its reverb and chorus) run in place: the same
// sound, without a heap call in any block.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "sound/OneThreadRegions.h"
#include "sound/SoundTestSupport.h"
#include "sound/SoundfontAudioSource.h"

#include <thread>

namespace
{
constexpr int blockSize = 512;
constexpr int numBlocks = 200;

struct Rendering
{
    juce::AudioBuffer<float> audio { 2, blockSize * numBlocks };
    std::size_t heapCalls = 0;
};

// A fresh synthesiser of the piano font plays chords on a new thread, one block at a time;
// the heap calls of the blocks are counted. useRuntime: the regions go to the OpenMP runtime.
Rendering renderPiano (bool useRuntime)
{
    SoundfontAudioSource source;
    source.prepareToPlay (blockSize, 44100.0);
    source.installFontFile (soundtest::systemPianoFont());

    if (useRuntime)
        OneThreadRegions::useRuntimeEntry();

    Rendering result;
    std::thread ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        allocations::startCounting();

        for (int b = 0; b < numBlocks; ++b)
        {
            if (b % 40 == 0)
                for (int note : { 48, 60, 64, 67, 71 })
                    source.processMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110));

            if (b % 40 == 25)
                for (int note : { 48, 60, 64, 67, 71 })
                    source.processMidi (juce::MidiMessage::noteOff (1, note));

            source.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize));

            for (int c = 0; c < 2; ++c)
                result.audio.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        result.heapCalls = allocations::stopCounting() + allocations::countedFrees();
    }).join();

    OneThreadRegions::bindInPlace();
    return result;
}
}

TEST (OneThreadRegions, BindsFluidSynthsRegionsInPlace)
{
    EXPECT_EQ (OneThreadRegions::bindInPlace(), OneThreadRegions::Binding::inPlace)
        << OneThreadRegions::describe (OneThreadRegions::bindInPlace());
    EXPECT_TRUE (OneThreadRegions::isBoundInPlace());

    OneThreadRegions::useRuntimeEntry();
    EXPECT_FALSE (OneThreadRegions::isBoundInPlace());
    EXPECT_EQ (OneThreadRegions::bindInPlace(), OneThreadRegions::Binding::inPlace);
    EXPECT_TRUE (OneThreadRegions::isBoundInPlace());
}

// The piano with FluidSynth's reverb and chorus: sample for sample what the OpenMP runtime
// plays, and no heap call where the runtime makes one pair in every block.
TEST (OneThreadRegions, ThePianoSoundsTheSameWithoutHeapCalls)
{
    ASSERT_TRUE (soundtest::systemPianoFont().existsAsFile());

    const auto throughRuntime = renderPiano (true);
    const auto inPlace = renderPiano (false);

    ASSERT_GT (throughRuntime.audio.getMagnitude (0, throughRuntime.audio.getNumSamples()), 0.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < inPlace.audio.getNumSamples(); ++i)
            ASSERT_EQ (inPlace.audio.getSample (c, i), throughRuntime.audio.getSample (c, i))
                << "channel " << c << ", sample " << i;

    if (! allocations::isAvailable())
        return;

    EXPECT_GE (throughRuntime.heapCalls, (std::size_t) (2 * numBlocks)) << "the runtime's team, made and freed";
    EXPECT_EQ (inPlace.heapCalls, 0u);
}
