/*
 * Tests ScaleModel, which builds scale degrees from a root note and a scale's jumps, chosen by
 * number, name or jump text, and maps notes and scale indexes both ways. A table of the eighteen
 * numbered scales drives checks of name, jump text, stringID and degrees on two roots. Further
 * tests cover invalid input, text parsing, jump limits, empty scales, extreme indexes and
 * assignment. They also check the change messages a MessageLog records, whose order shows whether
 * the jump array itself changed.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "harmony/ScaleModel.h"
#include "HarmonyTestSupport.h"
#include "support/ThreadCpuTime.h"

using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// One expected scale. Each degree in degreesOnC is the running sum of the jump digits, so Major's
// 0221222 gives 0, 2, 4, 5, 7, 9, 11.
struct ScaleRow
{
    int number;
    const char* name;
    const char* jumps;
    std::vector<int> degreesOnC;
};

// The scale table: number, name, jump-array string, degrees with root C.
const ScaleRow scaleTable[] = {
    { 0, "Major", "0221222", { 0, 2, 4, 5, 7, 9, 11 } },
    { 1, "Minor", "0212212", { 0, 2, 3, 5, 7, 8, 10 } },
    { 2, "Chromatic", "011111111111", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    { 3, "User defined", "0", { 0 } },
    { 4, "Harmonic Minor", "0212213", { 0, 2, 3, 5, 7, 8, 11 } },
    { 5, "Melodic Minor", "0212222", { 0, 2, 3, 5, 7, 9, 11 } },
    { 6, "Major Pentatonic", "02232", { 0, 2, 4, 7, 9 } },
    { 7, "Minor Pentatonic", "03223", { 0, 3, 5, 7, 10 } },
    { 8, "Blues", "032113", { 0, 3, 5, 6, 7, 10 } },
    { 9, "Ionian", "0221222", { 0, 2, 4, 5, 7, 9, 11 } },
    { 10, "Dorian", "0212221", { 0, 2, 3, 5, 7, 9, 10 } },
    { 11, "Phrygian", "0122212", { 0, 1, 3, 5, 7, 8, 10 } },
    { 12, "Lydian", "0222122", { 0, 2, 4, 6, 7, 9, 11 } },
    { 13, "Mixolydian", "0221221", { 0, 2, 4, 5, 7, 9, 10 } },
    { 14, "Aeolian", "0212212", { 0, 2, 3, 5, 7, 8, 10 } },
    { 15, "Locrian", "0122122", { 0, 1, 3, 5, 6, 8, 10 } },
    { 16, "Dorian Pentatonic", "02142", { 0, 2, 3, 7, 9 } },
    { 17, "Mixolydian Pentatonic", "04123", { 0, 4, 5, 7, 10 } },
};
}

// For roots 0 and 9, checks each scale's number, name, jump text and stringID, then its degrees,
// then that index and note convert into each other over three octaves.
TEST (ScaleModelTable, EveryScaleMapsDegreesToNotesAndBack)
{
    for (auto& row : scaleTable)
    {
        for (int root : { 0, 9 })
        {
            SCOPED_TRACE (juce::String (row.name) + " root " + juce::String (root));
            ScaleModel scale;
            scale.setRootNote (root);
            scale.setScaleNumber (row.number);

            EXPECT_EQ (scale.scaleNumber, row.number);
            EXPECT_EQ (scale.scaleNames[row.number], juce::String (row.name));
            EXPECT_EQ (scale.getScaleNoteJumpArrayAsString(), juce::String (row.jumps));
            // stringID is the root in decimal followed by the jump text, so root 9 with Minor
            // gives 90212212.
            EXPECT_EQ (scale.stringID, juce::String (root) + row.jumps);

            std::vector<int> expected;
            // Degrees are the C degrees plus the root, not wrapped at 12, so Major on root 9 ends
            // at 20.
            for (auto d : row.degreesOnC)
                expected.push_back (d + root);
            EXPECT_EQ (vec (scale.getInitialArray()), expected);

            // Index k + n * octave is degree k raised by whole octaves, while the note maps back
            // to k alone. For Major on root 9, index 9 (k 2, octave 1) gives 13 + 12 = 25, and
            // note 25 gives index 2.
            const int n = (int) expected.size();
            for (int octave = 0; octave < 3; ++octave)
                for (int k = 0; k < n; ++k)
                {
                    const int note = expected[(size_t) k] + 12 * octave;
                    EXPECT_EQ (scale.getNoteForScaleIndex (k + n * octave), note);
                    EXPECT_EQ (scale.getScaleIndexForNote (note), k);
                }
        }
    }
}

// With root 0, each pitch class outside the scale, placed from note 60 up, must have index -1.
TEST (ScaleModelTable, NotesOutsideTheScaleHaveNoDegree)
{
    for (auto& row : scaleTable)
    {
        ScaleModel scale;
        scale.setScaleNumber (row.number);
        for (int pc = 0; pc < 12; ++pc)
        {
            const bool inScale = std::find (row.degreesOnC.begin(), row.degreesOnC.end(), pc) != row.degreesOnC.end();
            if (! inScale)
                EXPECT_EQ (scale.getScaleIndexForNote (60 + pc), -1) << row.name << " pc " << pc;
        }
    }
}

// A fresh model has root 0 and number 2 (Chromatic), and its name lists have one entry per table
// row.
TEST (ScaleModel, NewModelIsCChromatic)
{
    ScaleModel scale;
    EXPECT_EQ (scale.rootNote, 0);
    EXPECT_EQ (scale.scaleNumber, 2);
    EXPECT_EQ (scale.getScaleNoteJumpArrayAsString(), juce::String ("011111111111"));
    EXPECT_EQ (scale.stringID, juce::String ("0011111111111"));
    EXPECT_EQ (scale.getScaleNameIncludingRoot(), juce::String ("C Chromatic"));
    EXPECT_EQ (scale.scaleNames.size(), 18);
    EXPECT_EQ (scale.scaleNamesAndJumpArrays.size(), 18);
}

TEST (ScaleModel, DegreesAreNotReducedModuloTwelve)
{
    ScaleModel scale;
    scale.setScaleNumber (0);
    scale.setRootNote (5);
    EXPECT_THAT (vec (scale.getInitialArray()), ElementsAre (5, 7, 9, 10, 12, 14, 16));
    scale.setRootNote (11);
    EXPECT_THAT (vec (scale.getInitialArray()), ElementsAre (11, 13, 15, 16, 18, 20, 22));
}

// A# is root 10, so the stringID starts with two digits before Major's jumps.
TEST (ScaleModel, StringIds)
{
    ScaleModel scale;
    EXPECT_EQ (scale.getStringID(), juce::String ("0011111111111"));
    scale.setFromScaleString ("A Minor");
    EXPECT_EQ (scale.stringID, juce::String ("90212212"));
    scale.setFromScaleString ("A# Major");
    EXPECT_EQ (scale.stringID, juce::String ("100221222"));
    EXPECT_EQ (scale.getStringID(), scale.stringID);
}

// 18 is past the last number, -1 is below the first and 0 is the current one; none of them changes
// the scale or sends a message.
TEST (ScaleModel, SetScaleNumberIgnoresInvalidAndCurrentNumbers)
{
    ScaleModel scale;
    scale.setScaleNumber (0);
    MessageLog log (scale);
    for (int bad : { 18, -1, 0 })
    {
        scale.setScaleNumber (bad);
        EXPECT_EQ (scale.scaleNumber, 0);
        EXPECT_EQ (scale.getScaleNoteJumpArrayAsString(), juce::String ("0221222"));
    }
    EXPECT_THAT (strings (log.take()), IsEmpty());
}

// Equal jumps send only scaleNumberChange, while new jumps send scaleNoteJumpArrayChange before
// it. A repeated root sends nothing the second time.
TEST (ScaleModel, MessagesOnScaleChanges)
{
    ScaleModel scale;
    scale.setScaleNumber (0);
    MessageLog log (scale);

    scale.setScaleNumber (9); // Major -> Ionian: same jumps
    EXPECT_THAT (strings (log.take()), ElementsAre ("scaleNumberChange"));

    scale.setScaleNumber (1); // Ionian -> Minor
    EXPECT_THAT (strings (log.take()), ElementsAre ("scaleNoteJumpArrayChange", "scaleNumberChange"));

    scale.setRootNote (4);
    scale.setRootNote (4);
    EXPECT_THAT (strings (log.take()), ElementsAre ("rootNoteChange"));
    EXPECT_EQ (scale.stringID, juce::String ("40212212"));
}

// init sets root 0 and number 2, but the number is already 2 here. So the jumps set from text
// stay, and only the root's move from 7 to 0 sends a message.
TEST (ScaleModel, InitKeepsJumpsSetFromTextOnTheChromaticNumber)
{
    ScaleModel scale;
    scale.setRootNote (7);
    scale.setScaleNoteJumpArrayFromString ("0221222");
    MessageLog log (scale);
    scale.init();
    EXPECT_EQ (scale.rootNote, 0);
    EXPECT_EQ (scale.scaleNumber, 2);
    EXPECT_EQ (scale.getScaleNoteJumpArrayAsString(), juce::String ("0221222"));
    EXPECT_EQ (scale.stringID, juce::String ("00221222"));
    EXPECT_THAT (strings (log.take()), ElementsAre ("rootNoteChange"));
}

// Each character is one jump, and a non-digit such as 'a' reads as 0; setting jumps from text
// leaves the scale number as it was. Writing joins each jump's decimal text, so 10 and -2 take two
// characters each, and 010 reads back as 0, 1, 0.
TEST (ScaleModel, JumpArrayFromText)
{
    ScaleModel scale;
    scale.setScaleNumber (0);

    scale.setScaleNoteJumpArrayFromString ("0a3");
    EXPECT_THAT (vec (scale.scaleNoteJumpArray), ElementsAre (0, 0, 3));
    EXPECT_EQ (scale.scaleNumber, 0);

    // A jump of 10 is written as two characters and reads back as two jumps.
    scale.setScaleNoteJumpArray (arr ({ 0, 10 }));
    EXPECT_EQ (scale.getScaleNoteJumpArrayAsString(), juce::String ("010"));
    scale.setScaleNoteJumpArrayFromString (scale.getScaleNoteJumpArrayAsString());
    EXPECT_THAT (vec (scale.scaleNoteJumpArray), ElementsAre (0, 1, 0));

    scale.setScaleNoteJumpArray (arr ({ 0, -2, 5 }));
    EXPECT_EQ (scale.getScaleNoteJumpArrayAsString(), juce::String ("0-25"));
}

// A scale holds at most maxJumps jumps, from a text or an array; more are left out.
TEST (ScaleModel, JumpsBeyondWhatAScaleHoldsAreLeftOut)
{
    // digits(n) is the first n characters of 0123456789 repeated, such as 012345678901 for n = 12.
    const auto digits = [] (int count) { return juce::String::repeatedString ("0123456789", count / 10 + 1).substring (0, count); };
    const auto first = digits (ScaleModel::maxJumps);

    // At maxJumps, one more and far more, text and array alike keep the first maxJumps jumps, so
    // every count gives the same text.
    for (const int count : { ScaleModel::maxJumps, ScaleModel::maxJumps + 1, 1000 })
    {
        SCOPED_TRACE (count);
        ScaleModel scale;
        scale.setScaleNoteJumpArrayFromString (digits (count));
        ASSERT_EQ (scale.scaleNoteJumpArray.size(), ScaleModel::maxJumps);
        EXPECT_EQ (scale.getScaleNoteJumpArrayAsString(), first);
        EXPECT_EQ (scale.getStringID(), "0" + first);

        juce::Array<int> jumps;
        for (int i = 0; i < count; ++i)
            jumps.add (i % 10);

        ScaleModel fromArray;
        fromArray.setScaleNoteJumpArray (jumps);
        ASSERT_EQ (fromArray.getInitialArray().size(), ScaleModel::maxJumps);
        EXPECT_EQ (fromArray.getScaleNoteJumpArrayAsString(), first);
    }
}

// The text is read only as far as a scale holds: twice as long a text costs no more.
TEST (ScaleModel, ALongJumpTextCostsNoMoreThanTheJumpsKept)
{
    constexpr double maxGrowthForTwiceTheText = 2.5;
    const int lengths[] = { 200000, 400000 };
    double cost[2] {};

    for (int i = 0; i < 2; ++i)
    {
        const auto text = juce::String::repeatedString ("0221222", lengths[i] / 7);
        ScaleModel scale;
        cost[i] = testenv::leastThreadCpuSeconds (2, [&]
        {
            // Resetting first makes each timed run read the long text into a one-jump scale, the
            // same starting point every time.
            scale.setScaleNoteJumpArrayFromString ("0");
            scale.setScaleNoteJumpArrayFromString (text);
        });
        EXPECT_EQ (scale.scaleNoteJumpArray.size(), ScaleModel::maxJumps);
    }

    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), maxGrowthForTwiceTheText);
}

// An empty jump text gives no degrees: the number stays 2, every note has index -1 and stringID is
// the root alone.
TEST (ScaleModel, ScaleWithoutDegreesGivesDefinedResults)
{
    ScaleModel scale;
    scale.setRootNote (4);
    scale.setScaleNoteJumpArrayFromString ("");
    EXPECT_EQ (scale.scaleNumber, 2);
    EXPECT_THAT (vec (scale.getInitialArray()), IsEmpty());
    EXPECT_EQ (scale.getScaleIndexForNote (64), -1);
    EXPECT_EQ (scale.stringID, juce::String ("4"));
    // Nothing to walk through: every index gives the root.
    EXPECT_EQ (scale.getNoteForScaleIndex (0), 4);
    EXPECT_EQ (scale.getNoteForScaleIndex (25), 4);
    EXPECT_EQ (scale.getNoteForScaleIndex (-3), 4);
}

// Root letters match in either case, and names may have several words. A name in other case, an
// unknown name, a flat like Db, the letter H, an empty text or a leading space leaves the fresh C
// Chromatic. A trailing space is accepted.
TEST (ScaleModel, SetFromScaleString)
{
    struct Row { const char* text; int root; int number; };
    const Row rows[] = {
        { "c# Dorian", 1, 10 },
        { "Db Major", 0, 2 },
        { "C major", 0, 2 },
        { "Major", 0, 2 },
        { "C Blues Rock", 0, 2 },
        { "A Minor ", 9, 1 },
        { "A Harmonic Minor", 9, 4 },
        { "", 0, 2 },
        { " Major", 0, 2 },
        { "H Major", 0, 2 },
    };
    for (auto& row : rows)
    {
        ScaleModel scale;
        scale.setFromScaleString (row.text);
        EXPECT_EQ (scale.rootNote, row.root) << row.text;
        EXPECT_EQ (scale.scaleNumber, row.number) << row.text;
    }

    // A known root with an unknown scale name leaves the root alone.
    ScaleModel scale;
    scale.setFromScaleString ("G Major");
    scale.setFromScaleString ("A Unknown");
    EXPECT_EQ (scale.getScaleNameIncludingRoot(), juce::String ("G Major"));
}

TEST (ScaleModel, SetScaleNameFromString)
{
    ScaleModel scale;
    scale.setScaleNameFromString ("Lydian");
    EXPECT_EQ (scale.scaleNumber, 12);
    scale.setScaleNameFromString ("lydian");
    scale.setScaleNameFromString ("Bebop");
    EXPECT_EQ (scale.scaleNumber, 12);
}

TEST (ScaleModel, NoteAndIndexConversions)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    // In C Major note 64 has index 2 and note 61 is off the scale, while note -12 still has index
    // 0.
    EXPECT_EQ (scale.getScaleIndexForNote (64), 2);
    EXPECT_EQ (scale.getScaleIndexForNote (61), -1);
    EXPECT_EQ (scale.getScaleIndexForNote (-12), 0);
    EXPECT_EQ (scale.getScaleIndexForNote (-1), -1);
    EXPECT_EQ (scale.getNoteForScaleIndex (0), 0);
    EXPECT_EQ (scale.getNoteForScaleIndex (7), 12);
    // Major has seven degrees per octave: index 9 is degree 2 one octave up, 4 + 12 = 16, and
    // index 13 is degree 6, 11 + 12 = 23.
    EXPECT_EQ (scale.getNoteForScaleIndex (9), 16);
    EXPECT_EQ (scale.getNoteForScaleIndex (13), 23);
    // Negative indexes walk down through the scale.
    EXPECT_EQ (scale.getNoteForScaleIndex (-1), -1);
    EXPECT_EQ (scale.getNoteForScaleIndex (-7), -12);
    // Far-away indexes neither crash nor wrap around.
    EXPECT_GT (scale.getNoteForScaleIndex (std::numeric_limits<int>::max()), 1000000);
    EXPECT_LT (scale.getNoteForScaleIndex (std::numeric_limits<int>::min()), -1000000);

    scale.setFromScaleString ("F Major");
    // With root 5, note 60 lies 55 above it, which is 7 more than four octaves; degree 7 is index
    // 4 of Major.
    EXPECT_EQ (scale.getScaleIndexForNote (60), 4);

    scale.setFromScaleString ("A Minor");
    EXPECT_EQ (scale.getNoteForScaleIndex (2), 12);
}

// Root 12 has no note name, so only ' Major' is left. Degrees start at 12, and note 2, two
// semitones from the root's pitch class, has index 1.
TEST (ScaleModel, ScaleTextWithRootOutsideTheOctave)
{
    ScaleModel scale;
    scale.setScaleNumber (0);
    scale.setRootNote (12);
    EXPECT_EQ (scale.getScaleNameIncludingRoot(), juce::String (" Major"));
    EXPECT_EQ (scale.getInitialArray()[0], 12);
    EXPECT_EQ (scale.getScaleIndexForNote (2), 1);
}

// Assignment takes root and number. Because the number differs, the target's jumps become number
// 3's '0', not the source's '0345', and messages come for root, jumps and number in that order.
TEST (ScaleModel, AssignmentTakesRootAndNumberButNotJumps)
{
    ScaleModel source;
    source.setRootNote (1);
    source.setScaleNumber (3);
    source.setScaleNoteJumpArrayFromString ("0345");

    ScaleModel target;
    target.setScaleNumber (0);
    MessageLog log (target);
    target = source;
    EXPECT_EQ (target.rootNote, 1);
    EXPECT_EQ (target.scaleNumber, 3);
    EXPECT_EQ (target.getScaleNoteJumpArrayAsString(), juce::String ("0"));
    EXPECT_EQ (target.stringID, juce::String ("10"));
    EXPECT_THAT (strings (log.take()), ElementsAre ("rootNoteChange", "scaleNoteJumpArrayChange", "scaleNumberChange"));

    // Same number already: the target keeps its own jumps.
    ScaleModel other;
    other.setScaleNumber (3);
    other.setScaleNoteJumpArrayFromString ("0777");
    other = source;
    EXPECT_EQ (other.getScaleNoteJumpArrayAsString(), juce::String ("0777"));
}
