#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <algorithm>
#include <functional>
#include <string>
#include <iterator>
#include <vector>

#include "core/ClockTickManager.h"

namespace
{
struct Call
{
    bool restart = false;
    juce::int64 tick = 0, tickCount = 0;
    bool isPlaying = false;
    juce::int64 sample = 0; // counted from the first block
    int unused = 0;
};

struct TestSubscriber : ClockTickSubscriber
{
    void newTickHasHappened (juce::int64 tick, juce::int64 tickCount, bool isPlaying, juce::MidiBuffer*,
                             double samplePosition, int unused, juce::Array<juce::MidiMessage>& messages) override
    {
        calls.push_back ({ false, tick, tickCount, isPlaying, blockStart + (juce::int64) samplePosition, unused });
        if (makeMessages)
            makeMessages (tick, messages);
    }

    void loopRestartHasHappened() override { calls.push_back ({ true, 0, 0, false, -1, 0 }); }

    std::vector<Call> ticks() const
    {
        std::vector<Call> result;
        for (const auto& c : calls)
            if (! c.restart)
                result.push_back (c);
        return result;
    }

    int numRestarts() const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.restart ? 1 : 0;
        return n;
    }

    std::vector<Call> calls;
    juce::int64 blockStart = 0;
    std::function<void (juce::int64, juce::Array<juce::MidiMessage>&)> makeMessages;
};

// A host at 48000 Hz and 120 bpm (250 samples per tick, 24000 samples per quarter)
// calling the clock the way the processor does.
struct ClockFixture
{
    explicit ClockFixture (int hostType = juce::PluginHostType::UnknownHost, int blockSize = 500)
        : clock (44100.0, 120.0, 96, nullptr, hostType), block (blockSize), audio (2, blockSize)
    {
        clock.addClockTickSubscriber (&subscriber);
        clock.prepare (48000.0, block);
    }

    // A call of numSamples (the block size when not given).
    juce::MidiBuffer processBlock (double ppq, bool playing, int numSamples = -1)
    {
        const int n = numSamples < 0 ? block : numSamples;
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        clock.takeHostPosition (info);
        subscriber.blockStart = sample;
        juce::MidiBuffer out = clock.processBlock (n, input, audio);
        sample += n;
        return out;
    }

    // Plays numBlocks blocks in a row from ppq; returns the position after them.
    double play (double ppq, int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
            processBlock (ppq + b * block / 24000.0, true);
        return ppq + numBlocks * block / 24000.0;
    }

    void stop (double ppq, int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
            processBlock (ppq, false);
    }

    ClockTickManager clock;
    TestSubscriber subscriber;
    int block;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer input;
    juce::int64 sample = 0;
};

// Every tick from `from` on is one more than the one before and comes 250 samples later.
void expectConsecutiveTicks (const std::vector<Call>& ticks, size_t from, size_t to)
{
    for (size_t i = from + 1; i < to && i < ticks.size(); ++i)
    {
        EXPECT_EQ (ticks[i].tick, ticks[i - 1].tick + 1) << "at call " << i;
        EXPECT_NEAR ((double) (ticks[i].sample - ticks[i - 1].sample), 250.0, 1.0) << "at call " << i;
    }
}

std::vector<Call> playing (const std::vector<Call>& ticks)
{
    std::vector<Call> result;
    std::copy_if (ticks.begin(), ticks.end(), std::back_inserter (result), [] (const Call& c) { return c.isPlaying; });
    return result;
}
} // namespace

//==============================================================================
TEST (ClockTickManager, TickLengthFollowsSampleRateAndTempo)
{
    ClockTickManager clock (44100.0, 120.0, 96, nullptr, 0);
    clock.prepare (48000.0, 512);
    juce::AudioBuffer<float> audio (2, 16);
    juce::MidiBuffer input;

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (120.0);
    clock.takeHostPosition (info);
    clock.processBlock (16, input, audio);
    EXPECT_DOUBLE_EQ (clock.transport.samplesPerTick(), 250.0);
    EXPECT_DOUBLE_EQ (clock.transport.quartersPerSample(), 1.0 / 24000.0);

    clock.prepare (44100.0, 512);
    info.setBpm (0.0);                    // counts as 120
    clock.takeHostPosition (info);
    clock.processBlock (16, input, audio);
    EXPECT_DOUBLE_EQ (clock.transport.tempo(), 120.0);
    EXPECT_DOUBLE_EQ (clock.transport.samplesPerTick(), 229.6875);

    info.setBpm (90.0);
    info.setIsPlaying (true);
    clock.takeHostPosition ({});          // no position: a stopped host at 120 bpm
    clock.processBlock (16, input, audio);
    EXPECT_DOUBLE_EQ (clock.transport.tempo(), 120.0);
    EXPECT_FALSE (clock.transport.hostPlays());
    EXPECT_EQ (clock.transport.timeSigNumerator(), 4);
    EXPECT_FALSE (clock.transport.runUnderway());
}

