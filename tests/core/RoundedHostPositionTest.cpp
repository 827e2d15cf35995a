// Chords on the beat through a flavour-"1" processor whose host rounds its musical
// position to 1/1920 of a quarter note while its sample position stays exact.
#include <gtest/gtest.h>

#include "support/TimedProduct.h"

#include "core/PluginProcessor.h"
#include "support/SamplePlayHead.h"

#include <bitset>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double hostGrid = 1920.0;

struct Event
{
    juce::int64 sample;
    bool on;
    int note;
};

struct TimingCase
{
    double rate;
    double bpm;
    int block;
};

void PrintTo (const TimingCase& c, std::ostream* out)
{
    *out << c.rate << " Hz, " << c.bpm << " bpm, blocks of " << c.block;
}

// The first sample at or after quarter note q.
juce::int64 sampleOfQuarter (double q, const TimingCase& c)
{
    return (juce::int64) std::ceil (q * 60.0 * c.rate / c.bpm - 1.0e-9);
}

// Plays the input (events at absolute samples) through a fresh flavour-"1" processor for
// `quarters` quarter notes and returns its note events. With a preroll the host starts
// that many samples (fewer than a block) before position 0, in a call of their own, and
// plays the rest of that block from 0, as a host that compensates latency does.
std::vector<Event> play (const TimingCase& c, bool rounds, const std::vector<Event>& input, double quarters,
                         int preroll = 0)
{
    testenv::TimedProduct product ("1", c.rate, c.block);
    // A playing host from sample 0; the position is moved to each call's first sample.
    testenv::SamplePlayHead head (c.rate, c.bpm, rounds ? hostGrid : 0.0);
    product.processor.setPlayHead (&head);

    juce::AudioBuffer<float> audio (2, c.block);
    std::vector<Event> out;
    const auto end = sampleOfQuarter (quarters, c);

    auto call = [&] (juce::int64 start, int length)
    {
        head.sample = start;
        product.playCall (start, length, input, audio, out);
    };

    if (preroll > 0)
        call (-preroll, preroll);

    for (juce::int64 start = 0; start < end;)
    {
        const int length = start == 0 ? c.block - preroll : c.block;
        call (start, length);
        start += length;
    }

    return out;
}

// C-E-G at the given samples, each held for `holdQuarters`.
std::vector<Event> chordsAt (const std::vector<juce::int64>& starts, double holdQuarters, const TimingCase& c)
{
    std::vector<Event> input;
    for (auto s : starts)
        for (int note : { 60, 64, 67 })
        {
            input.push_back ({ s, true, note });
            input.push_back ({ s + sampleOfQuarter (holdQuarters, c), false, note });
        }
    return input;
}

// How far a rounded position may lie from the exact one, in samples, and a sample more.
double roundingSamples (const TimingCase& c)
{
    return c.rate * 60.0 / c.bpm / hostGrid + 1.0;
}

// Where a rounded note may lie against the same note on exact positions: within the
// rounding, or, for a tick that began within the rounding of a call's end, at the start of
// the next call (so that input arriving there still counts for it), at most the rounding
// later again.
::testing::AssertionResult withinRounding (juce::int64 rounded, juce::int64 exact, const TimingCase& c, int preroll = 0)
{
    const double tolerance = roundingSamples (c);
    const double late = (double) (rounded - exact);
    if (std::abs (late) <= tolerance)
        return ::testing::AssertionSuccess();

    const bool callStart = rounded == 0 || (rounded - (c.block - preroll)) % c.block == 0;
    if (callStart && late > 0.0 && late <= tolerance + roundingSamples (c) - 1.0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "at sample " << rounded << ", on exact positions " << exact;
}

// The notes sounding at a sample, as bits.
std::bitset<128> soundingAt (const std::vector<Event>& events, juce::int64 sample)
{
    std::bitset<128> on;
    for (const auto& e : events)
        if (e.sample <= sample)
            on.set ((size_t) e.note, e.on);
    return on;
}

// Each note's events go on, off, on, off, ...
bool alternates (const std::vector<Event>& events)
{
    std::bitset<128> on;
    for (const auto& e : events)
    {
        if (on.test ((size_t) e.note) == e.on)
            return false;
        on.set ((size_t) e.note, e.on);
    }
    return true;
}

juce::int64 firstNoteOnFrom (const std::vector<Event>& events, juce::int64 from)
{
    for (const auto& e : events)
        if (e.on && e.sample >= from)
            return e.sample;
    return -1;
}

class RoundedHostPosition : public ::testing::TestWithParam<TimingCase> {};
}

TEST_P (RoundedHostPosition, ChordsOnTheBeatStartOnTheBeatAndKeepThePatternOfExactPositions)
{
    const auto& c = GetParam();

    // A chord on each of beats 1 to 8, released between two ticks before the next beat.
    std::vector<juce::int64> beats;
    for (int b = 1; b <= 8; ++b)
        beats.push_back (sampleOfQuarter (b, c));
    const auto input = chordsAt (beats, 0.75 + 0.5 / 96.0, c);

    const auto exact = play (c, false, input, 9.5);
    const auto rounded = play (c, true, input, 9.5);

    // On exact positions each chord starts its pattern at its own sample.
    for (auto beat : beats)
        EXPECT_EQ (firstNoteOnFrom (exact, beat), beat) << "exact, chord at sample " << beat;

    // Rounded positions move each note by no more than the rounding: no chord waits for
    // the next tick.
    ASSERT_EQ (rounded.size(), exact.size());
    for (size_t k = 0; k < exact.size(); ++k)
    {
        EXPECT_EQ (rounded[k].on, exact[k].on) << "event " << k;
        EXPECT_EQ (rounded[k].note, exact[k].note) << "event " << k;
        EXPECT_TRUE (withinRounding (rounded[k].sample, exact[k].sample, c)) << "event " << k;
    }

    for (auto beat : beats)
    {
        const auto first = firstNoteOnFrom (rounded, beat);
        EXPECT_GE (first, beat) << "rounded, chord at sample " << beat;
        EXPECT_TRUE (withinRounding (first, beat, c)) << "rounded, chord at sample " << beat;
    }
}

