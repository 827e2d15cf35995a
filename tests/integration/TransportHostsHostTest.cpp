// The products through tonalyx-host as hosts of unusual kinds play them: a roll from a bar
// with a rounded position, calls of no samples or a preroll of several calls before it; jumps
// while playing; loops whose last call ends on the loop's end; a roll from the loop's end or
// past it; stops between quarter notes. The main product and the page player play the demo
// progression (each chord a bar), the generator its active preset over four bars.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "support/HostRunner.h"
#include "support/ProductRuns.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace hosttest;

namespace
{
using namespace producttest;

// Both runs, the demo progression and the generator's bars, end at quarter 16.
constexpr double runQuarters = 16.0;

//==============================================================================
// A roll from bar 2 plays as a roll from 0 does there: from a position a host rounds, after
// a call of no samples, after a preroll of two and a half calls.
class RollFromABarHost : public ::testing::TestWithParam<Setting> {};

TEST_P (RollFromABarHost, EveryNoteOnLandsWhereARollFromZeroPutsIt)
{
    Runs runs (GetParam());
    const double from = 4.0, length = (runQuarters - from) * 96.0;

    // The input's notes from bar 2 on, at their ticks from there; the generator's preset as
    // from 0, as a new instance rolled from there plays it.
    const auto plain = runs.play ({});
    const auto expected = runs.generator() ? noteOns (plain, 0.0, length) : noteOns (plain, from * 96.0, runQuarters * 96.0, -from * 96.0);
    ASSERT_GT (expected.size(), 20u);

    const auto preroll = juce::String (runs.setting.block * 5 / 2);
    for (const auto& options : { juce::StringArray { "--round-ppq", "1920" }, juce::StringArray { "--zero-length-calls", "start" },
                                 juce::StringArray { "--preroll", preroll },
                                 juce::StringArray { "--preroll", preroll, "--round-ppq", "1920", "--zero-length-calls", "start" } })
    {
        SCOPED_TRACE (options.joinIntoString (" "));
        auto args = options;
        args.addArray ({ "--start-at", "4" });
        const auto notes = runs.play (args);
        EXPECT_EQ (noteOns (notes, 0.0, length), expected);
        expectEveryNoteEndsOnce (notes);
    }
}

INSTANTIATE_TEST_SUITE_P (Products, RollFromABarHost,
                          ::testing::Values (Setting { "1", 110.0, 44100.0, 64 }, Setting { "1", 174.0, 48000.0, 2048 },
                                             Setting { "2", 110.0, 44100.0, 64 }, Setting { "2", 174.0, 48000.0, 2048 },
                                             Setting { "0", 110.0, 44100.0, 64 }, Setting { "0", 174.0, 48000.0, 2048 }),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });

//==============================================================================
// A jump while playing, with no stopped call: what sounds at the jump ends at the first
// sample of the call after it. After a jump of more than half a quarter note the ticks go on
// as a fresh roll from the target puts them; after a smaller one they follow the position.
struct JumpCase
{
    Setting setting;
    double at, to;
    bool rounds;
};

void PrintTo (const JumpCase& c, std::ostream* out)
{
    *out << describe (c.setting) << ", a jump from " << c.at << " to " << c.to << (c.rounds ? ", rounded" : "");
}

class JumpHost : public ::testing::TestWithParam<JumpCase> {};

TEST_P (JumpHost, WhatSoundsEndsAtTheJumpAndTheTicksGoOnFromItsTarget)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    juce::StringArray rounding;
    if (c.rounds)
        rounding.addArray ({ "--round-ppq", "1920" });

    auto args = rounding;
    args.addArray ({ "--jump", juce::String (c.at) + ":" + juce::String (c.to) });
    const auto notes = runs.play (args);
    expectEveryNoteEndsOnce (notes);

    // The call that reaches `at` ends there: the jump lies on the tick of that sample.
    const auto jump = (juce::int64) std::llround (runs.ticksAt (runs.sampleAt (c.at)));
    ASSERT_TRUE (soundingBefore (notes, (double) jump).any()) << "nothing sounds at the jump";
    const auto sounding = soundingPast (notes, (double) jump);
    EXPECT_FALSE (sounding.any()) << sounding.count() << " note(s) sound on past the jump at tick " << jump;

    const double after = (runQuarters - c.to) * 96.0;
    const auto played = noteOns (notes, (double) jump, (double) jump + after, (double) -jump);

    if (std::abs (c.at - c.to) > 0.5)
    {
        // Tick 0 lies at the target, between quarter notes too: there the generator starts its
        // preset at once, where a roll from there waits for the next quarter note.
        auto fresh = rounding;
        if (! runs.generator() || c.to == std::floor (c.to))
            fresh.addArray ({ "--start-at", juce::String (c.to) });
        const auto expected = noteOns (runs.play (fresh), 0.0, after);
        ASSERT_GT (expected.size(), 6u);
        EXPECT_EQ (played, expected);
    }
    else if (! runs.generator())
    {
        // The position moved back a little: the input's notes from the target on play at their
        // positions.
        const double target = c.to * 96.0;
        const auto expected = noteOns (runs.play (rounding), target, runQuarters * 96.0, -target);
        ASSERT_GT (expected.size(), 6u);
        EXPECT_EQ (played, expected);
    }
    else
    {
        // The generator goes on from where the position moved to, as a roll plays its preset
        // there: from the tick after the move on, the notes of a roll at the same positions.
        const double shift = (c.to - c.at) * 96.0;
        const double end = runQuarters * 96.0 - std::max (0.0, shift);
        const auto expected = noteOns (runs.play (rounding), c.to * 96.0 + 1.0, end + shift);
        const auto moved = noteOns (notes, (double) jump + 1.0, end, shift);
        ASSERT_GT (expected.size(), 8u);
        EXPECT_EQ (moved, expected);
    }
}