TEST (ClockTickManager, StartPositionDecidesWhereTickZeroLies)
{
    // Tick 0 on the quarter note a run starts on, or one tick after the next one.
    struct Case { double ppq; bool notOnQuarter; juce::int64 tickZeroSample, tickOneSample; };
    const Case cases[] = {
        { 2.0, false, 0, 250 },
        { 3.5, true, 12250, 12500 },    // one tick after the next quarter
        { 3.3, true, 17050, 17300 },
        { -1.0, true, 24250, 24500 },   // count-in
    };

    for (const auto& c : cases)
    {
        ClockFixture f;
        f.play (c.ppq, 150);

        EXPECT_EQ (f.clock.transport.startsBetweenQuarters(), c.notOnQuarter) << c.ppq;
        EXPECT_EQ (f.subscriber.numRestarts(), 0) << c.ppq;

        const auto ticks = f.subscriber.ticks();
        ASSERT_GT (ticks.size(), 200u);
        // No tick before 0 is delivered; every later tick is.
        EXPECT_EQ (ticks[0].tick, 0) << c.ppq;
        EXPECT_EQ (ticks[0].tickCount, 0) << c.ppq;
        EXPECT_TRUE (ticks[0].isPlaying);
        EXPECT_EQ (ticks[0].unused, -1000);
        EXPECT_NEAR ((double) ticks[0].sample, (double) c.tickZeroSample, 1.0) << c.ppq;
        EXPECT_NEAR ((double) ticks[1].sample, (double) c.tickOneSample, 1.0) << c.ppq;
        expectConsecutiveTicks (ticks, 0, ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i)
            ASSERT_EQ (ticks[i].tickCount, (juce::int64) i);
    }
}

TEST (ClockTickManager, TickNinetySixLiesOnTheNextQuarter)
{
    ClockFixture f;
    f.play (2.0, 96);                      // two quarters

    const auto ticks = f.subscriber.ticks();
    ASSERT_EQ (ticks.size(), 192u);
    EXPECT_EQ (ticks[96].tick, 96);
    EXPECT_NEAR ((double) ticks[96].sample, 24000.0, 1.0);   // ppq 3.0
    EXPECT_EQ (ticks.back().tick, 191);
}

TEST (ClockTickManager, ReaperDeliversTheTicksBeforeTickZero)
{
    ClockFixture f (juce::PluginHostType::Reaper);
    f.play (3.5, 60);

    // The run starts between quarter notes; Reaper's ticks before tick 0 are played all the same.
    EXPECT_TRUE (f.clock.transport.startsBetweenQuarters());

    const auto ticks = f.subscriber.ticks();
    ASSERT_FALSE (ticks.empty());
    EXPECT_EQ (ticks[0].tick, -49);        // floor ((3.5 - 4 - 1/96) x 96), at the very first sample
    EXPECT_EQ (ticks[0].sample, 0);
    expectConsecutiveTicks (ticks, 1, ticks.size());

    for (const auto& t : ticks)
        if (t.tick == 0)
            EXPECT_NEAR ((double) t.sample, 12250.0, 1.0);
}

// A loop the host does not report is a jump back: the pass starts afresh, its tick count too.
TEST (ClockTickManager, AnUnreportedLoopRestartsTheTicksAndTheirCount)
{
    ClockFixture f;
    f.play (0.0, 384);                     // bars 1 and 2, up to ppq 8.0
    ASSERT_EQ (f.subscriber.ticks().size(), 768u);
    const auto jumpSample = f.sample;
    f.play (0.0, 100);                     // back to bar 1

    // At the jump a tick that does not play ends what sounds, then the restart, then tick 0.
    const auto& calls = f.subscriber.calls;
    ASSERT_GT (calls.size(), 772u);
    EXPECT_EQ (f.subscriber.numRestarts(), 1);
    EXPECT_EQ (calls[767].tick, 767);
    EXPECT_FALSE (calls[768].restart);
    EXPECT_FALSE (calls[768].isPlaying);
    EXPECT_EQ (calls[768].sample, jumpSample);
    EXPECT_TRUE (calls[769].restart);      // before the first tick of the new pass
    EXPECT_EQ (calls[770].tick, 0);
    EXPECT_EQ (calls[770].tickCount, 0);
    EXPECT_EQ (calls[770].sample, jumpSample);
    EXPECT_EQ (calls[771].tick, 1);
    EXPECT_EQ (calls[771].tickCount, 1);
}

