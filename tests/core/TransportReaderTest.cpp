// The reading of a host's transport, alone, against hosts of every kind: exact and rounded
// positions, tempi where a quarter note is no whole number of samples, prerolls over any
// number of calls, zero-length calls, loops of any length that wrap in a call, end a call on
// their end or run past it, stops and jumps. Its ticks must lie where a roll started afresh
// from each position puts them, and every pass of a loop like the first.
#include <gtest/gtest.h>

#include "core/TransportReader.h"
#include "support/HostCallScript.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Script = testenv::HostCallScript;

struct Host
{
    double rate;
    double bpm;
    int block;
    bool rounds;
};

void PrintTo (const Host& h, std::ostream* out)
{
    *out << h.rate << " Hz, " << h.bpm << " bpm, blocks of " << h.block << (h.rounds ? ", rounded" : ", exact");
}

struct Delivered
{
    std::vector<Script::Tick> ticks;          // while playing, tick 0 on
    std::vector<juce::int64> stoppedTicks;    // host samples of the ticks of stopped calls
    int jumps = 0, wraps = 0, runStarts = 0;
};

Delivered play (const Script& script, TransportReader::Rules rules = {})
{
    TransportReader reader;
    reader.setRules (rules);
    reader.sampleRate = script.sampleRate;
    reader.reset();

    Delivered d;
    for (const auto& c : script.calls)
    {
        const auto& call = reader.beginCall (script.positionOf (c), c.length);
        d.jumps += call.jumps ? 1 : 0;
        d.wraps += call.wrapAt >= 0 ? 1 : 0;
        d.runStarts += call.runStarts ? 1 : 0;

        for (int i = 0; i < c.length; ++i)
            if (reader.tickAt (i))
            {
                if (! c.playing)
                    d.stoppedTicks.push_back (c.hostSample + i);
                else if (reader.currentTick >= 0)
                    d.ticks.push_back ({ c.hostSample + i, reader.currentTick });
            }

        reader.endCall();
    }
    return d;
}

// The ticks delivered are those expected, each within the host's rounding of where it lies.
// Ticks that count from a position the host gives (a loop's wrap, a jump's target) may be up
// to one and a half steps of a rounding host's grid off (a call that passes a loop's end by
// less cannot be told from one that ends on it), and a sample more where the host gives a
// loop's length in whole samples.
void expectInTime (const Script& script, const Delivered& d, bool fromRoundedPosition = false)
{
    // A rounding host gives a position up to half its grid off; a sample more for the ends.
    const double grid = script.samplesPerQuarter() / 1920.0;
    const double slack = script.rounds ? (fromRoundedPosition ? grid * 1.5 + 2.0 : grid / 2.0 + 1.0)
                                       : (fromRoundedPosition ? 2.0 : 1.0);
    const auto expected = script.expectedTicks (slack);
    ASSERT_FALSE (expected.empty());

    size_t k = 0, e = 0;
    for (; k < d.ticks.size(); ++k)
    {
        while (e < expected.size() && expected[e].optional
               && (expected[e].tick != d.ticks[k].tick
                   || std::abs ((double) (d.ticks[k].hostSample - expected[e].hostSample)) > slack))
            ++e;

        ASSERT_LT (e, expected.size()) << "an extra tick " << d.ticks[k].tick << " at sample " << d.ticks[k].hostSample;
        ASSERT_EQ (d.ticks[k].tick, expected[e].tick)
            << "expected at sample " << expected[e].hostSample << ", came at " << d.ticks[k].hostSample;
        ASSERT_LE (std::abs ((double) (d.ticks[k].hostSample - expected[e].hostSample)), slack)
            << "tick " << expected[e].tick;
        ++e;
    }

    for (; e < expected.size(); ++e)
        ASSERT_TRUE (expected[e].optional) << "a missing tick " << expected[e].tick << " at sample " << expected[e].hostSample;
}

struct Scenario
{
    std::string name;
    std::function<void (Script&)> make;
    Script::ZeroCalls zero = Script::ZeroCalls::none;
    // Its ticks count from a position the host gives rounded (a jump's, a loop's wrap).
    bool fromRoundedPosition = false;
};

