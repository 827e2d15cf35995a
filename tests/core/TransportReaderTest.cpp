// The reading of a host's transport, alone, against hosts of every kind: exact positions and
// positions rounded to grids of 1/480 to 1/3840 of a quarter note, tempi where a quarter note
// is no whole number of samples, prerolls over any number of calls, zero-length calls that
// carry the next call's position, the last one's or a stopped state, loops of any length
// that wrap in a call, end a call on their end, run past it or are not cut at all (several
// wraps in a call), stops, moves and jumps. Its ticks must lie where a roll started afresh
// from each position puts them, and every pass of a loop like the first.
#include <gtest/gtest.h>

#include "core/TransportReader.h"
#include "support/HostCallScript.h"

#include <algorithm>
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
    int grid;   // 0: exact positions
};

void PrintTo (const Host& h, std::ostream* out)
{
    *out << h.rate << " Hz, " << h.bpm << " bpm, blocks of " << h.block;
    if (h.grid > 0)
        *out << ", rounded to 1/" << h.grid;
    else
        *out << ", exact";
}

struct Delivered
{
    std::vector<Script::Tick> ticks;          // while playing, from each run's or pass's first quarter on
    std::vector<juce::int64> stoppedTicks;    // host samples of the ticks of stopped calls
    std::vector<juce::int64> wrapSamples;     // host samples of the wraps
    int jumps = 0, runStarts = 0, resumes = 0;
    bool ordered = true;                      // steps in sample order, wraps before ticks at a sample
    // Ticks before tick 0 of a run or pass whose tick 0 lies on its first quarter note.
    int ticksBeforeTickZero = 0;
    // Each call: its first sample and its end, its join window, that of the call with samples
    // before it, and the grid the reader had learnt that the host rounds to (0: none yet).
    struct Call { juce::int64 start, end; int join, joinBefore, grid; bool playing; };
    std::vector<Call> calls;
    // For each tick, the call it came in.
    std::vector<size_t> tickCalls;

    const Call& callOf (size_t tick) const { return calls[tickCalls[tick]]; }

    // The widest join window of a call while the host played.
    int widestJoin() const
    {
        int widest = 0;
        for (const auto& c : calls)
            if (c.playing)
                widest = std::max (widest, c.join);
        return widest;
    }
};

Delivered play (const Script& script, TransportReader::Rules rules = {})
{
    TransportReader reader;
    reader.setRules (rules);
    reader.prepare (script.sampleRate);

    Delivered d;
    int joinBefore = 0;
    for (const auto& c : script.calls)
    {
        const auto& plan = reader.read (script.positionOf (c), c.length);
        d.jumps += plan.jumps() ? 1 : 0;
        d.runStarts += plan.runStarts() ? 1 : 0;
        d.resumes += plan.resumesPass() ? 1 : 0;

        int lastSample = -1;
        bool lastWasTick = false;
        for (auto s = plan.steps(); ! s.done(); s.next())
        {
            const auto& step = s.step();
            if (step.sample < lastSample || step.sample >= c.length || (step.sample == lastSample && lastWasTick && step.wrap))
                d.ordered = false;
            lastSample = step.sample;
            lastWasTick = ! step.wrap;

            if (step.wrap)
                d.wrapSamples.push_back (c.hostSample + step.sample);
            else if (! c.playing)
                d.stoppedTicks.push_back (c.hostSample + step.sample);
            else if (step.tick >= step.firstPlayedTick)
            {
                d.ticks.push_back ({ c.hostSample + step.sample, step.tick });
                d.tickCalls.push_back (d.calls.size());
            }
            else if (step.firstPlayedTick == 0)
            {
                ++d.ticksBeforeTickZero;
            }
        }
        d.calls.push_back ({ c.hostSample, c.hostSample + c.length, plan.joinSamples(), joinBefore, reader.hostGrid(), c.playing });
        if (c.length > 0)
            joinBefore = plan.joinSamples();
    }
    return d;
}