// A jump back by more than half a quarter note starts the ticks afresh: what sounds ends at
// the jump, and tick 0 lies where the host jumped to, between quarter notes too.
TEST (ClockTickManager, AJumpBackStartsTheTicksWhereTheHostJumpedTo)
{
    ClockFixture f;
    f.play (4.5, 168);                     // tick 0 lies at 5 + 1/96
    ASSERT_TRUE (f.clock.transport.startsBetweenQuarters());
    const auto jumpSample = f.sample;
    const auto before = f.subscriber.calls.size();
    f.play (4.5, 30);

    EXPECT_EQ (f.subscriber.numRestarts(), 1);

    // At the jump's first sample a tick that does not play ends what sounds; then the
    // restart and tick 0.
    const auto& calls = f.subscriber.calls;
    ASSERT_GT (calls.size(), before + 2);
    EXPECT_FALSE (calls[before].restart);
    EXPECT_FALSE (calls[before].isPlaying);
    EXPECT_EQ (calls[before].sample, jumpSample);
    EXPECT_TRUE (calls[before + 1].restart);
    EXPECT_EQ (calls[before + 2].tick, 0);
    EXPECT_EQ (calls[before + 2].sample, jumpSample);
    EXPECT_EQ (calls[before + 3].tick, 1);
    EXPECT_EQ (calls[before + 3].sample, jumpSample + 250);
}

// A move of less than half a quarter note is no jump: what sounds ends at the move, and the
// ticks follow the position at once, back or ahead, with no restart; their count follows it.
TEST (ClockTickManager, AMoveOfLessThanHalfAQuarterIsFollowed)
{
    struct Case { double to; juce::int64 tick; };
    for (const auto c : { Case { 1.6, 153 }, Case { 2.4, 230 } })
    {
        ClockFixture f;
        f.play (0.0, 96);                      // ticks 0 to 191, up to ppq 2.0
        const auto moveSample = f.sample;
        f.play (c.to, 30);

        EXPECT_EQ (f.subscriber.numRestarts(), 0) << c.to;

        const auto ticks = f.subscriber.ticks();
        auto it = std::find_if (ticks.begin(), ticks.end(), [&] (const Call& t) { return t.sample >= moveSample; });
        ASSERT_NE (it, ticks.end());
        EXPECT_FALSE (it->isPlaying) << c.to;   // what sounds ends
        EXPECT_EQ (it->sample, moveSample);
        ++it;
        ASSERT_NE (it, ticks.end());
        EXPECT_EQ (it->tick, c.tick) << c.to;  // floor (c.to x 96)
        EXPECT_EQ (it->tickCount, c.tick) << c.to;
        EXPECT_EQ (it->sample, moveSample);
        // The move lands within a tick: the next one comes where the position reaches it.
        ASSERT_NE (it + 1, ticks.end());
        EXPECT_EQ ((it + 1)->tick, c.tick + 1);
        EXPECT_NEAR ((double) ((it + 1)->sample - moveSample), (double) (c.tick + 1) * 250.0 - c.to * 24000.0, 1.0);
        expectConsecutiveTicks (ticks, (size_t) (it - ticks.begin()) + 1, ticks.size());
        for (auto t = it; t != ticks.end(); ++t)
            EXPECT_EQ (t->tickCount, t->tick);
    }
}

// A host that rounds its musical position can begin a block a few samples before the
// sample at which the last block ended (rounding to 1/1920 of a quarter note puts it up to
// 6.25 samples off here). Every tick is delivered once: no tick twice, no restart, each
// within the rounding of where it lies, or at the first sample of the block after it where
// it begins within the rounding of its block's end.
TEST (ClockTickManager, ABlockThatStartsBeforeTheLastOneEndedGivesNoTickTwice)
{
    for (const int block : { 64, 100, 125, 256, 512 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (block));
        ClockFixture f (juce::PluginHostType::UnknownHost, block);

        for (int b = 0; b < 24000 * 4 / block; ++b)
            f.processBlock (std::round (b * block / 24000.0 * 1920.0) / 1920.0, true);

        EXPECT_EQ (f.subscriber.numRestarts(), 0);
        const auto ticks = f.subscriber.ticks();
        ASSERT_GE (ticks.size(), 380u);

        for (size_t i = 0; i < ticks.size(); ++i)
        {
            ASSERT_EQ (ticks[i].tick, (juce::int64) i);
            ASSERT_EQ (ticks[i].tickCount, (juce::int64) i);
            const auto late = (double) ticks[i].sample - 250.0 * (double) i;
            const bool atBlockStart = ticks[i].sample % block == 0 && late > 0.0 && late <= 14.0;
            ASSERT_TRUE (std::abs (late) <= 7.0 || atBlockStart) << "tick " << i << " at sample " << ticks[i].sample;
        }
    }
}

