#include <gtest/gtest.h>

#include "core/TickClock.h"

// A tempo sets the lengths that follow from it: a quarter note lasts a beat's samples in
// ticks, and quarters per sample is its inverse; the ticks stay where they are.
TEST (TickClockTest, TempoSetsTheTickLengthsTable)
{
    struct Case { double sampleRate, tempo; int ticksPerQuarter; };
    const Case cases[] = { { 44100.0, 120.0, 96 }, { 48000.0, 93.5, 96 }, { 96000.0, 200.0, 480 }, { 22050.0, 60.0, 24 } };

    for (const auto& c : cases)
    {
        TransportReader reader (c.ticksPerQuarter);
        reader.prepare (c.sampleRate);
        reader.readFree (1000);
        const auto tick = reader.currentTick();
        reader.setTempo (c.tempo);

        const double beatSamples = c.sampleRate * 60.0 / c.tempo;
        EXPECT_EQ (reader.tempo(), c.tempo);
        EXPECT_EQ (reader.ticksPerQuarter(), c.ticksPerQuarter);
        EXPECT_NEAR (reader.samplesPerTick() * c.ticksPerQuarter, beatSamples, 1e-9 * beatSamples) << c.tempo;
        EXPECT_NEAR (reader.quartersPerSample() * beatSamples, 1.0, 1e-12) << c.tempo;
        EXPECT_EQ (reader.currentTick(), tick);
    }
}

// A new clock plays 120 at 44100 with 96 ticks a quarter, stands before its first tick and
// sees a host that does not play; a tempo of 0 or none counts as 120.
TEST (TickClockTest, NewClockStandsBeforeItsFirstTick)
{
    TickClock clock;
    EXPECT_DOUBLE_EQ (clock.sampleRate(), 44100.0);
    EXPECT_DOUBLE_EQ (clock.samplesPerTick(), 229.6875);
    EXPECT_DOUBLE_EQ (clock.quartersPerSample(), 120.0 / (44100.0 * 60.0));
    EXPECT_EQ (clock.ticksPerQuarter(), 96);
    EXPECT_EQ (clock.transport.currentTick(), TransportReader::noTick);
    EXPECT_FALSE (clock.hostIsPlaying());
    EXPECT_FALSE (clock.transport.runUnderway());

    clock.transport.setTempo (0.0);
    EXPECT_DOUBLE_EQ (clock.tempo(), 120.0);
}
