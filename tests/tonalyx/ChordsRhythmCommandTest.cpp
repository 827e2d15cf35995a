/*
 * Checks `tonalyx chords rhythm`, which prints the chord start ticks for a harmonic-rhythm style,
 * a bar count and a chord count on a "starts:" line. The tests compare that line as text and check
 * that a seed reproduces its starts. Missing, out-of-range or unknown arguments must exit 2 with
 * the usage line.
 */
#include <gtest/gtest.h>

#include "support/HostRunner.h"

namespace
{
// Splits a command written as one line on spaces and puts "chords" in front; there is no quoting,
// so no word can hold a space.
juce::StringArray chordsArgs (const juce::String& line)
{
    auto args = juce::StringArray::fromTokens (line, " ", "");
    args.insert (0, "chords");
    return args;
}

// The starts line may be bare ("starts:") when there are none.
juce::String startsOf (const hosttest::HostRun& run)
{
    // When no line starts with "starts:" the result is "(no starts line)", which matches no
    // expected value, so a missing line fails instead of reading as empty.
    for (const auto& line : run.lines())
        if (line.startsWith ("starts:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return "(no starts line)";
}
}

TEST (ChordsRhythmCommand, PrintsTheChordStartsOfAStyle)
{
    // Straight with 16 chords over 8 bars puts a start every 192 ticks from 1. With 17 chords the
    // starts line is empty, but the exit is still 0.
    const std::pair<const char*, const char*> cases[] = {
        { "rhythm --style backfocus --bars 4 --chords 3", "1 1153 1345" },
        { "rhythm --style STRAIGHT --bars 8 --chords 16 --seed 3",
          "1 193 385 577 769 961 1153 1345 1537 1729 1921 2113 2305 2497 2689 2881" },
        { "rhythm --style loose --bars 1 --chords 4", "0 96 192 288" },
        { "rhythm --style straight --bars 7 --chords 2", "1537 1921" },
        { "rhythm --style straight --bars 8 --chords 17", "" },
    };

    for (const auto& [line, starts] : cases)
    {
        const auto run = hosttest::runTool (chordsArgs (line), 60);
        ASSERT_EQ (run.exitCode, 0) << line << "\n" << run.output;
        EXPECT_EQ (startsOf (run), starts) << line;
    }
}

TEST (ChordsRhythmCommand, TheSameSeedPrintsTheSameStartsAndSeedsDiffer)
{
    juce::StringArray printed;

    // Each seed runs twice: the same seed must print the same 14 starts, and the six seeds
    // together must print at least two different lines.
    for (int seed = 1; seed <= 6; ++seed)
    {
        const auto line = "rhythm --style loose --bars 8 --chords 14 --seed " + juce::String (seed);
        const auto first = hosttest::runTool (chordsArgs (line), 60);
        const auto second = hosttest::runTool (chordsArgs (line), 60);
        ASSERT_EQ (first.exitCode, 0) << first.output;
        EXPECT_EQ (juce::StringArray::fromTokens (startsOf (first), " ", "").size(), 14) << first.output;
        EXPECT_EQ (startsOf (first), startsOf (second));
        printed.addIfNotAlreadyThere (startsOf (first));
    }

    EXPECT_GT (printed.size(), 1);
}

TEST (ChordsRhythmCommand, RefusesMissingOrUnusableCounts)
{
    for (const auto* line : { "rhythm --bars 4 --chords 3", "rhythm --style straight --chords 3", "rhythm --style straight --bars 4",
                              "rhythm --style straight --bars 0 --chords 3", "rhythm --style straight --bars 65 --chords 3",
                              "rhythm --style straight --bars 4 --chords 257", "rhythm --style straight --bars 4 --chords -1",
                              "rhythm --style straight --bars four --chords 3", "rhythm --style straight --bars 4 --chords 3 --seed x",
                              "rhythm --style straight --bars 4 --chords 3 --tempo 120" })
    {
        const auto run = hosttest::runTool (chordsArgs (line), 60);
        EXPECT_EQ (run.exitCode, 2) << line << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("usage: tonalyx chords")) << line << "\n" << run.output;
    }
}