// A host that compensates latency starts its transport with a call that rolls the samples
// before position 0 and ends where the transport starts, then plays from 0 (the rest of
// that block, then whole blocks). The run starts at 0 as one that starts there: its first
// tick where the position reaches 0, tick 1 one tick after 0, every tick once. A run still
// before 0 at the end of its first call is in a count-in, whose tick 0 lies one tick after
// the quarter note: its tick 1 comes two ticks after it.
TEST (ClockTickManager, APrerollThatEndsInTheFirstCallStartsTheRunAtZero)
{
    struct Case { int block; int preroll; bool rounded; juce::int64 tickZeroAt, tickOneAt; };
    const Case cases[] = {
        { 64, 32, false, 0, 250 },   { 64, 48, true, 0, 250 },    { 128, 80, true, 0, 250 },  { 256, 176, true, 0, 250 },
        { 512, 368, true, 0, 250 },  { 1024, 752, false, 0, 250 }, { 2048, 1520, true, 0, 250 },
        { 2048, 2047, true, 0, 250 },
        // a preroll of two calls
        { 512, 1024, false, 0, 250 }, { 512, 1000, true, 0, 250 },
        // further before 0 than any host's preroll: a count-in
        { 256, 24000, false, 250, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blocks of " + std::to_string (c.block) + ", " + std::to_string (c.preroll) + " samples before 0");
        ClockFixture f (juce::PluginHostType::UnknownHost, c.block);

        // Calls before 0, the last of them ending at 0 (a host that rounds gives every
        // position to the nearest 1/1920 of a quarter note).
        const auto hostPosition = [&c] (juce::int64 position)
        {
            const double ppq = (double) position / 24000.0;
            return c.rounded ? std::round (ppq * 1920.0) / 1920.0 : ppq;
        };
        for (juce::int64 position = -c.preroll; position < 0;)
        {
            const int n = (int) std::min<juce::int64> (-position, c.block);
            f.processBlock (hostPosition (position), true, n);
            position += n;
        }

        const auto zeroSample = f.sample;
        if (const int rest = (c.block - c.preroll % c.block) % c.block; rest > 0)
            f.processBlock (0.0, true, rest);   // the rest of the block, from 0
        while (f.sample < zeroSample + 24000 * 2)
            f.processBlock (hostPosition (f.sample - zeroSample), true);

        EXPECT_EQ (f.subscriber.numRestarts(), 0);
        const auto ticks = f.subscriber.ticks();
        ASSERT_GT (ticks.size(), 100u);

        auto one = std::find_if (ticks.begin(), ticks.end(), [] (const Call& t) { return t.tick == 1; });
        ASSERT_NE (one, ticks.end());
        // A host that rounds tells where it is to half its grid: 6.25 samples here.
        const double placement = c.rounded ? 7.0 : 1.0;
        EXPECT_NEAR ((double) (one->sample - zeroSample), (double) c.tickOneAt, placement);
        EXPECT_EQ (one->tickCount, 1);
        EXPECT_EQ (ticks.front().tick, 0);
        EXPECT_NEAR ((double) (ticks.front().sample - zeroSample), (double) c.tickZeroAt, placement);
        if (! c.rounded)
            expectConsecutiveTicks (ticks, 0, ticks.size());

        // Every tick lies where it belongs, to the host's rounding.
        for (size_t i = 0; i < ticks.size(); ++i)
        {
            ASSERT_EQ (ticks[i].tick, (int) i);
            ASSERT_NEAR ((double) (ticks[i].sample - zeroSample), (double) c.tickZeroAt + 250.0 * (double) i, placement) << "tick " << i;
        }
    }
}

TEST (ClockTickManager, AfterAHostStopTheSampleClockTicksOnInPhase)
{
    ClockFixture f;
    f.play (0.0, 20);                      // ticks 0 to 39
    f.stop (0.4166, 4);

    EXPECT_FALSE (f.clock.transport.runUnderway());
    const auto ticks = f.subscriber.ticks();
    ASSERT_EQ (ticks.size(), 48u);
    EXPECT_EQ (ticks[39].tick, 39);
    EXPECT_TRUE (ticks[39].isPlaying);
    EXPECT_EQ (ticks[40].tick, 40);
    EXPECT_FALSE (ticks[40].isPlaying);
    EXPECT_NEAR ((double) ticks[40].sample, 10000.0, 1.0);
    expectConsecutiveTicks (ticks, 0, ticks.size());
    EXPECT_EQ (f.subscriber.numRestarts(), 0);
}

TEST (ClockTickManager, PlayingAgainFromAnEarlierPositionIsANewRun)
{
    ClockFixture f;
    f.play (0.0, 96);
    f.stop (2.0, 4);
    const auto restartSample = f.sample;
    f.play (0.0, 4);

    EXPECT_TRUE (f.clock.transport.runUnderway());
    EXPECT_EQ (f.subscriber.numRestarts(), 0);

    const auto ticks = f.subscriber.ticks();
    auto it = std::find_if (ticks.begin(), ticks.end(), [&] (const Call& c) { return c.sample >= restartSample; });
    ASSERT_NE (it, ticks.end());
    EXPECT_EQ (it->tick, 0);
    EXPECT_EQ (it->tickCount, 0);
    EXPECT_TRUE (it->isPlaying);
}

TEST (ClockTickManager, StoppedHostTicksFromSamplesAndMessagesLandAtTheTickSample)
{
    ClockFixture f (juce::PluginHostType::UnknownHost, 512);
    TestSubscriber second;
    f.clock.addClockTickSubscriber (&second);
    f.clock.addClockTickSubscriber (&f.subscriber);          // already registered

    f.subscriber.makeMessages = [] (juce::int64 tick, juce::Array<juce::MidiMessage>& m)
    {
        m.add (juce::MidiMessage::noteOn (1, 60 + (int) tick, (juce::uint8) 100));
    };
    second.makeMessages = [] (juce::int64 tick, juce::Array<juce::MidiMessage>& m)
    {
        if (tick == 1)
            m.add (juce::MidiMessage::controllerEvent (2, 7, 99));
    };

    const auto out = f.processBlock (0.0, false);

    const auto ticks = f.subscriber.ticks();
    ASSERT_EQ (ticks.size(), 3u);          // samples 0, 250, 500
    for (juce::int64 k = 0; k < 3; ++k)
    {
        EXPECT_EQ (ticks[(size_t) k].tick, k);
        EXPECT_EQ (ticks[(size_t) k].tickCount, 0);   // no run, no count
        EXPECT_EQ (ticks[(size_t) k].sample, 250 * k);
        EXPECT_FALSE (ticks[(size_t) k].isPlaying);
    }
    EXPECT_EQ (second.ticks().size(), 3u);

    std::vector<std::pair<int, juce::String>> events;
    for (const auto m : out)
        events.push_back ({ m.samplePosition, juce::String::toHexString (m.data, m.numBytes) });

    EXPECT_EQ (events, (std::vector<std::pair<int, juce::String>> {
                          { 0, "90 3c 64" }, { 250, "90 3d 64" }, { 250, "b1 07 63" }, { 500, "90 3e 64" } }));
}

TEST (ClockTickManager, IncomingNotesAreSwallowedAndOtherEventsPassThrough)
{
    ClockFixture f (juce::PluginHostType::UnknownHost, 512);
    f.clock.subscribers.clear();

    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x01, 0xf7 };
    f.input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    f.input.addEvent (juce::MidiMessage (0x90, 61, 0), 5);
    f.input.addEvent (juce::MidiMessage::noteOff (1, 62), 7);
    f.input.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 17);
    f.input.addEvent (sysex, 4, 20);
    f.input.addEvent (juce::MidiMessage::pitchWheel (3, 0), 30);

    const auto out = f.processBlock (0.0, false);

    std::vector<std::pair<int, juce::String>> events;
    for (const auto m : out)
        events.push_back ({ m.samplePosition, juce::String::toHexString (m.data, m.numBytes) });

    EXPECT_EQ (events, (std::vector<std::pair<int, juce::String>> {
                          { 17, "b0 01 40" }, { 20, "f0 7e 01 f7" }, { 30, "e2 00 00" } }));
    EXPECT_TRUE (f.input.isEmpty());
}

