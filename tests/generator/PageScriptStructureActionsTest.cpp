/*
 * Checks the page script's argument splitter, its structure-action lookup and the structure
 * actions: whole-pattern edits, octaves, input transformer settings, the six slots, multi-string
 * sections, seeds, random picks from collections, developer information and chord statistics. A
 * case builds a fresh state with makeState, sets a target pattern, runs one action by name with
 * its argument text, and then reads back the pattern, the state or the preset. Tables that parse
 * numbers run again in each locale of testenv::inEachNumberLocale, so the results must not depend
 * on the number locale. The collection fixture installs named collections before it makes the
 * state.
 */
#include "generator/PageScriptTestSupport.h"

#include "generator/PatternCollections.h"
#include "support/DecimalCommaLocale.h"

#include <vector>

namespace
{
// Adds one note-on at velocity 100 on channel 1 for each chord note at the chord's start tick,
// with its note-off chordLength ticks later.
juce::MidiMessageSequence chordSequence (const std::vector<std::pair<int, std::vector<int>>>& chords, int chordLength)
{
    juce::MidiMessageSequence sequence;

    for (const auto& [start, notes] : chords)
        for (int note : notes)
        {
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (start));
            sequence.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (start + chordLength));
        }

    // Links each note-on to its note-off, so readers of the sequence can find where each note
    // ends.
    sequence.updateMatchedPairs();
    return sequence;
}

// A seed of juce::Random whose next int is -2147483648 (the generator's state then holds
// 0x800000000000: (0xe15c0e462aa9 * 0x5deece66d + 11) mod 2^48).
constexpr juce::int64 seedGivingIntMin = 0xe15c0e462aa9LL;
} // namespace

//==============================================================================
// The splitter