// The ticks delivered are those expected, each within the host's rounding of where it lies: in
// a host that rounds, a tick may lie up to half a step of its grid off, and one that begins
// within the join window of a call's end (the rounding, and a step of the grid for input that
// another plug-in places by the rounded position) begins at the next call, where input that
// belongs to it may still come. Ticks that count from a position the host gives (a jump's
// target) may be half a step more off, and a sample more where the host gives a loop's length
// in whole samples.
void expectInTime (const Script& script, const Delivered& d, bool fromRoundedPosition = false, bool exactStart = false)
{
    ASSERT_TRUE (d.ordered) << "steps out of order";
    EXPECT_EQ (d.ticksBeforeTickZero, 0) << "ticks before the tick 0 of a run on a quarter note";

    const double step = script.rounds() ? script.samplesPerQuarter() / script.grid : 0.0;
    const double slack = (fromRoundedPosition ? step / 2.0 : 0.0) + step + 3.0;
    // A tick that waits for the next call where the host stops or jumps there never comes.
    const auto expected = script.expectedTicks (slack + (script.rounds() ? d.widestJoin() : 0));
    // In a host that gives its positions exactly, the ticks of a run from a whole quarter note
    // lie within a few samples of where they belong once a quarter note has shown that the
    // host gives them exactly; before, its positions may lie on a grid to which another host
    // rounds.
    const double settled = exactStart && ! script.rounds() ? 3.0 : slack;
    const double unsettled = std::max (slack, script.samplesPerQuarter() / 480.0 + 2.0);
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
        const auto& call = d.callOf (k);
        const auto truth = expected[e].hostSample;
        const bool waited = d.ticks[k].hostSample == call.start && truth < call.start;
        ASSERT_LE (std::abs ((double) (d.ticks[k].hostSample - truth)),
                   (d.ticks[k].tick >= 96 ? settled : unsettled) + (waited ? call.joinBefore : 0))
            << "tick " << expected[e].tick;

        // Input the host places where the tick lies reaches the plug-in within the tick's join
        // window; in a host that rounds, in the call that has the tick: a tick that would begin
        // earlier than that waits for the next call (once: calls no longer than the window
        // would hold it back for good).
        if (! expected[e].optional && truth > d.ticks[k].hostSample)
        {
            ASSERT_LE (truth - d.ticks[k].hostSample, (juce::int64) call.join)
                << "tick " << expected[e].tick << " comes before input on it could join it";
            if (script.rounds() && call.end - call.start > call.join)
            {
                ASSERT_LT (truth, call.end) << "tick " << expected[e].tick << " comes a call before input on it";
            }
        }

        // Once the host has shown that it rounds, input that a plug-in before ours places by
        // the rounded position (a step of the grid after the tick's place at most, at the
        // sample that position reaches) joins the tick too, in the call that has the tick.
        if (! expected[e].optional && script.rounds() && call.grid > 0)
        {
            const auto latest = truth + (juce::int64) std::ceil (script.samplesPerQuarter() / script.grid - 1.0e-9);
            ASSERT_LE (latest - d.ticks[k].hostSample, (juce::int64) call.join)
                << "tick " << expected[e].tick << " at sample " << d.ticks[k].hostSample
                << ": input a step of the host's grid after it does not join it";
            if (call.end - call.start > call.join)
            {
                ASSERT_LT (latest, call.end) << "tick " << expected[e].tick
                                                     << " comes a call before input a step of the host's grid after it";
            }
        }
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
    Script::ZeroCarries carries = Script::ZeroCarries::next;
    // Its ticks count from a position the host gives rounded (a jump's).
    bool fromRoundedPosition = false;
    // Its runs start on whole quarter notes.
    bool exactStart = false;
    // How often the host comes back into its loop after calls past its end; -1: not counted.
    int resumes = -1;
};

// A preroll of three quarters of a block; at least as long as a host's rounding, which would
// hide a shorter one in the run's first call, before the host has shown that it rounds.
int prerollOf (const Host& h)
{
    return std::max (h.block * 3 / 4, (int) std::ceil (h.rate * 60.0 / h.bpm / 960.0) + 2);
}