TEST (ClockTickManager, LogicFollowsThePositionOnlyForTheFirstQuarter)
{
    ClockFixture f (juce::PluginHostType::AppleLogic);

    // The host's position leaps 24.5 ticks ahead at block 20 and again at block 80.
    const double leap = 0.25 + 0.5 / 96;
    for (int b = 0; b < 120; ++b)
        f.processBlock (b * 500 / 24000.0 + (b >= 20 ? leap : 0.0) + (b >= 80 ? leap : 0.0), true);

    const auto ticks = playing (f.subscriber.ticks());
    ASSERT_GT (ticks.size(), 200u);

    // First leap: the position is followed, so tick numbers are skipped.
    EXPECT_EQ (ticks[39].tick, 39);
    EXPECT_NEAR ((double) ticks[39].sample, 9750.0, 1.0);
    EXPECT_EQ (ticks[40].tick, 64);
    EXPECT_EQ (ticks[40].sample, 10000);

    // From tick 96 on the sample clock counts: no tick is skipped at the second leap.
    const auto firstSampleClocked = (size_t) std::distance (ticks.begin(),
        std::find_if (ticks.begin(), ticks.end(), [] (const Call& c) { return c.tick > 96; }));
    for (size_t i = firstSampleClocked + 1; i < ticks.size(); ++i)
        ASSERT_EQ (ticks[i].tick, ticks[i - 1].tick + 1) << "at call " << i;
    EXPECT_EQ (f.subscriber.numRestarts(), 0);
}