std::vector<JumpCase> jumpCases()
{
    std::vector<JumpCase> all;
    for (const char* flavour : { "1", "2", "0" })
    {
        // Back by 0.2 to just before a chord change, back by 4 and to a quarter note, forward.
        all.push_back ({ { flavour, 110.0, 44100.0, 64 }, 8.125, 7.925, false });
        all.push_back ({ { flavour, 174.0, 48000.0, 2048 }, 8.125, 7.925, true });
        all.push_back ({ { flavour, 110.0, 48000.0, 512 }, 10.25, 6.25, false });
        all.push_back ({ { flavour, 174.0, 44100.0, 2048 }, 10.25, 6.25, true });
        all.push_back ({ { flavour, 110.0, 44100.0, 64 }, 10.25, 6.0, true });
        all.push_back ({ { flavour, 110.0, 44100.0, 2048 }, 5.25, 9.0, false });
    }

    // The generator under small moves, back and ahead: its preset goes on from the target.
    all.push_back ({ { "2", 110.0, 48000.0, 64 }, 10.3, 10.2, true });
    all.push_back ({ { "2", 110.0, 48000.0, 64 }, 10.3, 10.4, true });
    all.push_back ({ { "2", 137.0, 44100.0, 512 }, 8.125, 7.7, false });
    all.push_back ({ { "2", 85.0, 48000.0, 256 }, 6.0, 6.45, false });
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, JumpHost, ::testing::ValuesIn (jumpCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });
//==============================================================================
// Loops whose last call of each pass ends on the loop's end: every pass plays like the first,
// from its own start, also what sounds on into the pass's start.
struct LoopCase
{
    Setting setting;
    int bars;                   // of the loop
    int numerator, denominator; // of the bars: other than 4/4, a chord held over them all
    const char* option;         // a further host option, with its value after a space
};

void PrintTo (const LoopCase& c, std::ostream* out)
{
    *out << describe (c.setting) << ", a loop of " << c.bars << " bar(s) of " << c.numerator << "/" << c.denominator
         << (c.option[0] != 0 ? ", " : "") << c.option;
}

class LoopHost : public ::testing::TestWithParam<LoopCase> {};

TEST_P (LoopHost, EveryPassPlaysLikeTheFirst)
{
    const auto c = GetParam();
    Runs runs (c.setting);

    // Twelve quarter notes of short bars with C-E-G held over them all, or eight bars of 4/4:
    // the demo's (the generator's own).
    juce::File midi;
    double barQuarters = 4.0, quarters = 32.0;
    if (c.numerator != 4 || c.denominator != 4)
    {
        barQuarters = 4.0 * c.numerator / c.denominator;
        quarters = 12.0;
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (c.numerator, c.denominator), 0.0);
        for (int note : { 60, 64, 67 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note), quarters * 96.0);
        }
        midi = runs.dir.getChildFile ("short-bars.mid");
        writeMidi (midi, track);
    }

    juce::StringArray args { "--loop-bars", juce::String (c.bars), "--bars", juce::String (quarters / barQuarters) };
    if (c.option[0] != 0)
        args.addTokens (c.option, " ", {});
    const auto notes = runs.play (args, midi);
    expectEveryNoteEndsOnce (notes);

    const auto pass = (juce::int64) std::llround (c.bars * barQuarters * 96.0);
    const auto passes = (int) std::llround (quarters * 96.0) / pass;
    ASSERT_GE (passes, 3);
    std::vector<std::vector<On>> played ((size_t) passes);
    for (int p = 0; p < passes; ++p)
    {
        const auto start = p * pass;
        for (auto on : noteOns (notes, (double) start, (double) (start + pass), (double) -start))
            played[(size_t) p].push_back (on);
        std::sort (played[(size_t) p].begin(), played[(size_t) p].end());
    }

    ASSERT_FALSE (played[0].empty());
    for (int p = 1; p < passes; ++p)
        EXPECT_EQ (played[(size_t) p], played[0]) << "pass " << p + 1;
}