// Prerolls as hosts give them: none, one call, two calls (of a block and its rest).
std::vector<Scenario> scenarios (const Host& h)
{
    // A host's preroll is its latency: at most 8192 samples.
    const int block = h.block;
    const int pre = prerollOf (h);
    const int twoCalls = std::min (block + block / 2, 6144);
    using Zero = Script::ZeroCalls;
    using Carries = Script::ZeroCarries;
    return {
        { "a roll from 0", [] (Script& s) { s.roll (0.0, 3.0); } , Zero::none, Carries::next, false, true },
        { "a roll from bar 2", [] (Script& s) { s.roll (4.0, 3.0); } , Zero::none, Carries::next, false, true },
        { "a roll from bar 3 with a preroll of one call", [=] (Script& s) { s.roll (8.0, 3.0, pre, 1); } , Zero::none, Carries::next, false, true },
        { "a roll from bar 2 with a preroll of two calls", [=] (Script& s) { s.roll (4.0, 3.0, twoCalls, 2); } , Zero::none, Carries::next, false, true },
        { "a roll from 0 with a preroll of two calls", [=] (Script& s) { s.roll (0.0, 2.0, twoCalls, 2); } , Zero::none, Carries::next, false, true },
        { "a roll from bar 2 after a zero-length call", [] (Script& s) { s.roll (4.0, 2.0); }, Zero::beforeRolls, Carries::next, false, true },
        { "zero-length calls everywhere, with a preroll", [=] (Script& s) { s.roll (4.0, 2.0, pre, 1); }, Zero::beforeEveryCall, Carries::next, false, true },
        { "zero-length calls everywhere that carry the last call's position", [=] (Script& s) {
              s.roll (4.0, 2.0, pre, 1);
              s.stop (s.block * 2);
              s.roll (6.3, 2.0, pre, 1); }, Zero::beforeEveryCall, Carries::previous },
        { "zero-length calls everywhere that say the host stands", [=] (Script& s) {
              s.roll (4.0, 2.0, pre, 1);
              s.jump (7.2, 1.0);
              s.stop (s.block * 2);
              s.roll (9.5, 2.0, pre, 1); }, Zero::beforeEveryCall, Carries::stopped, true },
        { "a roll from between quarters", [] (Script& s) { s.roll (5.37, 3.0); } },
        // A host that splits its calls at events may give calls of a sample for a while.
        { "a roll from bar 2 in calls of one sample", [] (Script& s) {
              s.rollCalls = 1;
              s.roll (4.0, 0.1); },
          Zero::none, Carries::next, false, true },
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
              s.jump (16.3, 1.0); }, Zero::none, Carries::next, true },
        { "moves of 0.45 and 0.55 quarters, forward and back", [] (Script& s) {
              s.roll (8.0, 1.5);
              s.jump (9.95, 1.0);     // forward by 0.45: followed
              s.jump (10.5, 1.0);     // back by 0.45
              s.jump (12.05, 1.0);    // forward by 0.55: afresh
              s.jump (12.5, 1.0); },  // back by 0.55
          Zero::none, Carries::next, true },
        { "a jump to before 0", [] (Script& s) {
              s.roll (2.0, 2.0);
              s.jump (-1.5, 3.0); }, Zero::none, Carries::next, true },
        { "a relocate with a stopped call", [=] (Script& s) {
              s.roll (4.0, 2.0);
              s.stop (1);
              s.roll (20.0, 1.5, pre, 1); } },
        { "a loop reported while the roll plays on past it", [] (Script& s) { s.roll (8.0, 9.0, 0, 1, 0.0, 8.0); },
          Zero::none, Carries::next, false, true },
        { "a host that gives its position only as a time: a roll, a jump, a stop, a roll between quarters", [=] (Script& s) {
              s.positionAsTime = true;
              s.roll (4.0, 2.0, pre, 1);
              s.jump (9.0, 1.0);
              s.stop (s.block * 2);
              s.roll (11.3, 2.0); } },
    };
}