TEST (ClockTickManager, LogicSampleClockIsKeptInStepWithTheHost)
{
    // Blocks of 300 samples do not fall on the tick grid, so the clock's corrections show.
    ClockFixture f (juce::PluginHostType::AppleLogic, 300);
    auto ppqOf = [] (int b) { return b * 300 / 24000.0 + (b >= 100 ? 0.25 : 0.0) - (b >= 200 ? 0.3 : 0.0); };
    auto hostTickAtEndOf = [&] (int b) { return (juce::int64) ((ppqOf (b) + 299 / 24000.0) * 96); };

    for (int b = 0; b < 300; ++b)
    {
        f.processBlock (ppqOf (b), true);

        // 24 ticks behind after the leap ahead, 28.8 ahead after the step back (less than
        // half a quarter: no jump); within a hundred blocks the clock is in step again.
        if (b == 199 || b == 299)
            EXPECT_NEAR ((double) f.clock.transport.currentTick(), (double) hostTickAtEndOf (b), 2.0) << "block " << b;
    }

    const auto ticks = f.subscriber.ticks();
    const auto firstSampleClocked = (size_t) std::distance (ticks.begin(),
        std::find_if (ticks.begin(), ticks.end(), [] (const Call& c) { return c.tick > 96; }));
    ASSERT_LT (firstSampleClocked, ticks.size());
    for (size_t i = firstSampleClocked + 1; i < ticks.size(); ++i)
        ASSERT_EQ (ticks[i].tick, ticks[i - 1].tick + 1) << "at call " << i;
    EXPECT_EQ (f.subscriber.numRestarts(), 0);
}

// Logic's clock stands while the host does: the stop gives one tick that does not play,
// at its first sample, so that what sounds ends there.
TEST (ClockTickManager, LogicStopGivesOneLastTickAndThenStandsStill)
{
    ClockFixture f (juce::PluginHostType::AppleLogic);
    f.play (0.0, 60);                      // 120 ticks: past the first quarter
    const auto before = f.subscriber.ticks().size();
    const auto lastTick = f.subscriber.ticks().back();
    const auto stopSample = f.sample;

    f.stop (2.5, 1);
    auto ticks = f.subscriber.ticks();
    ASSERT_EQ (ticks.size(), before + 1);
    const auto& last = ticks.back();
    EXPECT_EQ (last.tick, lastTick.tick + 1);
    EXPECT_FALSE (last.isPlaying);
    EXPECT_EQ (last.sample, stopSample);

    f.stop (2.5, 5);
    EXPECT_EQ (f.subscriber.ticks().size(), before + 1);
}

TEST (ClockTickManager, CollectorTimeStampAddsTheOffsetInSeconds)
{
    EXPECT_DOUBLE_EQ (ClockTickManager::collectorTimeStamp (1000.0, 441.0, 44100.0), 1.01);
    EXPECT_DOUBLE_EQ (ClockTickManager::collectorTimeStamp (2500.0, 0.0, 48000.0), 2.5);
}
