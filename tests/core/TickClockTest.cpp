#include <gtest/gtest.h>

#include "core/TickClock.h"

// A tempo sets the lengths that follow from it: a quarter note lasts a beat's samples
// in ticks, and quarters per sample is its inverse; the counters stay as they were.
TEST (TickClockTest, TempoSetsTheTickLengthsTable)
{
    struct Case { double sampleRate, tempo; int ticksPerQuarter; };
    const Case cases[] = { { 44100.0, 120.0, 96 }, { 48000.0, 93.5, 96 }, { 96000.0, 200.0, 480 }, { 22050.0, 60.0, 24 } };

    for (const auto& c : cases)
    {
        TickClock clock;
        clock.sampleRate = c.sampleRate;
        clock.ticksPerQuarter = c.ticksPerQuarter;
        clock.currentTick = 17;
        clock.sampleCounter = 1234;
        clock.setTempo (c.tempo);

        const double beatSamples = c.sampleRate * 60.0 / c.tempo;
        EXPECT_EQ (clock.effectiveTempo, c.tempo);
        EXPECT_NEAR (clock.samplesPerTick * c.ticksPerQuarter, beatSamples, 1e-9 * beatSamples) << c.tempo;
        EXPECT_NEAR (clock.quartersPerSample * beatSamples, 1.0, 1e-12) << c.tempo;
        EXPECT_EQ (clock.currentTick, 17);
        EXPECT_EQ (clock.sampleCounter, 1234u);
    }
}

// A new clock plays 120 at 44100 with 96 ticks a quarter, stands before its first tick
// and sees a host that does not play.
TEST (TickClockTest, NewClockStandsBeforeItsFirstTick)
{
    TickClock clock;
    const double samplesPerTick = clock.samplesPerTick, quartersPerSample = clock.quartersPerSample;
    clock.setTempo (120.0);

    EXPECT_EQ (clock.samplesPerTick, samplesPerTick);
    EXPECT_EQ (clock.quartersPerSample, quartersPerSample);
    EXPECT_EQ (clock.currentTick, -1);
    EXPECT_EQ (clock.startPpq, -1.0);
    EXPECT_FALSE (clock.hostIsPlaying());
}
