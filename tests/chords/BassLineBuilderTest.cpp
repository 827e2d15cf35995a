/*
 * Tests BassLineBuilder in three areas. First, reading a "bars,chords" value into clamped counts.
 * Second, turning scale degrees into MIDI notes in a direct form and an octave-folding form.
 * Third, applyBassNotes, which picks a method by name and fills bassNotes with one note per chord.
 * Many tests predict the builder's random choices by copying the state's Random through probe()
 * before the call and replaying its first draws. These tests therefore depend on the order in
 * which each method draws. Degrees are recovered from notes as note minus 36 looked up in
 * scaleNotes.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <set>

#include "chords/BassLineBuilder.h"
#include "BassLineTestSupport.h"

using namespace basstest;
using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Root pitch classes in semitones above C, passed as ScaledState roots.
constexpr int C = 0, D = 2, A = 9;

// A raw value for applyBarsAndChords and the counts it should leave.
struct BarsAndChordsCase
{
    const char* value;
    int bars;
    int chords;
};
}

// Exactly two comma-separated fields are read; a trailing comma is allowed. One or three fields
// leave the starting counts. Each field reads its leading number, so "4bars" gives 4 and "x" gives
// 0. Each is then clamped, and overflowing digits clamp to the limit instead of wrapping.
TEST (BassLineBuilder, BarsAndChordsAreReadAsTwoLimitedNumbers)
{
    // The state starts with 2 bars and 2 chords.
    const BarsAndChordsCase cases[] = {
        { "4,8", 4, 8 },
        { "4,8,", 4, 8 },
        { " 3 , 5", 3, 5 },
        { "+4,+8", 4, 8 },
        { "4bars,8chords", 4, 8 },
        { "4", 2, 2 },
        { "4,8,2", 2, 2 },
        { "", 2, 2 },
        // Limits: bars 1..64, chords 0..256.
        { "x,y", 1, 0 },
        { "0,0", 1, 0 },
        { "-3,-5", 1, 0 },
        { "64,256", 64, 256 },
        { "65,257", 64, 256 },
        { "99999999999999,99999999999999", 64, 256 },
        { "-99999999999999,3", 1, 3 },
    };

    ScaleModel scale;
    for (const auto& c : cases)
    {
        // A fresh state for each case, so every value is applied to the starting 2 bars and 2
        // chords.
        ChordGenerationState state (scale, 1, false);
        BassLineBuilder::applyBarsAndChords (state, c.value);
        EXPECT_EQ (state.barCount, c.bars) << c.value;
        EXPECT_EQ (state.chordCount, c.chords) << c.value;
        // The total length follows the bars at 384 ticks each: "4,8" gives 1536.
        EXPECT_EQ (state.totalLengthInTicks, c.bars * 384) << c.value;
    }
}

TEST (BassLineBuilder, DegreesBecomeNotesFromThirtySix)
{
    // direct is 36 plus scaleNotes[degree], or 36 alone when the degree is outside the scale.
    // withOctaves wraps the degree and shifts by 12 per wrap. For example, degree -1 in C major
    // gives 36 + 11 - 12 = 35.
    struct Case
    {
        int root;
        const char* scale;
        int degree;
        int direct;
        int withOctaves;
    };
    const Case cases[] = {
        { C, "Major", 0, 36, 36 },
        { C, "Major", 6, 47, 47 },
        { C, "Major", 7, 36, 48 },
        { C, "Major", 14, 36, 60 },
        { C, "Major", -1, 36, 35 },
        { C, "Major", -4, 36, 29 },
        { C, "Major", -7, 36, 24 },
        { C, "Major", -8, 36, 23 },
        { A, "Minor", 0, 45, 45 },
        { A, "Minor", 2, 48, 48 },
        { A, "Minor", -1, 36, 43 },
        // Five notes: degrees 5 and 6 are missing (direct form) or reach the next octave.
        { C, "Major Pentatonic", 5, 36, 48 },
        { D, "Major Pentatonic", 6, 36, 52 },
        { C, "Major Pentatonic", -5, 36, 24 },
        { C, "Major Pentatonic", -1, 36, 33 },
    };

    for (const auto& c : cases)
    {
        ScaledState s (c.root, c.scale, 1, 1);
        EXPECT_EQ (BassLineBuilder::noteForDegreeDirect (s.state->scaleNotes, c.degree), c.direct) << c.scale << " " << c.degree;
        EXPECT_EQ (BassLineBuilder::noteForDegreeWithOctaves (s.state->scaleNotes, c.degree), c.withOctaves)
            << c.scale << " " << c.degree;
    }

    // With an empty scale, both forms fall back to 36.
    EXPECT_EQ (BassLineBuilder::noteForDegreeWithOctaves ({}, 3), 36);
    EXPECT_EQ (BassLineBuilder::noteForDegreeDirect ({}, 3), 36);
}

// A note byte keeps 7 bits: notes outside 0..127 would sound as other notes.
TEST (BassLineBuilder, NotesFarFromTheBassRegionFoldByOctavesIntoMidiRange)
{
    // Root 11 with degrees ±200 reaches far outside 0..127. Each folded note must still keep the
    // pitch class of the scale note its degree wraps to.
    for (const auto* scaleName : { "Major", "Minor Pentatonic", "Chromatic" })
    {
        ScaledState s (11, scaleName, 1, 1);
        const auto& scaleNotes = s.state->scaleNotes;
        const int n = scaleNotes.size();

        for (int degree = -200; degree <= 200; ++degree)
        {
            const int note = BassLineBuilder::noteForDegreeWithOctaves (scaleNotes, degree);
            // C++ % keeps the sign of the dividend, so -1 % 7 is -1; adding n and taking % again
            // gives 6.
            const int index = ((degree % n) + n) % n;
            ASSERT_TRUE (juce::isPositiveAndNotGreaterThan (note, 127)) << scaleName << " degree " << degree << " -> " << note;
            ASSERT_EQ (note % 12, scaleNotes[index] % 12) << scaleName << " degree " << degree;
        }
    }

    // The direct form folds too. For 120 + 36 = 156, it drops octaves until 122 fits. For -50 + 36
    // = -14, it adds two octaves to reach 10.
    const juce::Array<int> farScale { 120, 122 };
    EXPECT_EQ (BassLineBuilder::noteForDegreeDirect (farScale, 1), 122);
    EXPECT_EQ (BassLineBuilder::noteForDegreeDirect (juce::Array<int> { -50 }, 0), 10);
}

// Only exact method names act. Partial names, a leading space and a trailing number after "from
// quenlow chordlist" name nothing, and bassNotes ends up empty rather than left as it was.
TEST (BassLineBuilder, ValuesNamingNoMethodLeaveNoBassNotes)
{
    for (const auto* value : { "", "generate", "from quenlow", "from quenlow chordlist 2", "algorithm", " generated" })
    {
        ScaledState s (C, "Major", 1, 4);
        s.state->bassNotes = arr ({ 40, 41 });
        BassLineBuilder::applyBassNotes (*s.state, value);
        EXPECT_TRUE (s.state->bassNotes.isEmpty()) << value;
    }
}

TEST (BassLineBuilder, EveryMethodMakesOneNotePerChordInsideTheScale)
{
    // Method names match without regard to case ("GENERATED", "From Chordlist Trap").
    const char* methods[] = { "generated", "GENERATED", "from algorithm", "from algorithm 2", "from chordlist trance",
                              "from chordlist psytrance", "From Chordlist Trap", "from quenlow chordlist" };

    for (const auto* method : methods)
    {
        // Chord counts include 0, which must give an empty line, and 256, the largest count
        // applyBarsAndChords allows.
        for (int chords : { 0, 1, 2, 3, 5, 8, 9, 12, 16, 64, 256 })
        {
            for (juce::int64 seed = 0; seed < 10; ++seed)
            {
                ScaledState s (7, "Minor", seed, chords);
                // Pre-filled notes show that each method replaces the line instead of appending to
                // it.
                s.state->bassNotes = arr ({ 1, 2, 3 });
                BassLineBuilder::applyBassNotes (*s.state, method);

                const auto where = juce::String (method) + " " + juce::String (chords) + " chords, seed " + juce::String (seed);
                ASSERT_EQ (s.state->bassNotes.size(), chords) << where;
                for (int note : s.state->bassNotes)
                {
                    ASSERT_TRUE (juce::isPositiveAndNotGreaterThan (note, 127)) << where;
                    // A non-negative scale index means the note's pitch belongs to G minor, the
                    // scale set up here.
                    ASSERT_GE (s.scale.getScaleIndexForNote (note), 0) << where << ": " << note;
                }
            }
        }
    }
}

// Two states with the same seed must give the same notes. They must also leave their Random at the
// same position, so whatever draws next sees the same values.
TEST (BassLineBuilder, TheSameSeedRepeatsEveryMethod)
{
    for (const auto* method : { "generated", "from algorithm", "from algorithm 2", "from chordlist trance", "from quenlow chordlist" })
    {
        for (juce::int64 seed = 0; seed < 10; ++seed)
        {
            ScaledState first (C, "Major", seed, 16), second (C, "Major", seed, 16);
            BassLineBuilder::applyBassNotes (*first.state, method);
            BassLineBuilder::applyBassNotes (*second.state, method);
            EXPECT_EQ (first.notes(), second.notes()) << method;
            EXPECT_EQ (first.state->random.nextInt64(), second.state->random.nextInt64()) << method;
        }
    }
}

//==============================================================================
namespace
{
// Row i lists the degrees allowed to follow degree i. forwardRows starts from the root;
// backwardRows is checked on the reversed line, so that line must end on the root.
const std::vector<std::vector<int>> forwardRows { { 1, 2, 3, 4, 5, 6 }, { 4, 6 }, { 5 }, { 4, 6 }, { 0 }, { 1, 3 }, { 0, 2 } };
const std::vector<std::vector<int>> backwardRows { { 4, 6 }, { 0, 5 }, { 0, 6 }, { 0, 5 }, { 0, 1, 3 }, { 0, 2 }, { 0, 1, 3 } };

// True when the line starts on degree 0 and each step appears in the row of the degree before it.
// For example, 0,4,0 is a forward walk because row 0 holds 4 and row 4 holds 0.
bool isWalk (const std::vector<int>& degrees, const std::vector<std::vector<int>>& rows)
{
    if (degrees.empty() || degrees[0] != 0)
        return false;

    for (size_t i = 1; i < degrees.size(); ++i)
    {
        const auto& row = rows[(size_t) degrees[i - 1]];
        if (std::find (row.begin(), row.end(), degrees[i]) == row.end())
            return false;
    }
    return true;
}
}

TEST (BassLineBuilder, GeneratedWalksForwardFromTheRootOrBackwardToIt)
{
    int forward = 0, backward = 0;
    std::set<std::vector<int>> lines;

    for (juce::int64 seed = 0; seed < 200; ++seed)
    {
        ScaledState s (C, "Major", seed, 8);
        // The table for the line is the rule's first draw.
        const bool forwardDrawn = s.probe().nextInt (2) == 1;
        BassLineBuilder::applyBassNotes (*s.state, "generated");
        auto degrees = s.directDegrees();
        lines.insert (degrees);

        if (forwardDrawn)
        {
            EXPECT_TRUE (isWalk (degrees, forwardRows)) << ::testing::PrintToString (degrees);
            ++forward;
        }
        else
        {
            // Reversing makes a line that closes on the root open on it, so isWalk can check it
            // from degree 0.
            std::reverse (degrees.begin(), degrees.end());
            EXPECT_TRUE (isWalk (degrees, backwardRows)) << ::testing::PrintToString (degrees);
            ++backward;
        }
    }

    // Each table should win roughly half of the 200 seeds.
    EXPECT_GT (forward, 50);
    EXPECT_GT (backward, 50);
    // Each position picks by a source of its own.
    EXPECT_GT (lines.size(), 40u);
}

// One chord in A minor gives only the root, 36 + 9 = 45. With 12 chords, the state's Random must
// end exactly one nextInt (2) past where it started.
TEST (BassLineBuilder, GeneratedOneChordIsTheRootAndThePicksLeaveTheGenerationSourceAlone)
{
    for (juce::int64 seed = 0; seed < 20; ++seed)
    {
        ScaledState single (A, "Minor", seed, 1);
        BassLineBuilder::applyBassNotes (*single.state, "generated");
        EXPECT_THAT (single.notes(), ElementsAre (45));

        ScaledState line (A, "Minor", seed, 12);
        auto expected = line.probe();
        expected.nextInt (2);
        BassLineBuilder::applyBassNotes (*line.state, "generated");
        EXPECT_EQ (line.state->random.nextInt64(), expected.nextInt64());
    }
}

// A pentatonic scale has five notes, so degrees 5 and 6 of the seven-row tables have no scale
// note. The direct form plays them as 36.
TEST (BassLineBuilder, GeneratedInAPentatonicScalePlaysDegreesFiveAndSixAsNoteThirtySix)
{
    int missingDegrees = 0;

    for (juce::int64 seed = 0; seed < 100; ++seed)
    {
        ScaledState s (D, "Major Pentatonic", seed, 8);
        BassLineBuilder::applyBassNotes (*s.state, "generated");
        for (int note : s.state->bassNotes)
        {
            EXPECT_TRUE (note == 36 || s.state->scaleNotes.contains (note - 36)) << note;
            missingDegrees += note == 36 ? 1 : 0;
        }
    }

    EXPECT_GT (missingDegrees, 0);
}

//==============================================================================
TEST (BassLineBuilder, FromAlgorithmOpensAndClosesByTheFirstDraw)
{
    // r0 is the first draw. The line closes off the root (a half cadence) below 0.75 with six or
    // more chords and below 0.7 otherwise. It opens off the root only with fewer than six chords
    // and r0 of at least 0.9. For example, r0 = 0.72 with 4 chords ends on the root.
    for (int chords = 1; chords <= 12; ++chords)
    {
        for (juce::int64 seed = 0; seed < 150; ++seed)
        {
            for (const auto* method : { "from algorithm", "from algorithm 2" })
            {
                ScaledState s (D, "Dorian", seed, chords);
                const double r0 = s.probe().nextDouble();
                BassLineBuilder::applyBassNotes (*s.state, method);
                const auto degrees = s.directDegrees();
                ASSERT_EQ ((int) degrees.size(), chords);

                const bool halfCadence = r0 < (chords >= 6 ? 0.75 : 0.7);
                const bool opensOnRoot = chords >= 6 || r0 < 0.9;
                const auto where = juce::String (method) + " " + juce::String (chords) + " chords, seed " + juce::String (seed);

                if (! halfCadence)
                    EXPECT_EQ (degrees.back(), 0) << where;
                if (opensOnRoot)
                    EXPECT_EQ (degrees.front(), 0) << where;
                if (chords == 1)
                    EXPECT_EQ (degrees.front(), 0) << where;
            }
        }
    }
}

// Across 300 seeds, all three two-chord shapes must turn up, and no other shape.
TEST (BassLineBuilder, FromAlgorithmWithTwoChordsGivesOneOfThreeShapes)
{
    std::set<juce::String> shapes;

    for (juce::int64 seed = 0; seed < 300; ++seed)
    {
        ScaledState s (C, "Major", seed, 2);
        BassLineBuilder::applyBassNotes (*s.state, "from algorithm");
        const auto d = s.directDegrees();

        if (d == std::vector<int> { 0, 0 })
            shapes.insert ("root, root");
        else if ((d[0] == 4 || d[0] == 3) && d[1] == 0)
            shapes.insert ("cadence, root");
        else if (d[0] == 0 && d[1] > 0)
            // A half cadence leaves the second chord to a free choice, never the root.
            shapes.insert ("root, free");
        else
            ADD_FAILURE() << ::testing::PrintToString (d);
    }

    EXPECT_EQ (shapes.size(), 3u);
}

// Variant 1 never picks the seventh degree in a major scale; minor scales and variant 2
// do.
TEST (BassLineBuilder, FromAlgorithmChoosesByScaleAndVariant)
{
    // Names that are not exactly variant 2, such as "from algorithm 3" or "from algorithmus",
    // behave as variant 1. "from algorithm2" without a space counts as variant 2.
    struct Case
    {
        const char* scale;
        const char* method;
        bool seventhDegree;
    };
    const Case cases[] = {
        { "Major", "from algorithm", false },
        { "Ionian", "from algorithm", false },
        { "Lydian", "from algorithm", false },
        { "Mixolydian", "from algorithm 3", false },
        { "Major", "from algorithmus", false },
        { "Minor", "from algorithm", true },
        { "Harmonic Minor", "from algorithm", true },
        { "Melodic Minor", "from algorithm", true },
        { "Aeolian", "from algorithm", true },
        { "Dorian", "from algorithm", true },
        { "Phrygian", "from algorithm", true },
        { "Locrian", "from algorithm", true },
        { "Major", "from algorithm 2", true },
        { "Major", "FROM ALGORITHM 2", true },
        { "Major", "from algorithm2", true },
    };

    for (const auto& c : cases)
    {
        bool found = false;
        // The search stops at the first seed whose line holds degree 6 (the seventh). A false
        // expectation needs all 300 seeds to miss it.
        for (juce::int64 seed = 0; seed < 300 && ! found; ++seed)
        {
            ScaledState s (C, c.scale, seed, 12);
            BassLineBuilder::applyBassNotes (*s.state, c.method);
            const auto degrees = s.directDegrees();
            found = std::find (degrees.begin(), degrees.end(), 6) != degrees.end();
        }
        EXPECT_EQ (found, c.seventhDegree) << c.scale << ", " << c.method;
    }
}

// Both the case and the surrounding or doubled spaces are ignored.
TEST (BassLineBuilder, FromAlgorithmVariantTwoIgnoresTheCaseOfItsName)
{
    for (juce::int64 seed = 0; seed < 30; ++seed)
    {
        ScaledState lower (C, "Minor", seed, 16), upper (C, "Minor", seed, 16);
        BassLineBuilder::applyBassNotes (*lower.state, "from algorithm 2");
        BassLineBuilder::applyBassNotes (*upper.state, "From Algorithm  2 ");
        EXPECT_EQ (lower.notes(), upper.notes());
    }
}

TEST (BassLineBuilder, FromAlgorithmPlaysTheRootWhereALongLineReachesBarFive)
{
    struct Case
    {
        int chords;
        juce::Array<int> starts;
        int position;      // -1: no position is held to the root
    };
    // Chord start ticks: bar starts one tick late, bar starts exactly on the grid, and half-bar
    // starts. Bar 5 begins at tick 4 * 384 = 1536.
    juce::Array<int> barStarts, barStartsOnGrid, halfBars;
    for (int i = 0; i < 8; ++i)
    {
        barStarts.add (i * 384 + 1);
        barStartsOnGrid.add (i * 384);
        halfBars.add (i * 192 + 1);
    }

    // Only 7 or 8 chords whose fifth chord starts at bar 5 hold position 4 to the root. Half bars
    // put that chord at tick 769, and 6 chords never qualify.
    const Case cases[] = {
        { 8, barStarts, 4 },
        { 8, barStartsOnGrid, 4 },
        { 7, barStarts, 4 },
        { 8, halfBars, -1 },
        { 6, barStarts, -1 },
        // Chords without a start are not at bar 5.
        { 8, {}, -1 },
        { 8, { 1, 385, 769 }, -1 },
    };

    for (const auto& c : cases)
    {
        std::vector<int> rootsAt (8, 0);
        for (juce::int64 seed = 0; seed < 100; ++seed)
        {
            ScaledState s (C, "Major", seed, c.chords);
            s.state->harmonicRhythm = c.starts;
            BassLineBuilder::applyBassNotes (*s.state, "from algorithm");
            const auto degrees = s.directDegrees();
            ASSERT_EQ ((int) degrees.size(), c.chords);
            for (int p = 0; p < c.chords; ++p)
                rootsAt[(size_t) p] += degrees[(size_t) p] == 0 ? 1 : 0;
        }

        // The first and last positions are skipped because the opening and cadence rules decide
        // them.
        for (int p = 1; p < c.chords - 1; ++p)
        {
            // The held position is the root in all 100 seeds; every other inner position must miss
            // the root at least once.
            if (p == c.position)
                EXPECT_EQ (rootsAt[(size_t) p], 100) << c.chords << " chords, position " << p;
            else
                EXPECT_LT (rootsAt[(size_t) p], 100) << c.chords << " chords, position " << p;
        }
    }
}
