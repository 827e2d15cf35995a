/*
 * Checks the bass lines built from each style's figures. drawsOf replays the first two random
 * draws on a copy of the state's generator to predict the layout and, for one figure, its index.
 * Each test then searches seeds until the predicted layout matches its case, runs applyBassNotes,
 * and compares the written notes with notes computed from the figure's degrees. A value naming no
 * style with figures must leave the bass notes empty and take no draw from the generator.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/BassLineBuilder.h"
#include "chords/StyleBassPatterns.h"
#include "BassLineTestSupport.h"

using namespace basstest;
using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// The three layouts the first draw chooses between: one figure repeated over the chords, several
// figures chained one after another, or one figure stretched over all the chords.
enum class Way
{
    repeat,
    chain,
    stretch
};

// The rule's first draws: how the figures are laid out and, for one figure, which.
struct Draws
{
    Way way;
    int pattern;
};

// probe is taken by value, so drawing here leaves the caller's generator untouched. nextInt (5678)
// % 100 gives 0..99: 0–79 is repeat, 80–89 chain, 90–99 stretch. A draw of 1285, for example,
// gives 85, a chain. The second draw picks a figure index in [0, patternCount), so patternCount
// must be above zero.
Draws drawsOf (juce::Random probe, int patternCount)
{
    const int v = probe.nextInt (5678) % 100;
    const Way way = v <= 79 ? Way::repeat : v <= 89 ? Way::chain : Way::stretch;
    return { way, probe.nextInt (patternCount) };
}

// Uses the builder's own octave-aware lookup, so the expected notes come from the same scale and
// degree mapping as the code under test.
std::vector<int> notesForDegrees (const ScaledState& s, const std::vector<int>& degrees)
{
    std::vector<int> notes;
    for (int degree : degrees)
        notes.push_back (BassLineBuilder::noteForDegreeWithOctaves (s.state->scaleNotes, degree));
    return notes;
}
}

TEST (StyleBassPatterns, EachStyleHasItsFiguresOfFourOrEightDegrees)
{
    // Each pair is a style name and its expected figure count. "house" and the empty name both
    // have none, and getPatterns must still return an empty list for them.
    const std::pair<const char*, size_t> styles[] = { { "trance", 43 }, { "psytrance", 8 }, { "trap", 7 }, { "house", 0 }, { "", 0 } };

    for (const auto& [style, count] : styles)
    {
        const auto& patterns = StyleBassPatterns::getPatterns (style);
        EXPECT_EQ (patterns.size(), count) << style;
        for (const auto& pattern : patterns)
            EXPECT_TRUE (pattern.size() == 4 || pattern.size() == 8) << style;
    }
}

TEST (StyleBassPatterns, TheFirstTranceFigureInCMajorPlaysDownFromTheRoot)
{
    const auto& trance = StyleBassPatterns::getPatterns ("trance");
    // Guards the hand-made expectation below: with 36 as the C major root, degrees -1, -4 and -3
    // step down the scale to 35, 29 and 31.
    ASSERT_THAT (trance[0], ElementsAre (0, -1, -4, -3));

    // Only the first seed predicted to repeat figure 0 is checked; the test returns as soon as it
    // has been.
    for (juce::int64 seed = 0; seed < 100000; ++seed)
    {
        ScaledState s (0, "Major", seed, 4);
        const auto draws = drawsOf (s.probe(), (int) trance.size());
        if (draws.way != Way::repeat || draws.pattern != 0)
            continue;

        BassLineBuilder::applyBassNotes (*s.state, "from chordlist trance");
        EXPECT_THAT (s.notes(), ElementsAre (36, 35, 29, 31));
        return;
    }

    // Reached only when none of the 100000 seeds drew a repeat of figure 0.
    FAIL() << "no seed repeats the first figure";
}

TEST (StyleBassPatterns, FiguresAreRepeatedOrStretchedOverTheChords)
{
    struct Case
    {
        const char* style;
        Way way;
        size_t patternLength;
        int chords;
        std::vector<int> entries;      // the figure's entries, chord by chord
    };
    // Repeat wraps the entries modulo the figure length: 6 chords over 4 entries give 0,1,2,3,0,1.
    // Stretch spreads the figure over the chords: 8 entries on 4 chords take every second one, 4
    // entries on 8 chords play each twice, and 4 entries on 6 chords give 0,0,1,2,2,3.
    const Case cases[] = {
        { "trance", Way::repeat, 4, 6, { 0, 1, 2, 3, 0, 1 } },
        { "trance", Way::repeat, 8, 10, { 0, 1, 2, 3, 4, 5, 6, 7, 0, 1 } },
        { "trap", Way::repeat, 4, 3, { 0, 1, 2 } },
        { "trance", Way::stretch, 8, 4, { 0, 2, 4, 6 } },
        { "trance", Way::stretch, 4, 8, { 0, 0, 1, 1, 2, 2, 3, 3 } },
        { "psytrance", Way::stretch, 4, 6, { 0, 0, 1, 2, 2, 3 } },
        { "trap", Way::stretch, 4, 1, { 0 } },
    };

    for (const auto& c : cases)
    {
        const auto& patterns = StyleBassPatterns::getPatterns (c.style);
        bool tried = false;

        // tried ends the search after the first seed whose layout and figure length match the
        // case.
        for (juce::int64 seed = 0; seed < 100000 && ! tried; ++seed)
        {
            ScaledState s (9, "Minor", seed, c.chords);
            const auto draws = drawsOf (s.probe(), (int) patterns.size());
            const auto& pattern = patterns[(size_t) draws.pattern];
            if (draws.way != c.way || pattern.size() != c.patternLength)
                continue;

            tried = true;
            BassLineBuilder::applyBassNotes (*s.state, juce::String ("from chordlist ") + c.style);
            std::vector<int> degrees;
            for (int entry : c.entries)
                degrees.push_back (pattern[(size_t) entry]);
            EXPECT_THAT (s.notes(), ElementsAreArray (notesForDegrees (s, degrees))) << c.style << " " << c.chords;
        }

        // Fails the case when no seed produced its layout with a figure of its length.
        EXPECT_TRUE (tried) << c.style << " " << c.chords;
    }
}

TEST (StyleBassPatterns, ChainedFiguresFollowEachOtherWithoutRepeating)
{
    const auto& patterns = StyleBassPatterns::getPatterns ("psytrance");
    int chains = 0;

    // With the 80/10/10 split, about one seed in ten chains, so 2000 seeds leave a wide margin
    // above the 50 chains required at the end.
    for (juce::int64 seed = 0; seed < 2000; ++seed)
    {
        // 13 chords give three whole figures of four and a one-note tail.
        ScaledState s (0, "Major", seed, 13);
        if (drawsOf (s.probe(), (int) patterns.size()).way != Way::chain)
            continue;

        ++chains;
        BassLineBuilder::applyBassNotes (*s.state, "from chordlist psytrance");
        const auto notes = s.notes();
        ASSERT_EQ (notes.size(), 13u);

        // Four figures of four: whole figures, each unlike the one before.
        std::vector<int> previous;
        for (size_t start = 0; start < 13; start += 4)
        {
            const auto end = std::min<size_t> (start + 4, 13);
            int matching = -1;
            // Takes the first figure whose notes begin the chunk. For the one-note tail, that is
            // any figure starting on that note.
            for (size_t i = 0; i < patterns.size() && matching < 0; ++i)
                if (std::equal (notes.begin() + (long) start, notes.begin() + (long) end,
                                notesForDegrees (s, patterns[i]).begin()))
                    matching = (int) i;

            ASSERT_GE (matching, 0) << "seed " << seed << " chord " << start;
            const auto figure = notesForDegrees (s, patterns[(size_t) matching]);
            // Only whole chunks must differ from the figure before. The first chunk is compared
            // with the empty previous, so it always passes.
            if (end - start == 4)
                EXPECT_NE (figure, previous) << "seed " << seed;
            previous = figure;
        }
    }

    EXPECT_GT (chains, 50);
}

TEST (StyleBassPatterns, AStyleWithoutFiguresLeavesNoBassNotesAndDrawsNothing)
{
    // No style, a style without figures, a near-miss name and two style names together: each must
    // produce nothing.
    for (const auto* value : { "from chordlist", "from chordlist house", "from chordlist trancey", "from chordlist trance trap" })
    {
        ScaledState s (0, "Major", 5, 4);
        // The copy taken before the call must give the same next draw as the state's generator
        // afterwards, which proves that applyBassNotes drew nothing.
        auto before = s.probe();
        BassLineBuilder::applyBassNotes (*s.state, value);
        EXPECT_TRUE (s.state->bassNotes.isEmpty()) << value;
        EXPECT_EQ (s.state->random.nextInt64(), before.nextInt64()) << value;
    }
}
