/*
 * Tests HarmonicRhythm::getChordStarts and the applyStyle rule that writes its result into a
 * ChordGenerationState. Starts are ticks at 384 per bar on a 48-tick eighth-note grid: a single
 * bar starts at tick 0, longer shapes one tick past the grid. The tests pin shapes whose tables
 * leave one choice, measure the odds of a two-way choice, sweep every covered shape for count,
 * grid and order, and check how multi-bar shapes are built from repeated or redrawn blocks. The
 * same seed must always give the same starts.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <set>

#include "chords/HarmonicRhythm.h"
#include "harmony/ScaleModel.h"
#include "../harmony/HarmonyTestSupport.h"

using namespace harmonytest;
using ::testing::ElementsAreArray;

namespace
{
// Seeds the Random through ChordGenerationState::scrambleSeed, so a given test seed always yields
// the same draw sequence.
std::vector<int> startsFor (const juce::String& style, int bars, int chords, juce::int64 seed)
{
    juce::Random random (ChordGenerationState::scrambleSeed (seed));
    return vec (HarmonicRhythm::getChordStarts (style, bars, chords, random));
}

// everyTicks (1, 192, 8) gives 1, 193, 385, ..., 1345: one start every half bar.
std::vector<int> everyTicks (int first, int step, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back (first + i * step);
    return out;
}

// An empty starts list means the shape gets no starts at all.
struct FixedRhythmCase
{
    const char* style;
    int bars;
    int chords;
    std::vector<int> starts;
};

// Lets gtest print a readable name for each parameter when a case fails.
std::ostream& operator<< (std::ostream& os, const FixedRhythmCase& c)
{
    return os << c.style << " " << c.bars << " bars " << c.chords << " chords";
}

class FixedRhythm : public ::testing::TestWithParam<FixedRhythmCase>
{
};
}

// Shapes whose table lists one pattern only come out the same for every seed.
TEST_P (FixedRhythm, GivesTheOnlyPatternForEverySeed)
{
    // Twenty seeds: a shape with one pattern must not depend on the draw.
    const auto& c = GetParam();
    for (juce::int64 seed = 0; seed < 20; ++seed)
        EXPECT_THAT (startsFor (c.style, c.bars, c.chords, seed), ElementsAreArray (c.starts)) << "seed " << seed;
}

// The 7-bar, 2-chord case gives 1537 and 1921, one tick past the starts of bars 5 and 6; 17 chords
// over 8 bars and 7 chords in one bar are beyond the tables and give nothing.
INSTANTIATE_TEST_SUITE_P (
    HarmonicRhythm, FixedRhythm,
    ::testing::Values (
        // Bar 4, beats 1 and 3.
        FixedRhythmCase { "backfocus", 4, 3, { 1, 1153, 1345 } },
        FixedRhythmCase { "backfocus", 4, 1, { 1 } },
        FixedRhythmCase { "backfocus", 4, 8, everyTicks (1, 192, 8) },
        FixedRhythmCase { "straight", 8, 16, everyTicks (1, 192, 16) },
        FixedRhythmCase { "straight", 8, 8, everyTicks (1, 384, 8) },
        FixedRhythmCase { "straight", 8, 17, {} },
        // One bar: the grid ticks themselves, for any style.
        FixedRhythmCase { "straight", 1, 4, { 0, 96, 192, 288 } },
        FixedRhythmCase { "loose", 1, 5, { 0, 96, 192, 288, 336 } },
        FixedRhythmCase { "house", 1, 6, { 0, 96, 144, 192, 288, 336 } },
        FixedRhythmCase { "house", 1, 7, {} },
        // Block-wise with the straight table: 4 bars, 9 chords is no backfocus shape.
        FixedRhythmCase { "backfocus", 4, 9, { 1, 193, 385, 577, 769, 961, 1153, 1345, 1441 } },
        FixedRhythmCase { "straight", 4, 4, { 1, 385, 769, 1153 } },
        FixedRhythmCase { "jazz", 2, 12, { 1, 97, 145, 193, 289, 337, 385, 481, 529, 577, 673, 721 } },
        FixedRhythmCase { "loose", 2, 5, { 1, 193, 385, 577, 721 } },
        // 7 bars, 2 chords: no pattern for 0 chords in blocks 0 and 1, none in bar 7.
        FixedRhythmCase { "straight", 7, 2, { 1537, 1921 } },
        FixedRhythmCase { "straight", 2, 0, {} },
        FixedRhythmCase { "backfocus", 4, 0, {} },
        FixedRhythmCase { "loose", 1, 0, {} },
        FixedRhythmCase { "loose", 0, 4, {} },
        FixedRhythmCase { "loose", -3, 4, {} },
        FixedRhythmCase { "straight", 2, 13, {} }));

TEST (HarmonicRhythm, TwoBarsStraightTwoChordsFavoursTheStartOfBarTwoTwoToOne)
{
    // An unscrambled Random shared by all 3000 calls, so each call continues the same draw
    // sequence.
    juce::Random random (7);
    int barTwo = 0, beatThree = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const auto starts = vec (HarmonicRhythm::getChordStarts ("straight", 2, 2, random));
        // 385 is one tick past the start of bar 2, and 577 is one tick past beat 3 of bar 2 (1 +
        // 384 + 192).
        if (starts == std::vector<int> { 1, 385 })
            ++barTwo;
        else if (starts == std::vector<int> { 1, 577 })
            ++beatThree;
        else
            FAIL() << "unexpected starts " << ::testing::PrintToString (starts);
    }

    // The bar-two pattern must turn up about twice as often; the bounds allow for sampling spread
    // over 3000 draws.
    const double ratio = (double) barTwo / beatThree;
    EXPECT_GT (ratio, 1.75);
    EXPECT_LT (ratio, 2.3);
}

// Every table's pattern under n holds n starts: for shapes whose tables cover the counts,
// each style gives as many ascending starts on the eighth-note grid as chords.
TEST (HarmonicRhythm, CoveredShapesGiveOneStartPerChordOnTheGrid)
{
    // The most chords each bar count is swept up to; 7 bars are not swept.
    const std::pair<int, int> maxChordsForBars[] = { { 1, 6 }, { 2, 12 }, { 3, 12 }, { 4, 24 }, { 5, 20 }, { 6, 24 }, { 8, 16 } };

    // "other" is no named style, yet it must cover these shapes too.
    for (const auto* style : { "backfocus", "straight", "loose", "other" })
    {
        for (const auto& [bars, maxChords] : maxChordsForBars)
        {
            for (int chords = 1; chords <= maxChords; ++chords)
            {
                for (juce::int64 seed = 0; seed < 30; ++seed)
                {
                    const auto starts = startsFor (style, bars, chords, seed);
                    const auto where = juce::String (style) + " " + juce::String (bars) + "/" + juce::String (chords)
                                       + " seed " + juce::String (seed);
                    ASSERT_EQ ((int) starts.size(), chords) << where;

                    // A single bar starts on tick 0 and longer shapes on tick 1, so the grid check
                    // subtracts the matching offset.
                    const int offset = bars == 1 ? 0 : 1;
                    for (size_t i = 0; i < starts.size(); ++i)
                    {
                        // Each start must lie on a 48-tick eighth-note step after the offset.
                        ASSERT_EQ ((starts[i] - offset) % 48, 0) << where;
                        // And inside the bars: 4 bars end before tick 1536.
                        ASSERT_LT (starts[i], bars * 384) << where;
                        if (i > 0)
                            ASSERT_GT (starts[i], starts[i - 1]) << where;
                    }
                }
            }
        }
    }
}

TEST (HarmonicRhythm, FiveBarsFiveChordsGiveTwoThenThreeAndNothingInBarFive)
{
    for (juce::int64 seed = 0; seed < 50; ++seed)
    {
        // Two chords in the first two bars (before 768), the third from bar 3 on, and the last
        // before bar 5 starts at 1536.
        const auto starts = startsFor ("straight", 5, 5, seed);
        ASSERT_EQ (starts.size(), 5u);
        EXPECT_LT (starts[1], 768);
        EXPECT_GE (starts[2], 769);
        EXPECT_LT (starts[4], 1536);
    }
}

TEST (HarmonicRhythm, EightLooseBarsRepeatOneTwoBarBlock)
{
    std::set<std::vector<int>> firstBlocks;

    for (juce::int64 seed = 0; seed < 50; ++seed)
    {
        const auto starts = startsFor ("loose", 8, 8, seed);
        ASSERT_EQ (starts.size(), 8u);
        // Each start repeats two chords later, 768 ticks (two bars) on: one two-bar, two-chord
        // block laid down four times.
        for (size_t i = 2; i < 8; ++i)
            EXPECT_EQ (starts[i], starts[i - 2] + 768) << "seed " << seed;
        // The first block of each seed is kept to count how many patterns the 50 seeds reach.
        firstBlocks.insert ({ starts[0], starts[1] });
    }

    // All three two-chord loose patterns turn up.
    EXPECT_EQ (firstBlocks.size(), 3u);
}

// Up to five bars, a block that is not the last takes a pattern unlike the one drawn
// for it first; the last block draws anew.
TEST (HarmonicRhythm, FourBarsSixChordsGiveTwoThreeChordBlocks)
{
    // The straight block table's three-chord patterns, in list order.
    const std::vector<int> patterns[] = { { 1, 193, 385 }, { 1, 385, 577 } };
    std::set<std::vector<int>> secondBlocks;

    for (juce::int64 seed = 0; seed < 100; ++seed)
    {
        juce::Random random (ChordGenerationState::scrambleSeed (seed));
        // A copy of the Random sees the first draw getChordStarts will make; nextInt (2) picks one
        // of the two listed patterns.
        auto probe = random;
        const int firstDrawn = probe.nextInt (2);

        const auto starts = vec (HarmonicRhythm::getChordStarts ("straight", 4, 6, random));
        ASSERT_EQ (starts.size(), 6u);
        // The first block must hold the other pattern than the one first drawn for it.
        EXPECT_EQ (std::vector<int> (starts.begin(), starts.begin() + 3), patterns[1 - firstDrawn]) << "seed " << seed;
        // Shifted back by 768 ticks so the second block compares against the block-relative
        // patterns; over 100 seeds both must appear.
        secondBlocks.insert ({ starts[3] - 768, starts[4] - 768, starts[5] - 768 });
    }

    EXPECT_EQ (secondBlocks, (std::set<std::vector<int>> { patterns[0], patterns[1] }));
}

TEST (HarmonicRhythm, TheSameSeedGivesTheSameStarts)
{
    for (const auto* style : { "backfocus", "straight", "loose" })
        for (int bars : { 1, 3, 4, 7 })
            EXPECT_EQ (startsFor (style, bars, bars * 2, 99), startsFor (style, bars, bars * 2, 99));
}

TEST (HarmonicRhythm, TheRuleReadsTheCountsIgnoresCaseAndReplacesEarlierStarts)
{
    ScaleModel scale;
    const FixedRhythmCase cases[] = {
        { "BackFocus", 4, 3, { 1, 1153, 1345 } },
        { "STRAIGHT", 8, 8, everyTicks (1, 384, 8) },
        { "Loose", 2, 5, { 1, 193, 385, 577, 721 } },
        { "straight", 2, 0, {} },
    };

    for (const auto& c : cases)
    {
        // A fresh state per case, with its bar and chord counts set before the rule runs.
        ChordGenerationState state (scale, 3, false);
        state.barCount = c.bars;
        state.chordCount = c.chords;
        // Starts left from before, which the rule must replace, even with no starts for 0 chords.
        state.harmonicRhythm = arr ({ 5, 6, 7, 8 });
        HarmonicRhythm::applyStyle (state, c.style);
        EXPECT_THAT (vec (state.harmonicRhythm), ElementsAreArray (c.starts)) << c;
    }
}