std::vector<LoopCase> loopCases()
{
    std::vector<LoopCase> all;
    for (const char* flavour : { "1", "2", "0" })
    {
        all.push_back ({ { flavour, 110.0, 44100.0, 64 }, 1, 4, 4, "" });
        all.push_back ({ { flavour, 174.0, 48000.0, 2048 }, 2, 4, 4, "--round-ppq 1920" });
        all.push_back ({ { flavour, 110.0, 48000.0, 512 }, 1, 3, 8, "" });
        all.push_back ({ { flavour, 174.0, 44100.0, 64 }, 1, 3, 8, "--zero-length-calls 3" });
        all.push_back ({ { flavour, 120.0, 48000.0, 512 }, 1, 1, 8, "--round-ppq 1920" });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, LoopHost, ::testing::ValuesIn (loopCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });

//==============================================================================
// A roll from the loop's end or past it, the loop reported: it plays on as a plain roll from
// there, with no wrap.
struct PastLoopCase
{
    Setting setting;
    double from;
    bool rounds;
};

void PrintTo (const PastLoopCase& c, std::ostream* out)
{
    *out << describe (c.setting) << ", from " << c.from << " past a loop of a bar" << (c.rounds ? ", rounded" : "");
}

class PastLoopHost : public ::testing::TestWithParam<PastLoopCase> {};

TEST_P (PastLoopHost, PlaysAsAPlainRollFromThere)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    juce::StringArray args { "--start-at", juce::String (c.from) };
    if (c.rounds)
        args.addArray ({ "--round-ppq", "1920" });

    const auto plain = runs.play (args);
    ASSERT_GT (noteOns (plain, 0.0, 1e9).size(), 10u);
    args.addArray ({ "--loop-bars", "1" });
    const auto looped = runs.play (args);
    EXPECT_EQ (looped, plain);
    expectEveryNoteEndsOnce (looped);
}

std::vector<PastLoopCase> pastLoopCases()
{
    std::vector<PastLoopCase> all;
    for (const char* flavour : { "1", "2", "0" })
    {
        all.push_back ({ { flavour, 110.0, 44100.0, 64 }, 4.0, false });
        all.push_back ({ { flavour, 174.0, 48000.0, 2048 }, 4.0, true });
        all.push_back ({ { flavour, 110.0, 48000.0, 512 }, 5.0, false });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, PastLoopHost, ::testing::ValuesIn (pastLoopCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });

//==============================================================================
// A stop between quarter notes, short or longer: what sounds ends at the stop, and the roll
// after it plays as a new instance rolled from there.
struct StopCase
{
    Setting setting;
    double at;
    int ms;
    int preroll;
    const char* option;     // a further host option, with its value after a space
};

void PrintTo (const StopCase& c, std::ostream* out)
{
    *out << describe (c.setting) << ", a stop at " << c.at << " for " << c.ms << " ms, preroll " << c.preroll
         << (c.option[0] != 0 ? ", " : "") << c.option;
}

class StopHost : public ::testing::TestWithParam<StopCase> {};

TEST_P (StopHost, TheRollAfterTheStopPlaysAsANewInstanceRolledFromThere)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    juce::StringArray common { "--preroll", juce::String (c.preroll) };
    if (c.option[0] != 0)
        common.addTokens (c.option, " ", {});

    auto args = common;
    args.addArray ({ "--stop-play", juce::String (c.at) + ":" + juce::String (c.ms) });
    const auto notes = runs.play (args);
    expectEveryNoteEndsOnce (notes);

    // The stop stands for whole blocks, then the preroll plays, then the roll from `at`.
    const auto stop = runs.sampleAt (c.at);
    const auto block = c.setting.block;
    const auto standing = ((juce::int64) std::llround (c.ms * c.setting.rate / 1000.0) + block - 1) / block * block;
    const double restart = runs.ticksAt (stop + standing + c.preroll);

    // Nothing sounds past the stop.
    const auto stopTick = (juce::int64) std::llround (runs.ticksAt (stop));
    std::bitset<128> sounding;
    for (const auto& e : notes)
        if (e.tick <= stopTick)
            sounding.set ((size_t) e.bytes[1], isOn (e));
    EXPECT_FALSE (sounding.any()) << sounding.count() << " note(s) sound on past the stop at tick " << stopTick;

    auto fresh = common;
    fresh.addArray ({ "--start-at", juce::String (c.at) });
    const double after = (runQuarters - c.at) * 96.0;
    const auto expected = noteOns (runs.play (fresh), 0.0, after, restart);
    ASSERT_GT (expected.size(), 6u);
    EXPECT_EQ (noteOns (notes, restart - 0.5, restart + after), expected);
}

std::vector<StopCase> stopCases()
{
    std::vector<StopCase> all;
    for (const char* flavour : { "1", "2", "0" })
    {
        all.push_back ({ { flavour, 110.0, 44100.0, 64 }, 6.3, 50, 0, "" });
        all.push_back ({ { flavour, 174.0, 48000.0, 2048 }, 7.6, 300, 0, "--round-ppq 1920" });
        all.push_back ({ { flavour, 110.0, 48000.0, 512 }, 9.45, 300, 752, "--round-ppq 1920" });
        all.push_back ({ { flavour, 110.0, 44100.0, 128 }, 6.3, 50, 0, "--zero-length-calls 1" });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, StopHost, ::testing::ValuesIn (stopCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });
} // namespace