std::vector<Scenario> loops (const Host& h)
{
    const int block = h.block;
    std::vector<Scenario> all;
    for (const double length : { 0.25, 0.5, 1.0, 1.5, 2.5, 4.0 })
        for (const double start : { 0.0, 8.0, 2.25, 1.5 })
            // A host runs past by its latency; past by less than its rounding would look
            // like a call that ends on the loop's end.
            for (const int runPast : { 0, block / 2 + 40, block - 1 })
                for (const int preroll : { 0, prerollOf (h) })
                {
                    // A loop that starts between quarter notes plays from the tick at the next
                    // quarter: a short one has none.
                    if (start != std::floor (start) && length < 1.0)
                        continue;

                    std::ostringstream name;
                    name << "a loop of " << length << " from " << start << (runPast > 0 ? ", run past by " : ", split at its end")
                         << runPast << (preroll > 0 ? ", after a preroll" : "");
                    const int passes = length < 1.0 ? 6 : 3;
                    Scenario scenario { name.str(), [=] (Script& s) { s.loopPasses (start, start + length, passes, runPast, preroll); } };
                    scenario.exactStart = start == std::floor (start);
                    scenario.resumes = runPast > 0 ? passes - 1 : 0;
                    all.push_back (scenario);
                }

    // A roll from the start of a loop that starts between quarter notes is no preroll, though
    // its first call ends on the quarter after it.
    for (const double start : { 2.25, 1.5 })
    {
        std::ostringstream name;
        name << "a loop of 2 from " << start << " rolled from its start, its first call ending on the next quarter";
        const int firstCall = (int) std::llround ((std::ceil (start) - start) * h.rate * 60.0 / h.bpm);
        all.push_back ({ name.str(), [=] (Script& s) { s.loopPasses (start, start + 2.0, 3, 0, 0, firstCall); } });
        all.back().resumes = 0;
    }

    // Calls not cut at the loop's end: a loop shorter than a call wraps several times in it.
    // A run from before the loop starts a quarter before it: a run that starts less than a
    // host's longest preroll before a quarter note and has a call end within the host's
    // rounding of it is taken for a preroll.
    for (const double length : { 0.25, 0.5, 1.0, 2.0 })
        for (const double start : { 0.0, 4.0, 2.25 })
            for (const double before : { 0.0, 1.0 })
            {
                if (start != std::floor (start) && length < 1.0)
                    continue;
                std::ostringstream name;
                name << "a loop of " << length << " from " << start << " in calls not cut at its end, from "
                     << start - before;
                all.push_back ({ name.str(), [=] (Script& s) { s.loopUncut (start, start + length, start - before, length < 1.0 ? 12 : 4); } });
            }
    return all;
}

class TransportReaderTest : public ::testing::TestWithParam<Host> {};

TEST_P (TransportReaderTest, TicksLieWhereARollFromEachPositionPutsThem)
{
    const auto h = GetParam();
    for (const auto& scenario : scenarios (h))
    {
        SCOPED_TRACE (scenario.name);
        Script script (h.rate, h.bpm, h.block, h.grid, scenario.zero, scenario.carries);
        scenario.make (script);
        const auto d = play (script);
        expectInTime (script, d, scenario.fromRoundedPosition, scenario.exactStart);
        if (HasFatalFailure())
            return;
    }
}

TEST_P (TransportReaderTest, EveryPassOfALoopIsLikeTheFirstAndWrapsOnlyWhereTheHostDoes)
{
    const auto h = GetParam();
    for (const auto& scenario : loops (h))
    {
        SCOPED_TRACE (scenario.name);
        Script script (h.rate, h.bpm, h.block, h.grid, scenario.zero);
        scenario.make (script);
        const auto d = play (script);
        expectInTime (script, d, false, scenario.exactStart);
        EXPECT_EQ (d.jumps, 0);
        if (scenario.resumes >= 0)
        {
            EXPECT_EQ (d.resumes, scenario.resumes);
        }
        if (HasFatalFailure())
            return;
    }
}