// Prerolls as hosts give them: none, one call, two calls (of a block and its rest).
std::vector<Scenario> scenarios (int block)
{
    const int pre = block * 3 / 4;
    const int twoCalls = block + block / 2;
    return {
        { "a roll from 0", [] (Script& s) { s.roll (0.0, 3.0); } },
        { "a roll from bar 2", [] (Script& s) { s.roll (4.0, 3.0); } },
        { "a roll from bar 3 with a preroll of one call", [=] (Script& s) { s.roll (8.0, 3.0, pre, 1); } },
        { "a roll from bar 2 with a preroll of two calls", [=] (Script& s) { s.roll (4.0, 3.0, twoCalls, 2); } },
        { "a roll from 0 with a preroll of two calls", [=] (Script& s) { s.roll (0.0, 2.0, twoCalls, 2); } },
        { "a roll from bar 2 after a zero-length call", [] (Script& s) { s.roll (4.0, 2.0); }, Script::ZeroCalls::beforeRolls },
        { "zero-length calls everywhere, with a preroll", [=] (Script& s) { s.roll (4.0, 2.0, pre, 1); }, Script::ZeroCalls::beforeEveryCall },
        { "a roll from between quarters", [] (Script& s) { s.roll (5.37, 3.0); } },
        { "a count-in", [] (Script& s) { s.roll (-2.0, 4.0); } },
        { "stops of 0.05 and 1 s, rolls from where they stopped, between quarters", [=] (Script& s) {
              s.roll (4.0, 2.2, pre, 1);
              s.stop ((juce::int64) (0.05 * s.sampleRate));
              s.roll (6.2, 1.9, pre, 1);
              s.stop ((juce::int64) s.sampleRate);
              s.roll (8.1, 2.5, pre, 1); } },
        { "a stop and a play from elsewhere", [=] (Script& s) {
              s.roll (0.0, 2.0);
              s.stop ((juce::int64) (0.2 * s.sampleRate));
              s.roll (5.3, 2.0, pre, 1); } },
        { "jumps back by 0.2, 0.4 and 4 quarters and forward, with no stopped call", [] (Script& s) {
              s.roll (0.0, 6.0);
              s.jump (5.8, 1.0);
              s.jump (6.4, 1.0);
              s.jump (3.4, 1.5);
              s.jump (12.0, 1.0);
              s.jump (16.3, 1.0); }, Script::ZeroCalls::none, true },
        { "a relocate with a stopped call", [=] (Script& s) {
              s.roll (4.0, 2.0);
              s.stop (1);
              s.roll (20.0, 1.5, pre, 1); } },
        { "a loop reported while the roll plays on past it", [] (Script& s) { s.roll (8.0, 9.0, 0, 1, 0.0, 8.0); } },
    };
}

std::vector<Scenario> loops (int block)
{
    std::vector<Scenario> all;
    for (const double length : { 0.25, 0.5, 1.0, 1.5, 2.5, 4.0 })
        for (const double start : { 0.0, 8.0, 2.25 })
            // A host runs past by its latency; past by less than its rounding would look
            // like a call that ends on the loop's end.
            for (const int runPast : { 0, block / 2 + 40, block - 1 })
                for (const int preroll : { 0, block * 3 / 4 })
            {
                // A loop that starts between quarter notes plays from its first tick 0, after
                // the next quarter: a short one has none.
                if (start != std::floor (start) && length < 1.0)
                    continue;

                std::ostringstream name;
                name << "a loop of " << length << " from " << start << (runPast > 0 ? ", run past by " : ", split at its end")
                     << runPast << (preroll > 0 ? ", after a preroll" : "");
                const int passes = length < 1.0 ? 6 : 3;
                all.push_back ({ name.str(), [=] (Script& s) { s.loopPasses (start, start + length, passes, runPast, preroll); } });
            }
    return all;
}

class TransportReaderTest : public ::testing::TestWithParam<Host> {};

TEST_P (TransportReaderTest, TicksLieWhereARollFromEachPositionPutsThem)
{
    const auto h = GetParam();
    for (const auto& scenario : scenarios (h.block))
    {
        SCOPED_TRACE (scenario.name);
        Script script (h.rate, h.bpm, h.block, h.rounds, scenario.zero);
        scenario.make (script);
        const auto d = play (script);
        expectInTime (script, d, scenario.fromRoundedPosition);
        if (HasFatalFailure())
            return;
    }
}

TEST_P (TransportReaderTest, EveryPassOfALoopIsLikeTheFirstAndWrapsOnlyWhereTheHostDoes)
{
    const auto h = GetParam();
    for (const auto& scenario : loops (h.block))
    {
        SCOPED_TRACE (scenario.name);
        Script script (h.rate, h.bpm, h.block, h.rounds, scenario.zero);
        scenario.make (script);
        const auto d = play (script);
        expectInTime (script, d, true);
        EXPECT_EQ (d.jumps, 0);
        if (HasFatalFailure())
            return;
    }
}

// Where the host stops, the sample clock ticks at the first stopped sample, so that what
// sounds ends there; a jump is told as one, a loop's wrap is none.
TEST_P (TransportReaderTest, AStopTicksAtItsFirstSampleAndJumpsAreTold)
{
    const auto h = GetParam();
    Script script (h.rate, h.bpm, h.block, h.rounds);
    script.roll (4.0, 1.3);
    script.stop (h.block * 3);
    script.roll (2.0, 1.0);
    script.jump (9.0, 1.0);
    script.jump (9.6, 0.5);   // back by less than half a quarter: followed, not a jump

    for (const bool logic : { false, true })
    {
        const auto d = play (script, { logic });
        ASSERT_EQ (script.stops.size(), 1u);
        ASSERT_FALSE (d.stoppedTicks.empty());
        EXPECT_EQ (d.stoppedTicks.front(), script.stops.front());
        EXPECT_EQ (d.jumps, 1);
        EXPECT_EQ (d.runStarts, 2);
    }
}

std::vector<Host> hosts()
{
    std::vector<Host> all;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const double bpm : { 85.0, 110.0, 120.0, 137.0, 174.0 })
            for (const int block : { 64, 512, 4096 })
                for (const bool rounds : { false, true })
                    all.push_back ({ rate, bpm, block, rounds });
    return all;
}

INSTANTIATE_TEST_SUITE_P (Hosts, TransportReaderTest, ::testing::ValuesIn (hosts()));
} // namespace
