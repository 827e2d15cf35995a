/*
 * Tests InputTransformer's text form, which is a comma-separated fx list, an underscore, then a
 * chord change value. setFxValue and setChordChangeValue rebuild dataString, and
 * setValuesFromString parses text back after clearing the slots, keeping the text exactly as read.
 * Further tests cover the needsAScale and isCacheable flags derived from the seven slots, change
 * messages, the remembered chords, and the static chord table with its closed root chords.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "HarmonyTestSupport.h"

#include <limits>

using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// The seven fx slots as a vector, so whole rows can be compared.
std::vector<int> slots (const InputTransformer& t)
{
    std::vector<int> out;
    for (int i = 0; i < 7; ++i)
        out.push_back (t.fxValues.at (i));
    return out;
}
}

TEST (InputTransformerText, WriterForms)
{
    InputTransformer t;
    EXPECT_EQ (t.dataString, juce::String());
    EXPECT_FALSE (t.hasChain());

    t.setChordChangeValue (1000);
    // With no fx set, the text is just an underscore and the value.
    EXPECT_EQ (t.dataString, juce::String ("_1000"));
    EXPECT_EQ (t.chordChangeString, juce::String ("1000"));
    EXPECT_FALSE (t.hasChain());

    t.setChordChangeValue (0);
    t.setFxValue (0, 6);
    // One nonzero slot writes all seven slots and a trailing underscore; a chord change value of 0
    // is left out.
    EXPECT_EQ (t.dataString, juce::String ("6,0,0,0,0,0,0_"));
    EXPECT_EQ (t.fxString, juce::String ("6,0,0,0,0,0,0"));
    EXPECT_TRUE (t.hasChain());

    t.setFxValue (0, 0);
    EXPECT_EQ (t.dataString, juce::String());
    EXPECT_FALSE (t.hasChain());
}

TEST (InputTransformerText, ReaderTable)
{
    struct Row
    {
        const char* text;
        std::vector<int> slots;
        int action;
        const char* dataString;
        const char* fxString;
    };
    // Out-of-range numbers clamp to the int limits, so -99999999999 reads as -big - 1.
    const int big = std::numeric_limits<int>::max();
    // Each fx field reads as its leading signed integer, and anything unreadable reads as 0: "3x"
    // gives 3, "--5" gives 0, "7.9" gives 7. Spaces are tolerated, but a leading tab gives 0.
    // Fields beyond the seventh are ignored. The value after the first underscore reads the same
    // way, so "1_2_3" gives 2.
    const Row rows[] = {
        { " 9, 20 ,2,0,0,0,0_ ", { 9, 20, 2, 0, 0, 0, 0 }, 0, "9,20,2,0,0,0,0_", "9,20,2,0,0,0,0" },
        { "6,0,0", { 0, 0, 0, 0, 0, 0, 0 }, 0, "", "" },                    // no "_": stays reset
        { "6,0,0_", { 6, 0, 0, 0, 0, 0, 0 }, 0, "6,0,0_", "6,0,0" },
        { "1,2,3,4,5,6,7,8_", { 1, 2, 3, 4, 5, 6, 7 }, 0, "1,2,3,4,5,6,7,8_", "1,2,3,4,5,6,7,8" },
        { "x,3_abc", { 0, 3, 0, 0, 0, 0, 0 }, 0, "x,3_abc", "x,3" },
        { "12,0,0,0,0,0,0_1004", { 12, 0, 0, 0, 0, 0, 0 }, 1004, "12,0,0,0,0,0,0_1004", "12,0,0,0,0,0,0" },
        { "_1000", { 0, 0, 0, 0, 0, 0, 0 }, 1000, "_1000", "" },
        // garbage: defined results, never a crash
        { "", { 0, 0, 0, 0, 0, 0, 0 }, 0, "", "" },
        { "   ", { 0, 0, 0, 0, 0, 0, 0 }, 0, "", "" },
        { "_", { 0, 0, 0, 0, 0, 0, 0 }, 0, "_", "" },
        { "__", { 0, 0, 0, 0, 0, 0, 0 }, 0, "__", "" },
        { ",,,_,", { 0, 0, 0, 0, 0, 0, 0 }, 0, ",,,_,", ",,," },
        { "1_2_3", { 1, 0, 0, 0, 0, 0, 0 }, 2, "1_2_3", "1" },
        { "3x,+4,-2,--5,7.9_12abc", { 3, 4, -2, 0, 7, 0, 0 }, 12, "3x,+4,-2,--5,7.9_12abc", "3x,+4,-2,--5,7.9" },
        { "99999999999,-99999999999_99999999999", { big, -big - 1, 0, 0, 0, 0, 0 }, big,
          "99999999999,-99999999999_99999999999", "99999999999,-99999999999" },
        { "\t5_1", { 0, 0, 0, 0, 0, 0, 0 }, 1, "\t5_1", "\t5" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        InputTransformer t;
        // Proves that reading text clears slots set earlier.
        t.setFxValue (3, 9);   // something to be cleared
        t.setValuesFromString (row.text);
        EXPECT_EQ (slots (t), row.slots);
        EXPECT_EQ (t.chordChangeValue, row.action);
        EXPECT_EQ (t.dataString, juce::String (row.dataString));
        EXPECT_EQ (t.fxString, juce::String (row.fxString));
        // hasChain follows whether any fx text was kept.
        EXPECT_EQ (t.hasChain(), t.fxString.isNotEmpty());
        EXPECT_EQ ((int) t.fxValues.size(), 7);
    }
}

TEST (InputTransformerText, ReadTextIsKeptAsRead)
{
    // All-zero slots written out still count as a chain, although the writer would
    // produce the empty text for them.
    InputTransformer t;
    t.setValuesFromString ("0,0,0,0,0,0,0_");
    EXPECT_EQ (t.fxString, juce::String ("0,0,0,0,0,0,0"));
    EXPECT_TRUE (t.hasChain());

    // Writing back after a change rebuilds all seven slots.
    t.setValuesFromString ("6,0,0_1004");
    t.setFxValue (1, 2);
    // The write rebuilds the text from the slots, so the three read fields become seven and 1004
    // is kept.
    EXPECT_EQ (t.dataString, juce::String ("6,2,0,0,0,0,0_1004"));

    // Round trip through the writer.
    InputTransformer u;
    u.setValuesFromString (t.dataString);
    EXPECT_EQ (slots (u), slots (t));
    EXPECT_EQ (u.chordChangeValue, 1004);
}

TEST (InputTransformerText, PositiveStepIsWrittenEvenWhenIdsSumToZero)
{
    InputTransformer t;
    t.setFxValue (0, 5);
    t.setFxValue (1, -5);
    EXPECT_EQ (t.dataString, juce::String ("5,-5,0,0,0,0,0_"));

    InputTransformer u;
    u.setValuesFromString (t.dataString);
    EXPECT_EQ (u.fxValues.at (0), 5);
    // The sum of the slots is 0, yet 5 survives the round trip and still sets needsAScale.
    EXPECT_TRUE (u.needsAScale);
}

TEST (InputTransformerFlags, NeedsScaleAndCacheable)
{
    struct Row { int step; bool needsScale; bool cacheable; };
    // Each row puts its step in the last slot.
    const Row rows[] = {
        { 0, false, true }, { 1, false, true }, { 2, false, true }, { 3, false, true }, { 4, true, true },
        { 5, true, true }, { 6, true, true }, { 7, false, true }, { 8, true, true }, { 9, true, true },
        { 10, false, true }, { 11, false, true }, { 12, false, true }, { 13, true, true }, { 14, true, false },
        { 15, false, false }, { 16, false, true }, { 17, false, true }, { 18, true, false }, { 19, true, true },
        { 20, true, false }, { 21, false, true }, { 22, false, true }, { 23, false, true }, { 24, true, true },
        { 25, true, true }, { 26, true, true }, { 27, false, true }, { -4, false, true },
    };
    for (auto& row : rows)
    {
        InputTransformer t;
        t.setValuesFromString ("0,0,0,0,0,0," + juce::String (row.step) + "_");
        EXPECT_EQ (t.needsAScale, row.needsScale) << row.step;
        EXPECT_EQ (t.isCacheable, row.cacheable) << row.step;
    }

    InputTransformer t;
    // Flags combine over the slots: 4 sets needsAScale, 15 clears isCacheable, and reset restores
    // both defaults.
    t.setValuesFromString ("4,15_");
    EXPECT_TRUE (t.needsAScale);
    EXPECT_FALSE (t.isCacheable);
    t.reset();
    EXPECT_FALSE (t.needsAScale);
    EXPECT_TRUE (t.isCacheable);
}

TEST (InputTransformerMessages, SentOnlyOnChanges)
{
    InputTransformer t;
    MessageLog log (t);

    // An out-of-range index, or a value equal to the current one, sends nothing and changes
    // nothing.
    t.setFxValue (7, 3);
    t.setFxValue (-1, 3);
    t.setFxValue (2, 0);
    t.setChordChangeValue (0);
    EXPECT_THAT (strings (log.take()), IsEmpty());
    EXPECT_EQ (slots (t), std::vector<int> (7, 0));

    t.setFxValue (2, 4);
    EXPECT_THAT (strings (log.take()), ElementsAre ("setInputTransformerValues"));

    t.setValuesFromString ("1_");
    // A single read sends two messages.
    EXPECT_THAT (strings (log.take()), ElementsAre ("setInputTransformerValues", "setInputTransformerValues"));

    t.reset();
    EXPECT_THAT (strings (log.take()), ElementsAre ("setInputTransformerValues"));

    t.setChordChangeValue (1001);
    // Repeating the same value sends no second message.
    t.setChordChangeValue (1001);
    EXPECT_THAT (strings (log.take()), ElementsAre ("setInputTransformerValues"));
}

TEST (InputTransformerMemory, ResetAndReadingKeepTheRememberedChords)
{
    InputTransformer t;
    t.setValuesFromString ("1_");
    // With step 1, the output chord keeps only 64 and 67 of the input.
    t.transformChord (arr ({ 60, 64, 67 }), nullptr);
    EXPECT_THAT (vec (t.previousInputChord), ElementsAre (60, 64, 67));
    EXPECT_THAT (vec (t.previousOutputChord), ElementsAre (64, 67));

    // Neither reset nor reading text forgets the remembered chords; only clearPreviousChord
    // empties all four.
    t.reset();
    t.setValuesFromString ("2_");
    EXPECT_THAT (vec (t.previousOutputChord), ElementsAre (64, 67));
    EXPECT_THAT (vec (t.firstInputChord), ElementsAre (60, 64, 67));

    t.clearPreviousChord();
    EXPECT_THAT (vec (t.previousInputChord), IsEmpty());
    EXPECT_THAT (vec (t.firstInputChord), IsEmpty());
    EXPECT_THAT (vec (t.previousOutputChord), IsEmpty());
    EXPECT_THAT (vec (t.firstOutputChord), IsEmpty());
}

TEST (ChordTable, RecognisesPitchClassSets)
{
    const auto& table = InputTransformer::chordMap();
    // Keys are ascending pitch classes, each followed by a comma, and a lookup can also use the
    // matching 12-bit mask.
    EXPECT_EQ (table.size(), 382);

    const auto* am7 = table.find ("0,4,7,9,");
    ASSERT_NE (am7, nullptr);
    // The set 0,4,7,9 is stored as A minor seventh rooted on 9: 9, 12, 16, 19.
    EXPECT_THAT (vec (*am7), ElementsAre (9, 12, 16, 19));

    const auto* fsus2 = table.find ("0,5,7,");
    ASSERT_NE (fsus2, nullptr);
    EXPECT_THAT (vec (*fsus2), ElementsAre (5, 7, 12));

    const auto* c = table.find ("0,4,7,");
    ASSERT_NE (c, nullptr);
    EXPECT_THAT (vec (*c), ElementsAre (0, 4, 7));

    // Symmetric shapes keep their last roots.
    const auto* sevenFlatFive = table.find ((1 << 0) | (1 << 4) | (1 << 6) | (1 << 10));
    ASSERT_NE (sevenFlatFive, nullptr);
    EXPECT_THAT (vec (*sevenFlatFive), ElementsAre (6, 10, 12, 16));
    const auto* augmented = table.find ("0,4,8,");
    ASSERT_NE (augmented, nullptr);
    EXPECT_EQ (augmented->getFirst(), 8);

    // Fifth with octave: two pitch classes, three notes.
    const auto* fifth = table.find ("2,9,");
    ASSERT_NE (fifth, nullptr);
    EXPECT_THAT (vec (*fifth), ElementsAre (2, 9, 14));

    // A malformed key, an unsorted or out-of-range one, or a mask outside 0..4095 gives null.
    EXPECT_EQ (table.find ("0,1,2,"), nullptr);
    for (auto bad : { "", "0,4,7", "7,4,0,", "0,4,7,,", "a,b,c,", "0,4,12,", "-1,4,7," })
        EXPECT_EQ (table.find (juce::String (bad)), nullptr) << bad;
    EXPECT_EQ (table.find (-1), nullptr);
    EXPECT_EQ (table.find (4096), nullptr);
    EXPECT_EQ (InputTransformer::ChordTable::keyForMask ((1 << 0) | (1 << 4) | (1 << 7)), juce::String ("0,4,7,"));
}

TEST (ChordTable, ClosedRootChord)
{
    // C major in any voicing: root at pitch class + a, an octave up when below b.
    EXPECT_THAT (vec (InputTransformer::getCalculatedClosedRootChord (arr ({ 64, 67, 72 }), 48, 48)), ElementsAre (48, 52, 55));
    EXPECT_THAT (vec (InputTransformer::getCalculatedClosedRootChord (arr ({ 64, 67, 72 }), 36, 40)), ElementsAre (48, 52, 55));
    // F major with a = 24: 29, 33, 36.
    EXPECT_THAT (vec (InputTransformer::getCalculatedClosedRootChord (arr ({ 60, 65, 69 }), 24, 24)), ElementsAre (29, 33, 36));
    // Too few notes, unknown sets, negative notes.
    EXPECT_THAT (vec (InputTransformer::getCalculatedClosedRootChord (arr ({ 60, 64 }), 48, 48)), IsEmpty());
    EXPECT_THAT (vec (InputTransformer::getCalculatedClosedRootChord (arr ({ 60, 61, 62 }), 48, 48)), IsEmpty());
    // A negative note makes the whole result empty.
    EXPECT_THAT (vec (InputTransformer::getCalculatedClosedRootChord (arr ({ -8, 64, 67 }), 48, 48)), IsEmpty());
    // Three entries with two pitch classes: a power chord with octave.
    EXPECT_THAT (vec (InputTransformer::getCalculatedClosedRootChord (arr ({ 60, 67, 72 }), 36, 36)), ElementsAre (36, 43, 48));
}