// Where the host stops, the sample clock ticks at the first stopped sample, so that what
// sounds ends there; a jump is told as one, a loop's wrap is none.
TEST_P (TransportReaderTest, AStopTicksAtItsFirstSampleAndJumpsAreTold)
{
    const auto h = GetParam();
    Script script (h.rate, h.bpm, h.block, h.grid);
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

// A clock that follows samples after a run's first quarter note does not follow a small move
// of the position after it; one that follows the position does at once.
TEST_P (TransportReaderTest, AClockThatFollowsSamplesKeepsCountingThroughASmallMove)
{
    const auto h = GetParam();
    Script script (h.rate, h.bpm, h.block, h.grid);
    script.roll (0.0, 1.5);
    script.jump (1.5 + 0.25, 1.0);   // a quarter of a quarter note ahead

    for (const bool samples : { false, true })
    {
        const auto d = play (script, { samples });
        ASSERT_GT (d.ticks.size(), 200u);
        juce::int64 skipped = 0;
        for (size_t k = 1; k < d.ticks.size(); ++k)
            skipped += d.ticks[k].tick - d.ticks[k - 1].tick - 1;
        if (samples)
            EXPECT_EQ (skipped, 0) << "ticks skipped";
        else
            EXPECT_NEAR ((double) skipped, 24.0, 1.0);
    }
}

// Only a clock that takes input waits for input placed by the rounded position: once the host
// has shown that it rounds, its join window is a step of the grid (at least the host's) wider
// than that of the generator's clock, which takes none; before, no narrower (a position on a
// grid may be rounded to it).
TEST_P (TransportReaderTest, OnlyAClockThatTakesInputJoinsInputAStepOfTheGridLate)
{
    const auto h = GetParam();
    Script script (h.rate, h.bpm, h.block, h.grid);
    script.roll (4.0, 2.0, prerollOf (h), 1);
    script.jump (9.3, 1.0);

    TransportReader::Rules noInput;
    noInput.takesInput = false;
    const auto taking = play (script), notTaking = play (script, noInput);
    ASSERT_EQ (taking.calls.size(), notTaking.calls.size());

    const double step = h.grid > 0 ? script.samplesPerQuarter() / h.grid : 0.0;
    int shown = 0;
    for (size_t k = 0; k < taking.calls.size(); ++k)
    {
        const auto& with = taking.calls[k];
        const auto& without = notTaking.calls[k];
        ASSERT_EQ (with.grid, without.grid) << "call " << k;
        if (with.grid == 0)
        {
            ASSERT_GE (with.join, without.join) << "call " << k;
            continue;
        }
        ++shown;
        ASSERT_GE ((double) (with.join - without.join), std::floor (step)) << "call " << k;
    }
    EXPECT_EQ (shown > 0, h.grid > 0);
}

std::vector<Host> hosts()
{
    std::vector<Host> all;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const double bpm : { 85.0, 110.0, 120.0, 137.0, 174.0 })
            for (const int block : { 64, 512, 4096, 8192 })
                for (const int grid : { 0, 480, 960, 1920, 3840 })
                    all.push_back ({ rate, bpm, block, grid });
    return all;
}

INSTANTIATE_TEST_SUITE_P (Hosts, TransportReaderTest, ::testing::ValuesIn (hosts()));
} // namespace

// A host's tempo outside what a run can play is held to the range: a tempo near 0 would make
// a tick outlast any run and the sample clock count past every number.
TEST (TransportReaderTempo, ATempoOutsideTheRangeIsHeldToIt)
{
    // Above the range, 1000 bpm; and a tick is never shorter than a sample: at 1 kHz, 625 bpm.
    struct Case { double rate, given, taken; };
    const Case cases[] = { { 48000.0, 1.0e-80, 1.0 }, { 48000.0, 0.5, 1.0 }, { 48000.0, 1.0e300, 1000.0 },
                           { 8000.0, 2.3e236, 1000.0 }, { 1000.0, 20000.0, 625.0 }, { 192000.0, 1.0e6, 1000.0 },
                           { 44100.0, 999.99, 999.99 },
                           { 48000.0, -5.0, 120.0 }, { 48000.0, std::numeric_limits<double>::quiet_NaN(), 120.0 },
                           { 48000.0, 137.0, 137.0 }, { 8000.0, 999.0, 999.0 } };

    for (const auto& c : cases)
    {
        TransportReader reader;
        reader.prepare (c.rate);
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (c.given);
        info.setIsPlaying (true);

        double ppq = 0.0;
        for (int call = 0; call < 4; ++call)
        {
            info.setPpqPosition (ppq);
            const auto& plan = reader.read (juce::Optional<juce::AudioPlayHead::PositionInfo> (info), 480);
            int lastSample = -1;
            for (auto s = plan.steps(); ! s.done(); s.next())
            {
                ASSERT_LT (s.step().sample, 480) << c.given;
                ASSERT_GT (s.step().sample, lastSample) << c.given << ": two ticks at one sample";
                lastSample = s.step().sample;
            }
            ppq += 480 * reader.tempo() / (60.0 * c.rate);
        }

        EXPECT_DOUBLE_EQ (reader.tempo(), c.taken) << c.given;
        EXPECT_TRUE (std::isfinite (reader.samplesPerTick())) << c.given;
    }
}
