/*
 * Tests the rules that turn key, scale and modify values into changes of a ChordGenerationState
 * and the ScaleModel it refers to, and the rewriting of scale rules when the scale is locked. Each
 * test is table driven and builds a fresh ScaleModel and state for every row, so rows cannot
 * affect each other. Several tables run inside testenv::inEachNumberLocale, repeating every row
 * under each number locale the test environment sets up, so parsing of names and numbers must not
 * depend on the locale.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/ChordScaleRules.h"
#include "harmony/ScaleModel.h"
#include "../harmony/HarmonyTestSupport.h"
#include "support/DecimalCommaLocale.h"

using namespace harmonytest;
using ::testing::ElementsAreArray;

namespace
{
// One key rule value, the lock flag the state starts with, the root pitch class expected
// afterwards, and whether a rootNoteChange message should be logged.
struct KeyRow
{
    const char* value;
    bool locked;
    int expectedRoot;
    bool expectRootMessage;
};

// Starting from D (root 2) Major.
const KeyRow keyTable[] = {
    { "c#", false, 1, true },
    { "C#", false, 1, true },
    { "b", false, 11, true },
    { "Db", false, 2, false },     // flats are no note names
    { "H", false, 2, false },
    { "D", false, 2, false },      // the same root: no message
    { "E", true, 2, false },       // locked: the root stays
};

TEST (ChordScaleRules, KeyRuleSetsTheRootByNameAndTheBassRegisterFromTheScaleModel)
{
    testenv::inEachNumberLocale ([] {
        for (const auto& row : keyTable)
        {
            ScaleModel scale;
            scale.setFromScaleString ("D Major");
            MessageLog log (scale);
            // Discards what setFromScaleString logged, so only messages from applyKey are checked.
            log.take();

            ChordGenerationState state (scale, 1, row.locked);
            // applyKey must replace this with 36 plus the new root, e.g. c# gives 37; in the
            // locked E row the root stays D and the bass becomes 38.
            state.rootBassNote = 47;   // as if drawn at random
            ChordScaleRules::applyKey (state, row.value);

            EXPECT_EQ (scale.rootNote, row.expectedRoot) << row.value;
            EXPECT_EQ (state.rootBassNote, 36 + row.expectedRoot) << row.value;
            // The scale notes are refreshed from the model and start at the root.
            EXPECT_EQ (vec (state.scaleNotes), vec (scale.getInitialArray())) << row.value;
            EXPECT_EQ (state.scaleNotes[0], row.expectedRoot) << row.value;
            EXPECT_EQ (log.take().contains ("rootNoteChange"), row.expectRootMessage) << row.value;
        }
    });
}

TEST (ChordScaleRules, ScaleRuleTakesOnlyExactNamesAndRefreshesTheScaleNotes)
{
    ScaleModel scale;
    scale.setFromScaleString ("A Major");
    ChordGenerationState state (scale, 1, false);

    // Lower-case minor is not taken: scale names must match exactly, so A Major stays.
    ChordScaleRules::applyScale (state, "minor");
    EXPECT_EQ (scale.scaleNames[scale.scaleNumber], "Major");

    state.rootBassNote = 40;
    ChordScaleRules::applyScale (state, "Minor");
    EXPECT_EQ (scale.scaleNames[scale.scaleNumber], "Minor");
    // A minor from the root A (9): A B C D E F G as 9, 11, 12, 14, 16, 17, 19. Unlike applyKey,
    // applyScale leaves rootBassNote at 40.
    EXPECT_THAT (vec (state.scaleNotes), ElementsAreArray ({ 9, 11, 12, 14, 16, 17, 19 }));
    EXPECT_EQ (state.rootBassNote, 40);
}

// The current scale, the rule values following the scale keyword, the one value expected after
// locking, and the lockedScaleName expected, which is empty when the current scale needs no
// substitute.
struct LockRow
{
    const char* current;
    std::vector<const char*> values;
    const char* expectedValue;
    const char* expectedLocked;
};

// Under the lock every scale rule becomes the current scale, or for scales the chord sets
// cannot fill, a substitute while the current name is kept for the end.
const LockRow lockTable[] = {
    { "Phrygian", { "Minor", "Dorian" }, "Phrygian", "" },
    { "Phrygian", { "Dorian", "Lydian" }, "Phrygian", "" },
    { "Locrian", { "Major", "Minor" }, "Locrian", "" },
    { "Melodic Minor", { "Major", "Minor" }, "Melodic Minor", "" },
    { "Harmonic Minor", { "Harmonic Minor" }, "Harmonic Minor", "" },
    { "Major Pentatonic", { "Major", "Minor" }, "Major", "Major Pentatonic" },
    { "Minor Pentatonic", { "Dorian" }, "Minor", "Minor Pentatonic" },
    { "Blues", { "Major" }, "Minor", "Blues" },
    { "Chromatic", { "Minor" }, "Major", "Chromatic" },
    { "Dorian Pentatonic", { "Major" }, "Dorian", "Dorian Pentatonic" },
    { "Mixolydian Pentatonic", { "Minor" }, "Mixolydian", "Mixolydian Pentatonic" },
};

TEST (ChordScaleRules, TheScaleLockRewritesEveryScaleRuleToTheCurrentScaleOrItsSubstitute)
{
    testenv::inEachNumberLocale ([] {
        for (const auto& row : lockTable)
        {
            ScaleModel scale;
            scale.setFromScaleString (juce::String ("E ") + row.current);
            // ASSERT stops this locale's pass if the name did not parse, rather than checking rows
            // against the wrong scale.
            ASSERT_EQ (scale.scaleNames[scale.scaleNumber], row.current);

            ChordGenerationState state (scale, 1, true);
            state.rule = juce::StringArray ("scale");
            for (auto* v : row.values)
                state.rule.add (v);

            ChordScaleRules::lockScaleRule (state);
            // The keyword comes back as Scale and all values collapse to one, e.g. Phrygian with
            // Minor and Dorian becomes Scale, Phrygian.
            EXPECT_EQ (strings (state.rule), strings (juce::StringArray ("Scale", row.expectedValue))) << row.current;
            EXPECT_EQ (state.lockedScaleName, row.expectedLocked) << row.current;
        }
    });
}

TEST (ChordScaleRules, WithoutACurrentScaleTheLockLeavesTheRuleAsWritten)
{
    ScaleModel scale;
    // This test treats scaleNumber 40 as no current scale; the rule, its lower-case keyword
    // included, must stay exactly as written, and no locked name is set.
    scale.scaleNumber = 40;
    ChordGenerationState state (scale, 1, true);
    state.rule = juce::StringArray ("scale", "Dorian", "Lydian");

    ChordScaleRules::lockScaleRule (state);
    EXPECT_EQ (strings (state.rule), strings (juce::StringArray ("scale", "Dorian", "Lydian")));
    EXPECT_TRUE (state.lockedScaleName.isEmpty());
}

struct ModifyRow
{
    std::vector<const char*> values;   // applied in order to a fresh state
    // Expected passingChordAlgorithms after all values: inversion, bass, sus by default; (all)
    // removes every one, add with a new name appends it, and remove or add without a name, or with
    // a name not in the list, changes nothing.
    std::vector<const char*> methods;
    // Default 1000. Read from the number right after bar, case-insensitively and ignoring trailing
    // words, clamped to the int range; a parenthesised number gives 0.
    int randomizeFromBar;
    // Default 4000. Read only from parentheses, so a bare 2 changes nothing; 0, negative and
    // non-numeric values give 1.
    int resetAfterBars;
    // Default 1.0. Read only from parentheses; exponent forms work, so 0.25e1 gives 2.5; nan, an
    // infinite value and an underflowing one give 0.
    double passingLength;
};

// The last row, make it nicer, is no modify option and leaves every default in place; the second
// row shows values apply in order, a removal of all followed by one addition.
const ModifyRow modifyTable[] = {
    { {}, { "inversion", "bass", "sus" }, 1000, 4000, 1.0 },
    { { "remove passing chords algorithm (all)", "add passing chords algorithm (sus)" }, { "sus" }, 1000, 4000, 1.0 },
    { { "remove passing chords algorithm" }, { "inversion", "bass", "sus" }, 1000, 4000, 1.0 },
    { { "remove passing chords algorithm (bass)" }, { "inversion", "sus" }, 1000, 4000, 1.0 },
    { { "remove passing chords algorithm (arpeggio)" }, { "inversion", "bass", "sus" }, 1000, 4000, 1.0 },
    { { "add passing chords algorithm (bass)", "add passing chords algorithm (movetopnoteup)" },
      { "inversion", "bass", "sus", "movetopnoteup" }, 1000, 4000, 1.0 },
    { { "add passing chords algorithm" }, { "inversion", "bass", "sus" }, 1000, 4000, 1.0 },
    { { "randomize chords starting from bar 5" }, { "inversion", "bass", "sus" }, 5, 4000, 1.0 },
    { { "randomize chords starting from bar (5)" }, { "inversion", "bass", "sus" }, 0, 4000, 1.0 },
    { { "RANDOMIZE Chords Starting From Bar 3" }, { "inversion", "bass", "sus" }, 3, 4000, 1.0 },
    // Numbers too long for an int read as the nearest int instead of wrapping round.
    { { "randomize chords starting from bar 18446744073709551615" }, { "inversion", "bass", "sus" }, 2147483647, 4000, 1.0 },
    { { "randomize chords starting from bar -99999999999999999999" }, { "inversion", "bass", "sus" }, -2147483647 - 1, 4000, 1.0 },
    { { "randomize chords starting from bar 7 bars" }, { "inversion", "bass", "sus" }, 7, 4000, 1.0 },
    { { "reset close notes algorithm after x bars (2)" }, { "inversion", "bass", "sus" }, 1000, 2, 1.0 },
    { { "reset close notes algorithm after x bars 2" }, { "inversion", "bass", "sus" }, 1000, 4000, 1.0 },
    { { "reset close notes algorithm after x bars (0)" }, { "inversion", "bass", "sus" }, 1000, 1, 1.0 },
    { { "reset close notes algorithm after x bars (-3)" }, { "inversion", "bass", "sus" }, 1000, 1, 1.0 },
    { { "reset close notes algorithm after x bars (many)" }, { "inversion", "bass", "sus" }, 1000, 1, 1.0 },
    { { "Passing Chord Length In Quarter Notes (0.5)" }, { "inversion", "bass", "sus" }, 1000, 4000, 0.5 },
    { { "passing chord length in quarter notes 0.5" }, { "inversion", "bass", "sus" }, 1000, 4000, 1.0 },
    { { "passing chord length in quarter notes (nan)" }, { "inversion", "bass", "sus" }, 1000, 4000, 0.0 },
    { { "passing chord length in quarter notes (0.25e1)" }, { "inversion", "bass", "sus" }, 1000, 4000, 2.5 },
    { { "passing chord length in quarter notes (1e0000000000000000000000000002)" }, { "inversion", "bass", "sus" }, 1000, 4000, 100.0 },
    // Exponents too long for an int: an infinite length counts as none, a tiny one as 0.
    { { "passing chord length in quarter notes (1e4294967297)" }, { "inversion", "bass", "sus" }, 1000, 4000, 0.0 },
    { { "passing chord length in quarter notes (2.5e-4294967297)" }, { "inversion", "bass", "sus" }, 1000, 4000, 0.0 },
    { { "make it nicer (2)" }, { "inversion", "bass", "sus" }, 1000, 4000, 1.0 },
};

// The values of a row are applied in order to one fresh state; description collects them so a
// failure names the whole row.
TEST (ChordScaleRules, ModifyOptionsTable)
{
    testenv::inEachNumberLocale ([] {
        for (const auto& row : modifyTable)
        {
            ScaleModel scale;
            ChordGenerationState state (scale, 1, false);
            juce::String description;

            for (auto* v : row.values)
            {
                ChordScaleRules::applyModify (state, v);
                description << v << "; ";
            }

            EXPECT_EQ (strings (state.passingChordAlgorithms), strings (juce::StringArray (row.methods.data(), (int) row.methods.size())))
                << description;
            EXPECT_EQ (state.randomizeChordsFromBar, row.randomizeFromBar) << description;
            EXPECT_EQ (state.resetCloseNotesAfterBars, row.resetAfterBars) << description;
            EXPECT_DOUBLE_EQ (state.passingChordLengthInQuarterNotes, row.passingLength) << description;
        }
    });
}

TEST (ChordScaleRules, SubstituteScalesAreOnlyForScalesTheChordSetsCannotFill)
{
    // Only scales the chord sets cannot fill get a substitute; the lookup is case-sensitive, so
    // major pentatonic, like a plain or empty name, gets none.
    EXPECT_EQ (ChordScaleRules::getSubstituteScale ("Major Pentatonic"), "Major");
    EXPECT_EQ (ChordScaleRules::getSubstituteScale ("Blues"), "Minor");
    for (const char* name : { "Major", "Minor", "Locrian", "Melodic Minor", "User defined", "major pentatonic", "" })
        EXPECT_TRUE (ChordScaleRules::getSubstituteScale (name).isEmpty()) << name;
}
}
