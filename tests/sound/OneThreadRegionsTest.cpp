// FluidSynth's one-thread parallel regions (its reverb and chorus) run in place: the same
// sound, without a heap call in any block.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "bench/PlainFluidSynth.h"
#include "sound/BindingRace.h"
#include "sound/OneThreadRegions.h"
#include "sound/RegionsCopies.h"
#include "sound/SoundTestSupport.h"
#include "sound/SoundfontAudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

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

namespace
{
// A plain FluidSynth with the piano and a chord held, its reverb and chorus on, rendering
// on the calling thread.
struct HeldChord
{
    HeldChord() : fluid (soundtest::systemPianoFont(), 44100.0)
    {
        for (int note : { 48, 60, 64, 67 })
            fluid.noteOn (note, 100);

        render (1);
    }

    // The loudest sample of the blocks.
    float render (int numBlocks)
    {
        float loudest = 0.0f;

        for (int b = 0; b < numBlocks; ++b)
        {
            fluid.render (left.data(), right.data(), blockSize);

            for (float s : left)
                loudest = std::max (loudest, std::abs (s));
        }

        return loudest;
    }

    std::size_t heapCallsIn (int numBlocks)
    {
        allocations::startCounting();
        render (numBlocks);
        return allocations::stopCounting() + allocations::countedFrees();
    }

    PlainFluidSynth fluid;
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
};

enum class Act { bind, useRuntime };

struct CopyStep
{
    int copy; // 0 this program, 1 bundle a, 2 bundle b
    Act act;
    bool boundAfter;
};

// Each copy binds, leaves another's binding in place and gives back another's.
const CopyStep copySteps[] = {
    { 1, Act::bind, true },
    { 2, Act::bind, true },
    { 0, Act::useRuntime, false },
    { 2, Act::bind, true },
    { 1, Act::useRuntime, false },
    { 0, Act::bind, true },
    { 1, Act::bind, true },
    { 2, Act::useRuntime, false },
    { 0, Act::bind, true },
};
}

// Copies of the code in other bundles, each with its own statics, in one process: every
// copy sees a binding that any of them made, and gives back the runtime's own entry (the
// regions make their team again) whichever copy bound.
TEST (OneThreadRegions, CopiesInOtherBundlesAgreeOnTheBinding)
{
    const soundtest::RegionsCopy copies[] = { soundtest::thisProgramsCopy(), soundtest::bundleA(), soundtest::bundleB() };
    for (const auto& copy : copies)
        ASSERT_TRUE (copy.isLoaded()) << copy.name;

    ASSERT_TRUE (soundtest::systemPianoFont().existsAsFile());
    HeldChord chord;
    ASSERT_TRUE (chord.fluid.isLoaded());

    for (std::size_t i = 0; i < std::size (copySteps); ++i)
    {
        const auto& step = copySteps[i];
        const auto& actor = copies[step.copy];
        SCOPED_TRACE (testing::Message() << "step " << i << ": " << actor.name
                                         << (step.act == Act::bind ? " binds" : " gives back"));

        if (step.act == Act::bind)
            EXPECT_EQ (actor.bindInPlace(), OneThreadRegions::Binding::inPlace);
        else
            actor.useRuntime();

        for (const auto& copy : copies)
            EXPECT_EQ (copy.isBound(), step.boundAfter) << "as " << copy.name << " sees it";

        EXPECT_GT (chord.render (4), 0.0f);

        if (allocations::isAvailable())
        {
            const auto calls = chord.heapCallsIn (8);
            EXPECT_EQ (calls == 0, step.boundAfter) << calls << " heap calls in 8 blocks";
        }
    }
}

// Two bundles bind and give back from two threads while a synthesiser renders: every bind
// ends in place, nothing faults, and once they stop every copy sees the binding and the
// blocks make no heap call. Run by hand for longer with TONALYX_REGIONS_RACE_SECONDS=60.
TEST (OneThreadRegions, TwoBundlesBindFromTwoThreadsWhileASynthRenders)
{
    const auto& a = soundtest::bundleA();
    const auto& b = soundtest::bundleB();
    ASSERT_TRUE (a.isLoaded() && b.isLoaded());
    ASSERT_TRUE (soundtest::systemPianoFont().existsAsFile());
    HeldChord chord;

    long long blocks = 0;
    float loudest = 0.0f;
    soundtest::BindingRace race (a, b, 2000);

    while (race.isRunning())
    {
        loudest = std::max (loudest, chord.render (1));
        ++blocks;
    }

    race.join();
    std::printf ("%lld rounds of the two bundles, %lld blocks rendered\n", race.roundsRun(), blocks);

    EXPECT_EQ (race.failedBinds(), 0);
    EXPECT_GT (blocks, 0);
    EXPECT_GT (loudest, 0.0f);

    for (const auto& copy : { a, b, soundtest::thisProgramsCopy() })
        EXPECT_TRUE (copy.isBound()) << "as " << copy.name << " sees it";

    if (allocations::isAvailable())
        EXPECT_EQ (chord.heapCallsIn (50), 0u);
}