TEST_P (RoundedHostPosition, ChordChangesOnTheBeatSoundAsOnExactPositions)
{
    const auto& c = GetParam();

    // Each chord is released where the next one starts, on the beat; neighbours share a note.
    std::vector<Event> input;
    const int chords[3][3] = { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 } };
    std::vector<juce::int64> beats;
    for (int b = 1; b <= 8; ++b)
    {
        beats.push_back (sampleOfQuarter (b, c));
        for (int note : chords[b % 3])
        {
            input.push_back ({ sampleOfQuarter (b, c), true, note });
            input.push_back ({ sampleOfQuarter (b + 1, c), false, note });
        }
    }

    const auto exact = play (c, false, input, 9.5);
    const auto rounded = play (c, true, input, 9.5);

    for (size_t b = 0; b < beats.size(); ++b)
    {
        const auto first = firstNoteOnFrom (rounded, beats[b]);
        EXPECT_GE (first, beats[b]);
        EXPECT_TRUE (withinRounding (first, beats[b], c)) << "chord at sample " << beats[b];
    }

    // Halfway between ticks the same notes sound, also within the tick of each beat.
    for (int b = 1; b <= 8; ++b)
        for (int t = 0; t < 96; ++t)
        {
            const auto at = sampleOfQuarter (b + (t + 0.5) / 96.0, c);
            EXPECT_EQ (soundingAt (rounded, at), soundingAt (exact, at)) << "beat " << b << ", tick " << t;
        }

    // The host hears every note end once, and nothing hangs.
    EXPECT_TRUE (alternates (rounded));
    EXPECT_TRUE (soundingAt (rounded, sampleOfQuarter (9.5, c)).none());
}

// A host that rounds its position and starts its transport with a preroll (a call before
// position 0 that ends where the transport starts): chords held from the start for most of a
// bar keep the steps of a host with exact positions, within the rounding, with no tick
// between them; the run is no count-in.
TEST_P (RoundedHostPosition, ChordsHeldFromTheStartKeepTheirStepsAfterAPreroll)
{
    const auto& c = GetParam();
    const auto input = chordsAt ({ 0, sampleOfQuarter (4, c) }, 3.5, c);
    const auto exact = play (c, false, input, 8.5);

    for (const int preroll : { c.block / 2, c.block - 1 })
    {
        SCOPED_TRACE ("a preroll of " + std::to_string (preroll) + " samples");
        const auto rolled = play (c, true, input, 8.5, preroll);

        ASSERT_EQ (rolled.size(), exact.size());
        for (size_t k = 0; k < exact.size(); ++k)
        {
            EXPECT_EQ (rolled[k].on, exact[k].on) << "event " << k;
            EXPECT_EQ (rolled[k].note, exact[k].note) << "event " << k;
            EXPECT_TRUE (withinRounding (rolled[k].sample, exact[k].sample, c, preroll)) << "event " << k;
        }
    }
}

// A chord a sample after the tick of beat 2 (sample 48000), as a host puts input at the
// sample after a position, joins the tick: its first notes where the chord came, the rest of
// the pattern as on the beat. One that comes later waits for the next tick.
TEST (RoundedHostPosition, AChordASampleAfterATickJoinsIt)
{
    const TimingCase c { 48000.0, 120.0, 254 };
    const auto beat = sampleOfQuarter (2, c);
    // Released between two ticks, the same sample in every row.
    const auto release = sampleOfQuarter (2.5 + 0.5 / 96.0, c);
    auto chordFrom = [&] (juce::int64 start)
    {
        std::vector<Event> input;
        for (int note : { 60, 64, 67 })
        {
            input.push_back ({ start, true, note });
            input.push_back ({ release, false, note });
        }
        return input;
    };
    const auto onTheBeat = play (c, false, chordFrom (beat), 3.0);
    const auto nextTick = sampleOfQuarter (2.0 + 1.0 / 96.0, c);

    struct Row { juce::int64 late; bool joins; };
    for (const Row row : { Row { 1, true }, Row { 2, false }, Row { 6, false }, Row { 70, false } })
    {
        const auto events = play (c, false, chordFrom (beat + row.late), 3.0);
        const auto first = firstNoteOnFrom (events, beat);

        if (row.joins)
        {
            EXPECT_EQ (first, beat + row.late) << row.late << " samples late";
            ASSERT_EQ (events.size(), onTheBeat.size());
            for (size_t k = 3; k < events.size(); ++k)
                EXPECT_EQ (events[k].sample, onTheBeat[k].sample) << row.late << " samples late, event " << k;
        }
        else
        {
            EXPECT_EQ (first, nextTick) << row.late << " samples late";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RatesTempiBlocks, RoundedHostPosition, ::testing::ValuesIn ([]
{
    std::vector<TimingCase> cases;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (double bpm : { 90.0, 120.0, 137.0 })
            for (int block : { 64, 512, 1024 })
                cases.push_back ({ rate, bpm, block });
    return cases;
}()));