TEST (PageScriptActionValues, SplitsAtCommasAndDropsOneEmptyLastValue)
{
    // quotes chooses whether a double-quoted stretch keeps its commas inside one value.
    struct Case
    {
        const char* arguments;
        bool quotes;
        juce::StringArray expected;
    };

    const std::vector<Case> cases {
        { "1, 2, 3", false, { "1", " 2", " 3" } },              // values are not trimmed
        { "1,2,", false, { "1", "2" } },                        // a trailing comma does not count
        { "1,2, ", false, { "1", "2" } },
        { "a,,b", false, { "a", "", "b" } },                    // only the last empty value goes
        { ",", false, { "" } },
        { "", false, {} },
        { "x", false, { "x" } },
        { "\"0|1, 2\", x", true, { "\"0|1, 2\"", " x" } },      // a quoted stretch is one value, quotes kept
        { "\"0|1, 2\", x", false, { "\"0|1", " 2\"", " x" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PageScriptActions::values (c.arguments, c.quotes), c.expected) << c.arguments << " quotes " << c.quotes;
}

//==============================================================================
// The lookup

TEST (PageScriptStructureActionLookup, KnowsExactlyTheNamesOfItsGroup)
{
    // Each name must be found, and a missing one fails with its name shown.
    const juce::StringArray names { "replaceWithPattern", "replaceMultiStringSlotWithString",
                                    "replaceWithPatternFromMultiStringSection", "multiplyLength", "tripletize",
                                    "shiftSteps", "setOctave", "shiftOctave", "setPageCFX", "setPatternCFX",
                                    "setPageCFXChordChangeValue", "setPatternCFXChordChangeValue",
                                    "setPatternNoteLength", "setRndSource", "appendRandomPatternFrom",
                                    "fillAreaWithRandomPatternFrom", "pasteRandomPatternBeforePosition",
                                    "pasteRandomPatternAfterPosition", "setPatternLength", "copyPatternAreaToSlot",
                                    "pastePatternFromSlotToPosition", "pitchByUsingSlotData", "addValueToRndSeed",
                                    "multiplyLengthUntilMinimumLength", "multiplyLengthUntilLength",
                                    "stretchPatternByFactor", "shrinkPatternByFactor", "noOperation",
                                    "copyPatternToSlot", "appendToDebugDisplay", "debug", "pastePatternFromSlot",
                                    "getChordsStatistic" };

    for (const auto& name : names)
        EXPECT_NE (PageScriptActions::findStructureAction (name), nullptr) << name;

    // Other groups' actions, other case, blanks and condition words are not this group's.
    for (const auto* name : { "pitchNotes", "velocityCurve", "resetMarkers", "copyOnlyMarkedStepsToSlot",
                              "ReplaceWithPattern", "replacewithpattern", " tripletize", "tripletize ",
                              "target", "IfMonotonic", "" })
        EXPECT_EQ (PageScriptActions::findStructureAction (name), nullptr) << name;
}

//==============================================================================
// Actions on the pattern as a whole

class PageScriptStructureActionsTest : public PageScriptFixture {};

TEST_F (PageScriptStructureActionsTest, ChangeThePatternAsTheirRowsSay)
{
    // noteLength is the note length expected afterwards, and active false makes the target
    // inactive.
    struct Case
    {
        const char* start;
        const char* name;
        const char* arguments;
        const char* expected;
        int noteLength = 24;
        bool active = true;
    };

    // multiplyLength 200 would give 800 steps, past the 512-step limit, so nothing changes.
    // tripletize turns 8 steps of 24 ticks into 6 steps of 32. shrinkPatternByFactor 2 keeps, from
    // each pair of steps, the first one that is not empty. setPatternNoteLength knows
    // LENGTH_THIRTYSECOND (12 ticks). multiplyLengthUntilLength repeats the pattern and cuts it at
    // the given length.
    const std::vector<Case> cases {
        { "0|-|1|-", "replaceWithPattern", "0|-|1|-|2|#", "0|-|1|-|2|#" },
        { "0|-|1|-", "multiplyLength", "2", "0|-|1|-|0|-|1|-" },
        { "0|-|1|-", "multiplyLength", "200", "0|-|1|-" },                      // 800 steps: too long
        { "0|-|1|-", "multiplyLength", "2", "0|-|1|-", 24, false },             // inactive pattern
        { "0|-|-|-|1|-|-|-", "tripletize", "", "0|-|-|1|-|-", 32 },             // tick 96 stays tick 96
        { "0|1|2|3", "shiftSteps", "1", "3|0|1|2" },                            // step i takes step i - 1
        { "0|1|2|3", "shiftSteps", "-1, 0", "1|2|3|0" },
        { "0|1|2|3", "shiftSteps", "", "0|1|2|3" },                             // needs one value
        { "0|-|1|-", "setPatternNoteLength", "LENGTH_THIRTYSECOND", "0|-|1|-", 12 },
        { "0|-|1|-", "setPatternNoteLength", "LENGTH_EIGHTH", "0|-|1|-", 24 },  // unknown: nothing
        { "0|-|1|-", "setPatternLength", "8", "0|-|1|-|0|-|1|-" },              // a multiple repeats
        { "0|-|1|-", "setPatternLength", "6", "0|-|1|-|-|-" },                  // other growth adds empty steps
        { "0|-|1|-", "setPatternLength", "2", "0|-" },
        { "0|-|1|-", "setPatternLength", "513", "0|-|1|-" },
        { "0|-|1|-", "setPatternLength", "2", "0|-|1|-", 24, false },
        { "0|-|1|-", "multiplyLengthUntilMinimumLength", "10", "0|-|1|-|0|-|1|-|0|-|1|-" },  // times ceil (10 / 4)
        { "0|-|1|-", "multiplyLengthUntilMinimumLength", "3", "0|-|1|-" },
        { "0|-|1|-", "multiplyLengthUntilLength", "6", "0|-|1|-|0|-" },
        { "0|1", "stretchPatternByFactor", "2", "0|-|1|-" },
        { "0|-|1|#", "shrinkPatternByFactor", "2", "0|1" },
        { "-|#|-|-", "shrinkPatternByFactor", "2", "#|-" },
        { "0|-|1|-", "noOperation", "anything, at all", "0|-|1|-" },
        { "0|-|1|-", "debug", "x", "0|-|1|-" },
    };

    testenv::inEachNumberLocale ([&] {
        for (const auto& c : cases)
        {
            // A fresh state per row, so no row sees what an earlier one left behind.
            makeState (nullptr);
            target (c.start, c.active);
            // Every row starts from note length 24, which is the default expected length.
            pattern().setNoteLength (24);

            // run reports success even for rows that change nothing.
            EXPECT_TRUE (run (c.name, c.arguments));
            EXPECT_EQ (patternString(), juce::String (c.expected)) << c.name << ": " << c.arguments;
            EXPECT_EQ (pattern().noteLength, c.noteLength) << c.name << ": " << c.arguments;
        }
    });
}

TEST_F (PageScriptStructureActionsTest, OctaveActionsSetAndShiftWithinFourOctaves)
{
    struct Case
    {
        int start;
        const char* name;
        const char* arguments;
        int expected;
    };

    // setOctave takes any value. shiftOctave clamps the sum to -4..4, a shift of 0 changes nothing
    // at all, and INT_MAX from 0 still ends on 4.
    const std::vector<Case> cases {
        { 2, "setOctave", "3", 3 },
        { 2, "setOctave", "-6", -6 },         // set as given
        { 2, "shiftOctave", "10", 4 },
        { 2, "shiftOctave", "-1", 1 },
        { 2, "shiftOctave", "-100", -4 },
        { 6, "shiftOctave", "0", 6 },         // 0 changes nothing, not even clamping
        { 6, "shiftOctave", "-1", 4 },
        { 0, "shiftOctave", "2147483647", 4 },
    };

    testenv::inEachNumberLocale ([&] {
        for (const auto& c : cases)
        {
            // target returns the pattern, so its octave shift can be set before the action runs.
            target ("0|-|1|-").setOctShift (c.start);
            run (c.name, c.arguments);
            EXPECT_EQ (pattern().octShift, c.expected) << c.name << ": " << c.arguments << " from " << c.start;
        }
    });
}

TEST_F (PageScriptStructureActionsTest, SetPatternLengthCanTakeTheRunLengthButNoMoreThan512Steps)
{
    struct Case
    {
        int generationLength;
        int noteLength;
        int expectedLength;
    };

    // 10 bars of 4/4 at 96 ticks per quarter are 3840 ticks: 160 sixteenths, 320 thirty-seconds.
    for (const auto& c : { Case { 3840, 24, 160 }, Case { 3840, 12, 320 }, Case { 100000, 24, 512 } })
    {
        // generationLength is in ticks, and the run's step count follows from it and the note
        // length. For 100000 ticks the count comes out at 512, although setPatternLength refuses
        // 513 when given directly.
        preset->generationLength = c.generationLength;
        target ("0|-|1|-").setNoteLength (c.noteLength);

        // The count goes in as argument text, the way a script would write it.
        run ("setPatternLength", juce::String (state->currentRunNumberOfSteps()));
        EXPECT_EQ (pattern().length, c.expectedLength) << c.generationLength << " / " << c.noteLength;
    }
}

//==============================================================================
// Input transformations

TEST_F (PageScriptStructureActionsTest, CfxActionsSetThePageOrThePatternTransformer)
{
    auto& p = target ("0|-|1|-");

    // Seven comma values, then "_" and the chord change value; only the page transformer changes.
    run ("setPageCFX", "0,0,20,0,0,0,0_1001");
    EXPECT_EQ (state->page->inputTransformer.fxValues[2], 20);
    EXPECT_EQ (state->page->inputTransformer.chordChangeValue, 1001);
    EXPECT_EQ (p.inputTransformer.fxValues[2], 0);

    // Only the pattern transformer changes, and the page keeps its earlier values.
    run ("setPatternCFX", "5,0,0,0,0,0,0_");
    EXPECT_EQ (p.inputTransformer.fxValues[0], 5);
    EXPECT_EQ (state->page->inputTransformer.fxValues[0], 0);
    EXPECT_EQ (state->page->inputTransformer.fxValues[2], 20);
}

TEST_F (PageScriptStructureActionsTest, ChordChangeValueIsSetUnlessOnlyIfUnsetFindsOneSet)
{
    struct Case
    {
        int current;
        const char* arguments;
        int expected;
    };

    // A second value 1 means set only if unset, and unset is 0. Any other second value sets the
    // value, and three values are refused.
    const std::vector<Case> cases {
        { 0, "1001", 1001 },
        { 1000, "1001", 1001 },       // one value: always set
        { 1000, "1002, 1", 1000 },    // only if unset, and one is set
        { 0, "1002, 1", 1002 },
        { 1000, "1002, 0", 1002 },
        { 1000, "1002, 1, 7", 1000 },
        { 1000, "", 1000 },           // needs one value
    };

    testenv::inEachNumberLocale ([&] {
        for (const auto* name : { "setPageCFXChordChangeValue", "setPatternCFXChordChangeValue" })
            for (const auto& c : cases)
            {
                auto& p = target ("0|-|1|-");
                const bool onPage = juce::String (name).startsWith ("setPage");
                auto& transformer = onPage ? state->page->inputTransformer : p.inputTransformer;
                auto& other = onPage ? p.inputTransformer : state->page->inputTransformer;
                // The transformer under test starts at current and the other at 0, which shows the
                // action never touches the other one.
                transformer.setChordChangeValue (c.current);
                other.setChordChangeValue (0);

                run (name, c.arguments);
                EXPECT_EQ (transformer.chordChangeValue, c.expected) << name << ": " << c.arguments;
                EXPECT_EQ (other.chordChangeValue, 0) << name << ": " << c.arguments;
            }
    });
}

//==============================================================================
// Slots

TEST_F (PageScriptStructureActionsTest, CopyPatternAreaToSlotMeasuresStartOnLengthAndEndOnLastStep)
{
    struct Case
    {
        const char* arguments;
        int slot;             // -1: no slot changes
        const char* expected;
    };

    // Start counts on the length and end on the last step: "0.5, 1, 1" on 8 steps copies steps int
    // (0.5 x 8) = 4 to int (1 x 7) = 7.
    const std::vector<Case> cases {
        { "0, 1, 0", 0, "0|1|2|3|4|5|6|7" },
        { "0.5, 1, 1", 1, "4|5|6|7" },
        { "0.25, 0.5, 2", 2, "2|3" },            // steps int (0.25 * 8) = 2 to int (0.5 * 7) = 3
        { "0, 1, 9", 5, "0|1|2|3|4|5|6|7" },     // slot numbers are clamped to 0..5
        { "0, 0.2, -3", 0, "0|1" },              // steps 0 to int (0.2 * 7) = 1
        { "0, 1", -1, nullptr },                 // exactly three values
        { "0, 1, 1, 2", -1, nullptr },
    };

    testenv::inEachNumberLocale ([&] {
        for (const auto& c : cases)
        {
            makeState (nullptr);
            target ("0|1|2|3|4|5|6|7");
            run ("copyPatternAreaToSlot", c.arguments);

            for (int slot = 0; slot < 6; ++slot)
                EXPECT_EQ (state->slots[(size_t) slot], slot == c.slot ? juce::String (c.expected) : juce::String ("0|-|-|-"))
                    << c.arguments << " slot " << slot;

            // Copying never changes the target.
            EXPECT_EQ (patternString(), juce::String ("0|1|2|3|4|5|6|7"));
        }
    });
}

TEST_F (PageScriptStructureActionsTest, CopyPatternToSlotTakesTheWholePatternAndNeedsExactlyOneValue)
{
    target ("0|-|1|#|2");

    // Two values and no value are both refused, so every slot keeps its start value.
    run ("copyPatternToSlot", "1, 2");
    run ("copyPatternToSlot", "");
    EXPECT_EQ (state->slots, (std::array<juce::String, 6> { "0|-|-|-", "0|-|-|-", "0|-|-|-", "0|-|-|-", "0|-|-|-", "0|-|-|-" }));

    run ("copyPatternToSlot", "3");
    // The whole pattern, stop included, goes into slot 3.
    EXPECT_EQ (state->slots[3], juce::String ("0|-|1|#|2"));
}

TEST_F (PageScriptStructureActionsTest, PastingFromSlots)
{
    // slot0 is copied into slot 0 before the action, and null means no copy is made.
    struct Case
    {
        const char* slot0;
        const char* start;
        const char* name;
        const char* arguments;
        const char* expected;
    };

    // A slot nobody copied to holds "0|-|-|-", which is what pasting slot 2 gives. With a second
    // value 1 only the slot's note tokens overwrite the pattern, so its empty steps and stops
    // leave the pattern's steps in place. pastePatternFromSlotToPosition cuts the paste at the
    // pattern's length, and pitchByUsingSlotData adds the slot's value 2 to every note.
    const std::vector<Case> cases {
        { nullptr, "0|1|2|3|4", "pastePatternFromSlot", "2", "0|-|-|-" },            // nothing copied yet
        { "5|-|#|-", "0|1|2|3", "pastePatternFromSlot", "0", "5|-|#|-" },
        { "5|-|#|-", "0|1|2|3", "pastePatternFromSlot", "0, 0", "5|-|#|-" },
        { "5|-|#|-", "0|1|2|3", "pastePatternFromSlot", "0, 1", "5|1|2|3" },          // only the note tokens
        { "5|-|#|-", "0|1|2|3", "pastePatternFromSlot", "-4, 1", "5|1|2|3" },         // slot -4 is slot 0
        { "5|-|#|-", "0|1|2|3", "pastePatternFromSlot", "", "0|1|2|3" },
        { "7|8", "0|1|2|3", "pastePatternFromSlotToPosition", "0, 0.5", "0|1|7|8" }, // from step int (0.5 * 4)
        { "7|8|9", "0|1|2|3", "pastePatternFromSlotToPosition", "0, 0.5", "0|1|7|8" }, // the length stays
        { "7|8", "0|1|2|3", "pastePatternFromSlotToPosition", "0", "0|1|2|3" },       // exactly two values
        { "7|8", "0|1|2|3", "pastePatternFromSlotToPosition", "0, 0.5, 1", "0|1|2|3" },
        { "2", "0|-|1|-", "pitchByUsingSlotData", "0", "2|-|3|-" },
        { "2", "0|-|1|-", "pitchByUsingSlotData", "", "0|-|1|-" },
    };

    testenv::inEachNumberLocale ([&] {
        for (const auto& c : cases)
        {
            makeState (nullptr);

            if (c.slot0 != nullptr)
            {
                // The slot is filled through copyPatternToSlot from a temporary target, which the
                // real target then replaces.
                target (c.slot0);
                run ("copyPatternToSlot", "0");
            }

            target (c.start);
            run (c.name, c.arguments);
            EXPECT_EQ (patternString(), juce::String (c.expected)) << c.name << ": " << c.arguments;
        }
    });
}

TEST_F (PageScriptStructureActionsTest, MultiStringSectionsRunFromTheirNameToTheNextMarker)
{
    struct Case
    {
        const char* slot;
        const char* section;
        const char* expected;
    };

    // A section runs from "!!name" to the next "!!" and is trimmed. The lookup matches the text
    // "!!a", so "!!a2|3" counts as section a with the content "2|3".
    const std::vector<Case> cases {
        { "!!intro 0|-|1|- !!verse 0|2|-|-", "verse", "0|2|-|-" },
        { "!!intro 0|-|1|- !!verse 0|2|-|-", "intro", "0|-|1|-" },
        { "!!intro 0|-|1|- !!verse 0|2|-|-", " verse ", "0|2|-|-" },   // the name is trimmed
        { "!!intro 0|-|1|- !!verse 0|2|-|-", "outro", "5|5|5" },        // no such section: nothing
        { "!!a2|3 !!a 0|0", "a", "2|3" },                               // the first occurrence wins, as text
    };

    for (const auto& c : cases)
    {
        makeState (nullptr);
        target ("5|5|5");

        // The slot keeps the text exactly, section markers and spaces included.
        run ("replaceMultiStringSlotWithString", c.slot);
        EXPECT_EQ (state->multiStringSlot, juce::String (c.slot));

        run ("replaceWithPatternFromMultiStringSection", c.section);
        EXPECT_EQ (patternString(), juce::String (c.expected)) << c.section;
    }
}

//==============================================================================
// Seeds

TEST_F (PageScriptStructureActionsTest, RndSourcesSeedTheTargetFromNameChordsOrBoth)
{
    // Seeds worked out from the string hash (h = 31 h + c) and juce::Random's recurrence:
    // "Bass1" gives 35648 (the page seed of preset Bass, page 1), "12345" 79672,
    // "Bass112345" 39762.
    struct Case
    {
        // hash becomes hashCodeForChordsAndScale of the render settings, and fixedAfter is the
        // fixedResult expected after the action.
        const char* source;
        int hash;
        int expectedSeed;      // 0: the seed stays as it was
        bool fixedAfter;
    };

    // fixedResult turns false for every known source, even one that finds no hash code and keeps
    // the seed. An unknown or lowercase name leaves it true.
    const std::vector<Case> cases {
        { "RND_NAME", 0, 35648, false },
        { "RND_NAME", 12345, 35648, false },
        { "RND_CHORDS", 12345, 79672, false },
        { "RND_CHORDS", 0, 0, false },               // no hash code: no new seed, still not fixed
        { "RND_CHORDS_AND_NAME", 12345, 39762, false },
        { "RND_CHORDS_AND_NAME", 0, 0, false },
        { "  RND_CHORDS  ", 12345, 79672, false },   // trimmed
        { "RND_OTHER", 12345, 0, true },             // unknown: nothing at all
        { "rnd_name", 12345, 0, true },
    };

    // The default state's page seed, before any row runs.
    EXPECT_EQ (state->pageSeed, 35648);

    for (const auto& c : cases)
    {
        RenderSettings settings;
        settings.hashCodeForChordsAndScale = c.hash;
        makeState (&settings);
        target ("0|-|1|-");
        // A seed of 7 shows the target seed was left alone when a row expects no new one.
        state->target->seed = 7;
        const auto pageRandomBefore = state->pageRandom.getSeed();

        run ("setRndSource", c.source);

        EXPECT_EQ (state->target->seed, c.expectedSeed != 0 ? c.expectedSeed : 7) << c.source << " " << c.hash;
        EXPECT_EQ (state->fixedResult, c.fixedAfter) << c.source << " " << c.hash;

        // A new seed also reseeds the page random with it; otherwise the page random is untouched.
        juce::Random expected (c.expectedSeed);
        // The comparison goes through a juce::Random built from the seed, not through the seed
        // number itself.
        EXPECT_EQ (state->pageRandom.getSeed(), c.expectedSeed != 0 ? expected.getSeed() : pageRandomBefore) << c.source;
    }
}

TEST_F (PageScriptStructureActionsTest, TwoPagesShareTheChordSeedButNotTheNameSeed)
{
    RenderSettings settings;
    settings.hashCodeForChordsAndScale = 12345;
    juce::Array<int> pageSeeds, chordSeeds;

    for (int pageIndex : { 1, 2 })
    {
        // The page index changes the name seed, so each page gets its own.
        record->pageIndex = pageIndex;
        makeState (&settings);
        target ("0|-|1|-");
        pageSeeds.add (state->target->seed);
        run ("setRndSource", "RND_CHORDS");
        chordSeeds.add (state->target->seed);
    }

    EXPECT_EQ (pageSeeds, (juce::Array<int> { 35648, 20433 }));   // "Bass1", "Bass2"
    // The chord seed depends only on the hash code.
    EXPECT_EQ (chordSeeds, (juce::Array<int> { 79672, 79672 }));
}

TEST_F (PageScriptStructureActionsTest, AddValueToRndSeedMovesOnlyTheTargetSeed)
{
    target ("0|-|1|-");
    const auto pageRandom = state->pageRandom.getSeed();

    // Adds to the target seed: 35648 + 5, then -35653 brings it back to 0.
    run ("addValueToRndSeed", "5");
    EXPECT_EQ (state->target->seed, 35648 + 5);
    run ("addValueToRndSeed", "-35653");
    EXPECT_EQ (state->target->seed, 0);
    // The page seed and the page random stay as they were.
    EXPECT_EQ (state->pageSeed, 35648);
    EXPECT_EQ (state->pageRandom.getSeed(), pageRandom);
}

//==============================================================================
// Collections

class PageScriptCollectionActionsTest : public PageScriptFixture
{
protected:
    // Builds a fresh collection set from the name and entry pairs, installs it in settings and
    // remakes the state with those settings.
    void useCollections (std::initializer_list<std::pair<const char*, juce::StringArray>> lists)
    {
        auto collections = std::make_shared<PatternCollections>();

        for (const auto& [name, values] : lists)
            collections->set (name, values);

        settings.collections = collections;
        makeState (&settings);
    }

    // The settings the state is made from; each useCollections call replaces its collections.
    RenderSettings settings;
};

TEST_F (PageScriptCollectionActionsTest, PicksFromACollectionAndWritesThePick)
{
    struct Case
    {
        const char* start;
        const char* name;
        const char* arguments;
        const char* expected;
        bool draws;
    };

    // draws says whether the action takes exactly one page-random draw.
    // pasteRandomPatternAfterPosition starts the pick at the given step and follows it with a stop
    // unless the third value is 0. pasteRandomPatternBeforePosition ends the pick just before the
    // given step and puts the stop on that step unless the third value is 2. A pick's keywords and
    // [[...]] parts are not pasted.
    const std::vector<Case> cases {
        { "0|-", "appendRandomPatternFrom", "one", "0|-|1|#", true },
        { "0|-", "appendRandomPatternFrom", "  one ", "0|-|1|#", true },         // name trimmed
        { "0|-", "appendRandomPatternFrom", "noSuchCollection", "0|-", false },
        { "0|-", "appendRandomPatternFrom", "empty", "0|-", false },
        { "0|1|2|3", "fillAreaWithRandomPatternFrom", "pair, 0, 1", "5|6|5|6", true },      // mode 1 repeats
        { "0|1|2|3", "fillAreaWithRandomPatternFrom", "pair, 0, 1, 0", "5|6|2|3", true },   // mode 0 leaves the rest
        { "0|1|2|3", "fillAreaWithRandomPatternFrom", "pair, 0, 1, 2", "5|6|-|-", true },   // others empty it
        { "0|1|2|3", "fillAreaWithRandomPatternFrom", "pair, 0", "0|1|2|3", false },
        { "0|1|2|3", "fillAreaWithRandomPatternFrom", "nothing, 0, 1", "0|1|2|3", false },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternAfterPosition", "1, pair", "-|5|6|#|-|-|-|-", true },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternAfterPosition", "1, pair, 0", "-|5|6|-|-|-|-|-", true },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternAfterPosition", "1, pair,  1 ", "-|5|6|#|-|-|-|-", true },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternAfterPosition", "1, keyworded, 0", "-|5|6|-|-|-|-|-", true },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternBeforePosition", "5, pair", "-|-|-|5|6|#|-|-", true },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternBeforePosition", "5, pair, 2", "-|-|-|5|6|-|-|-", true },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternBeforePosition", "5", "-|-|-|-|-|-|-|-", false },
        { "-|-|-|-|-|-|-|-", "pasteRandomPatternBeforePosition", "5, nothing", "-|-|-|-|-|-|-|-", false },
    };

    for (const auto& c : cases)
    {
        // Collections and state are remade for each row.
        useCollections ({ { "one", { "1|#" } }, { "empty", {} }, { "pair", { "5|6" } },
                          { "keyworded", { "MODE_FULL_CHORD [[ticksPerStep12]] 5|6" } } });
        target (c.start);
        const int mode = pattern().mode;
        // A copy of the page random drawn once gives the seed expected after a single draw, and
        // rows without a draw expect the seed unchanged.
        juce::Random afterOneDraw (state->pageRandom.getSeed());
        afterOneDraw.nextInt();
        const auto expectedSeed = c.draws ? afterOneDraw.getSeed() : state->pageRandom.getSeed();

        run (c.name, c.arguments);
        EXPECT_EQ (patternString(), juce::String (c.expected)) << c.name << ": " << c.arguments;
        EXPECT_EQ (state->pageRandom.getSeed(), expectedSeed) << c.name << ": " << c.arguments;
        EXPECT_EQ (pattern().mode, mode) << "keywords of a pick are not applied";
    }
}

TEST_F (PageScriptCollectionActionsTest, PickIndexIsTheUnsignedAbsoluteValueOfTheDraw)
{
    // Draw -2147483648: unsigned, 2147483648 mod 3 = 2 (2^31 = 3 * 715827882 + 2).
    useCollections ({ { "three", { "1", "2", "3" } } });
    target ("0|-");
    // Sets the page random so its next int is the lowest int.
    state->pageRandom.setSeed (seedGivingIntMin);

    run ("appendRandomPatternFrom", "three");
    // Entry 2, "3", is appended.
    EXPECT_EQ (patternString(), juce::String ("0|-|3"));
}

TEST_F (PageScriptCollectionActionsTest, WithoutATargetNoActionChangesOrDraws)
{
    useCollections ({ { "pair", { "5|6" } } });
    auto& p = target ("0|1|2|3");
    // Slot 0 gets the pattern first, so pastePatternFromSlot would have something to paste.
    run ("copyPatternToSlot", "0");
    state->target.reset();
    const auto pageRandom = state->pageRandom.getSeed();

    // Each listed action must succeed without a target and change nothing.
    for (const auto& [name, arguments] : std::vector<std::pair<const char*, const char*>> {
             { "replaceWithPattern", "7|7" }, { "multiplyLength", "2" }, { "tripletize", "" },
             { "setOctave", "2" }, { "setPatternLength", "2" }, { "appendRandomPatternFrom", "pair" },
             { "fillAreaWithRandomPatternFrom", "pair, 0, 1" }, { "pastePatternFromSlot", "0" },
             { "setRndSource", "RND_NAME" }, { "replaceMultiStringSlotWithString", "!!a 1" },
             { "copyPatternAreaToSlot", "0, 1, 1" }, { "appendToDebugDisplay", "x" },
             { "getChordsStatistic", "TmpVarA, chords, getOctaveRangeFromFirstBassNoteToMaxNoteInProgression" } })
        EXPECT_TRUE (run (name, arguments)) << name;

    EXPECT_EQ (p.getPatternStringForArea (0, p.length), juce::String ("0|1|2|3"));
    EXPECT_EQ (p.octShift, 0);
    // Slot 1 is the slot copyPatternAreaToSlot was asked to write.
    EXPECT_EQ (state->slots[1], juce::String ("0|-|-|-"));
    EXPECT_TRUE (state->multiStringSlot.isEmpty());
    EXPECT_TRUE (state->tmpVars[0].isEmpty());
    // fixedResult stays true, as the fresh state left it.
    EXPECT_TRUE (state->fixedResult);
    EXPECT_EQ (state->pageRandom.getSeed(), pageRandom);
    EXPECT_FALSE (preset->variablesFromScript.contains ("developerInfoString"));
}

//==============================================================================
// Developer information

TEST_F (PageScriptStructureActionsTest, DeveloperInfoComesFromTheDeveloperMapInDeveloperMode)
{
    // The false argument makes keys case-sensitive, so a key differing only in case finds no
    // entry.
    auto map = std::make_shared<juce::StringPairArray> (false);
    map->set ("[[ticksPerStep12]] 0|-|1|-", "arp 3");
    map->set ("!!a 0|0", "sections");

    struct Case
    {
        bool devMode;
        const char* name;
        const char* arguments;
        const char* expectedInfo;   // null: not written
        const char* expectedPattern;
    };

    // The action itself runs whatever the information.
    const std::vector<Case> cases {
        { true, "replaceWithPattern", "[[ticksPerStep12]] 0|-|1|-", "arp 3 -  0|-|1|-", "0|-|1|-" },
        { true, "replaceMultiStringSlotWithString", "!!a 0|0", "sections - !!a 0|0", "5|5" },
        { true, "replaceWithPattern", "0|-|1|-", nullptr, "0|-|1|-" },                          // no entry
        { true, "replaceWithPattern", "[[TICKSPERSTEP12]] 0|-|1|-", nullptr, "0|-|1|-" },       // keys compared exactly
        { false, "replaceWithPattern", "[[ticksPerStep12]] 0|-|1|-", nullptr, "0|-|1|-" },      // not in developer mode
    };

    // The info written is the map's value, then " - ", then the argument with its [[...]] part
    // removed, which leaves a space at its front. replaceMultiStringSlotWithString only fills the
    // slot, so the pattern stays "5|5".
    for (const auto& c : cases)
    {
        RenderSettings settings;
        settings.devMode = c.devMode;
        settings.developerMap = map;
        makeState (&settings);
        // Cleared so that a row which writes no info leaves no key behind.
        preset->variablesFromScript.clear();
        target ("5|5");

        run (c.name, c.arguments);

        if (c.expectedInfo != nullptr)
            EXPECT_EQ (preset->getVariableFromScript ("developerInfoString", "(none)"), juce::String (c.expectedInfo)) << c.arguments;
        else
            EXPECT_FALSE (preset->variablesFromScript.contains ("developerInfoString")) << c.arguments;

        EXPECT_EQ (patternString(), juce::String (c.expectedPattern)) << c.arguments;
    }
}

TEST_F (PageScriptStructureActionsTest, AppendToDebugDisplayJoinsWithTildeUntilCleared)
{
    target ("0|-|1|-");
    preset->variablesFromScript.set ("developerInfoString", "from page 0");

    struct Step
    {
        const char* arguments;
        const char* expected;
    };

    // Steps run in order, and each one appends to what the one before left. Values are trimmed,
    // and after txtClear the next text starts without a tilde.
    for (const auto& s : { Step { "a", "from page 0 ~ a" },
                           Step { "  b ", "from page 0 ~ a ~ b" },
                           Step { "a, b", "from page 0 ~ a ~ b" },          // exactly one value
                           Step { "", "from page 0 ~ a ~ b" },
                           Step { "txtClear", "" },
                           Step { "c", "c" } })
    {
        run ("appendToDebugDisplay", s.arguments);
        EXPECT_EQ (preset->getVariableFromScript ("developerInfoString"), juce::String (s.expected)) << s.arguments;
    }
}

//==============================================================================
// Chord statistic

TEST_F (PageScriptStructureActionsTest, ChordStatisticIsComputedFromTheChordsIntoTheNamedTmpVar)
{
    // Chords {48, 52, 55} at 0 and {84} at 384. Octave range with bass: (84 - 48) / 12 + 1 = 4.
    // Without each chord's lowest note: {52, 55} and nothing, so (55 - 52) / 12 + 1 = 1.
    RenderSettings settings;
    // {48, 52, 55} at tick 0 and {84} at tick 384, each chord lasting 384 ticks.
    settings.chords = chordSequence ({ { 0, { 48, 52, 55 } }, { 384, { 84 } } }, 384);

    struct Case
    {
        const char* arguments;
        int tmpVar;             // -1: none written
        const char* expected;
        bool fixedAfter;
    };

    // The first value names the tmp var, checked in the order VarA to VarD, so "TmpVarBVarA"
    // writes A and "Result" writes none. A second value other than chordsWithoutBass counts as
    // chords, and an unknown statistic writes "0". Three values set fixedResult to false even when
    // no var is written.
    const std::vector<Case> cases {
        { "TmpVarB, chords, getOctaveRangeFromFirstBassNoteToMaxNoteInProgression", 1, "4", false },
        { " VarD , chordsWithoutBass , getOctaveRangeFromFirstBassNoteToMaxNoteInProgression ", 3, "1", false },
        { "TmpVarA, anything, getOctaveRangeFromFirstBassNoteToMaxNoteInProgression", 0, "4", false },
        { "TmpVarC, chords, noSuchStatistic", 2, "0", false },
        { "TmpVarBVarA, chords, getOctaveRangeFromFirstBassNoteToMaxNoteInProgression", 0, "4", false },  // first of A..D
        { "Result, chords, getOctaveRangeFromFirstBassNoteToMaxNoteInProgression", -1, nullptr, false },
        { "TmpVarA, chords", -1, nullptr, true },                                                          // three values needed
    };

    for (const auto& c : cases)
    {
        // A fresh state per row, so all four tmp vars start empty.
        makeState (&settings);
        target ("0|-|1|-");

        run ("getChordsStatistic", c.arguments);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (state->tmpVars[(size_t) i], i == c.tmpVar ? juce::String (c.expected) : juce::String())
                << c.arguments << " tmp var " << i;

        EXPECT_EQ (state->fixedResult, c.fixedAfter) << c.arguments;
        // The statistic never changes the pattern.
        EXPECT_EQ (patternString(), juce::String ("0|-|1|-"));
    }
}

TEST_F (PageScriptStructureActionsTest, ChordStatisticOutsideARenderReadsTheGeneratorsProgressionAndRendersNothing)
{
    // The transformed progression {40, 47, 52, 56} then {45, 52, 57, 61, 64}: with bass
    // (64 - 40) / 12 + 1 = 3; without it (64 - 47) / 12 + 1 = 2.
    auto& generator = *plugin->generatorModel;
    // With no render settings the chords come from the generator's transformed progression.
    generator.chordProgressionModel.transformedSequence
        = chordSequence ({ { 0, { 40, 47, 52, 56 } }, { 768, { 45, 52, 57, 61, 64 } } }, 768);

    auto* page0 = plugin->pages[0];
    // Page 0's first pattern and the current page number are set so that any render or page switch
    // would show.
    page0->getPatternModels()[0]->setFromPatternString ("3|-|#|-|2");
    plugin->setCurrentPageNumber (4, false);

    makeState (nullptr);
    target ("0|-|1|-");
    run ("getChordsStatistic", "TmpVarA, chords, getOctaveRangeFromFirstBassNoteToMaxNoteInProgression");
    run ("getChordsStatistic", "TmpVarB, chordsWithoutBass, getOctaveRangeFromFirstBassNoteToMaxNoteInProgression");

    EXPECT_EQ (state->tmpVars[0], juce::String ("3"));
    EXPECT_EQ (state->tmpVars[1], juce::String ("2"));

    // Nothing was rendered and no page of the model was touched.
    const auto* first = page0->getPatternModels()[0];
    EXPECT_EQ (first->getPatternStringForArea (0, first->length), juce::String ("3|-|#|-|2"));
    EXPECT_EQ (plugin->currentPageNumber.load(), 4);
    // No MIDI track was written to the preset.
    EXPECT_EQ (preset->midiFile.getNumTracks(), 0);
}
