/*
 * Checks the page script marker actions, which set, clear, filter and rewrite notes by the marker
 * number written as M(n) in pattern strings. Most tests are tables of ActionCase rows (label,
 * start pattern, action name, argument text, expected pattern) handed to the fixture's runTable,
 * while slot copying is checked by hand against all six slots. The shared markerActionNames list
 * also drives the lookup, hostile-number and no-target tests, so an action added to the marker
 * group belongs in it. Expected strings are exact, so a change in the order of random draws shifts
 * the picked notes.
 */
#include "PageScriptActionFixture.h"

namespace
{
using PageScriptMarkerActions = PageScriptActionFixture;

// Every name the marker group answers to; the lookup test requires findMarkerAction to find each
// one and findNoteAction none, and the last two tests run each of them.
const juce::StringArray markerActionNames {
    "noteValueToMarker", "setRndNoteMarkers", "markNotesAtSpecialPositions", "resetMarkers", "removeMarkedNotes",
    "keepOnlyMarkedNotes", "workOnMarkedTriggerBlocks", "rndPitchMarkedNotes", "copyOnlyMarkedStepsToSlot",
    "makeOneMarkedNoteThePeakIfNeeded", "walkOnMarkedNotes", "rndReplaceMarkedNotesWithPattern"
};
}

// Random picks follow the seed 84664 table of the fixture.
TEST_F (PageScriptMarkerActions, SettingMarkers)
{
    // In noteValueToMarker each note's value becomes its marker, and value 0 leaves the note
    // unmarked. resetMarkers clears the markers in the area. Both need the two area values and
    // change nothing with one. For setRndNoteMarkers the third value is the marker a note must
    // already carry (-1 for any) and the fourth is the marker to set, so "0, 1, 5, 7, 10" turns
    // both M(5) notes into M(7) although ten were asked for. markNotesAtSpecialPositions marks the
    // first note unless a fourth value picks another position, and with no marker value it writes
    // marker 0, which removes the marker.
    const ActionCase cases[] = {
        { "note value to marker",        "3|-|5|#",     "noteValueToMarker", "0, 1",   "3M(3)|-|5M(5)|#" },
        { "note value 0 is no marker",   "0|2",         "noteValueToMarker", "0, 1",   "0|2M(2)" },
        { "note value needs an area",    "3|-|5|#",     "noteValueToMarker", "0",      "3|-|5|#" },
        { "reset markers",               "0M(1)|1M(1)|#", "resetMarkers", "0, 1",      "0|1|#" },
        // 0.5 on 5 steps: last = 2.
        { "reset the first half",        "0M(1)|1M(1)|2M(1)|3M(1)|4M(1)", "resetMarkers", "0, 0.5", "0|1|2|3M(1)|4M(1)" },
        { "reset needs an area",         "0M(1)|1M(1)", "resetMarkers", "0",           "0M(1)|1M(1)" },
        // Two of six notes: nextInt (6) = 3, then nextInt (5) = 3 of 0 1 2 4 5.
        { "two at random",               "0|1|2|3|4|5", "setRndNoteMarkers", "0, 1, -1, 5, 2",      "0|1|2|3M(5)|4M(5)|5" },
        // Fraction 0.5 of six: three, the third nextInt (4) = 2 of 0 1 2 5.
        { "a fraction at random",        "0|1|2|3|4|5", "setRndNoteMarkers", "0, 1, -1, 5, 0.5, 0", "0|1|2M(5)|3M(5)|4M(5)|5" },
        { "no amount: one note",         "0|1|2|3|4|5", "setRndNoteMarkers", "0, 1, -1, 5",         "0|1|2|3M(5)|4|5" },
        { "only from marker 5",          "0|1M(5)|2|3M(5)", "setRndNoteMarkers", "0, 1, 5, 7, 10", "0|1M(7)|2|3M(7)" },
        { "random markers need 4 values", "0|1|2|3",    "setRndNoteMarkers", "0, 1, -1",            "0|1|2|3" },
        { "last note",                   "0|-|1|2|#",   "markNotesAtSpecialPositions", "0, 1, 2, 1",    "0|-|1|2M(2)|#" },
        { "first note",                  "0|-|1|2|#",   "markNotesAtSpecialPositions", "0, 1, 3",       "0M(3)|-|1|2|#" },
        { "no marker given: 0",          "0M(4)|1",     "markNotesAtSpecialPositions", "0, 1",          "0|1" },
        { "last two notes (mode 2)",     "0|-|1|2|#",   "markNotesAtSpecialPositions", "0, 1, 2, 1, 2", "0|-|1M(2)|2M(2)|#" },
    };

    runTable (cases);
}

TEST_F (PageScriptMarkerActions, WorkingOnMarkedNotes)
{
    // Its single entry "1|2" means every pick from it lands on the same pattern, whatever the
    // draw.
    setCollection ("endings", { "1|2" });

    // removeMarkedNotes turns each note with the given marker into a stop, and keepOnlyMarkedNotes
    // does the same to every other note. A value that is not a number reads as marker 0, so "x"
    // keeps only the unmarked note. rndPitchMarkedNotes picks from a '|' list, quoted or not, and
    // a third value 1 adds the pick to the note (2 + 5 = 7). In rndReplaceMarkedNotesWithPattern a
    // third value 1 demands a pick of the note's own length: the note at 2 lasts one step before
    // the stop and "1|2" is two, so nothing changes.
    const ActionCase cases[] = {
        { "no note with marker 3",       "0M(1)|1|#",    "removeMarkedNotes", "3",   "0M(1)|1|#" },
        { "remove marker 1",             "0M(1)|1|#",    "removeMarkedNotes", "1",   "#|1|#" },
        { "remove needs a marker",       "0M(1)|1|#",    "removeMarkedNotes", "",    "0M(1)|1|#" },
        { "keep marker 1",               "0M(1)|1|2M(2)", "keepOnlyMarkedNotes", "1", "0M(1)|#|#" },
        { "keep marker 0",               "0M(1)|1|2M(2)", "keepOnlyMarkedNotes", "x", "#|1|#" },
        // Draws 0 and 1, nextInt (3) = 1 each: "5".
        { "pitch from the list",         "0M(1)|0|0M(1)", "rndPitchMarkedNotes", "1, 3|5|7",    "5M(1)|0|5M(1)" },
        { "pitch added",                 "2M(1)|0|2M(1)", "rndPitchMarkedNotes", "1, 3|5|7, 1", "7M(1)|0|7M(1)" },
        { "pitch from a quoted list",    "0M(1)|0",       "rndPitchMarkedNotes", "1, \"10|20\"", "20M(1)|0" },
        { "pitch needs a list",          "0M(1)|0",       "rndPitchMarkedNotes", "1",           "0M(1)|0" },
        // Two peaks at 3: draw 0, nextInt (2) = 1, raises the second.
        { "peak raised by 1",            "3M(1)|0|3M(1)", "makeOneMarkedNoteThePeakIfNeeded", "1",        "3M(1)|0|4M(1)" },
        // 4 notes per octave: 3B is 7, below 15; with 12 both are 15 and one is raised by 2.
        { "one peak only",               "3BM(1)|15M(1)", "makeOneMarkedNoteThePeakIfNeeded", "1",        "3BM(1)|15M(1)" },
        { "octave of 12 notes",          "3BM(1)|15M(1)", "makeOneMarkedNoteThePeakIfNeeded", "1, 2, 12", "3BM(1)|17M(1)" },
        { "walking changes nothing",     "0M(1)|2M(1)|-|4M(1)", "walkOnMarkedNotes", "1, 2, 3, 4", "0M(1)|2M(1)|-|4M(1)" },
        // The note at 2 and the empty step after it take "1|2", moved by the note's 5,
        // keeping the marker.
        { "replace from a collection",   "0|-|5M(2)|-",  "rndReplaceMarkedNotesWithPattern", "2, useCollection endings", "0|-|6M(2)|7M(2)" },
        { "replace as written",          "0|-|5M(2)|-",  "rndReplaceMarkedNotesWithPattern", "2, \"1|2\", 0, 0, 0",      "0|-|1|2" },
        { "replace: no collection",      "0|-|5M(2)|-",  "rndReplaceMarkedNotesWithPattern", "2, useCollection none",    "0|-|5M(2)|-" },
        { "replace: matching length",    "0|-|5M(2)|#",  "rndReplaceMarkedNotesWithPattern", "2, useCollection endings, 1", "0|-|5M(2)|#" },
        { "replace needs a source",      "0|-|5M(2)|-",  "rndReplaceMarkedNotesWithPattern", "2",                        "0|-|5M(2)|-" },
    };

    runTable (cases);
}

// Marker 1 walks: the block of two notes leads to the following 9 from below (-2, -1).
// Variant 0 writes the moves as step effects, 1 into the note values.
TEST_F (PageScriptMarkerActions, TriggerBlocksPassTheirVariant)
{
    // The rows with values differ only in the variant. An empty argument text acts as variant 0,
    // and variant 2 gives both marked notes the following note's value with no moves.
    const ActionCase cases[] = {
        { "no value passes 0",  "5|0M(1)|0M(1)|9", "workOnMarkedTriggerBlocks", "",  "5|9M(1){m(100,78)}|9M(1){m(100,77)}|9" },
        { "variant 0",          "5|0M(1)|0M(1)|9", "workOnMarkedTriggerBlocks", "0", "5|9M(1){m(100,78)}|9M(1){m(100,77)}|9" },
        { "variant 1",          "5|0M(1)|0M(1)|9", "workOnMarkedTriggerBlocks", "1", "5|7M(1)|8M(1)|9" },
        { "variant 2",          "5|0M(1)|0M(1)|9", "workOnMarkedTriggerBlocks", "2", "5|9M(1)|9M(1)|9" },
    };

    runTable (cases);
}

// Each row starts from six slots holding "0|-|-|-" and the same target, so no row sees a slot
// written by an earlier one.
TEST_F (PageScriptMarkerActions, CopyOnlyMarkedStepsToASlot)
{
    // arguments is the action's text, slot the one slot expected to change, and expected that
    // slot's content.
    struct SlotCase
    {
        const char* arguments;
        int slot;
        const char* expected;
    };

    // The first value is a '|' list of markers, quoted or not, and the second is the slot, clamped
    // to 0..5 (7 gives 5, -3 gives 0). Steps whose marker is not listed, and the stop at step 3,
    // are written as empty steps, so a marker no step carries (9) leaves only empties.
    const SlotCase cases[] = {
        { "1|3, 2",     2, "0M(1)|-|2M(3)|-" },
        { "\"1|3\", 2", 2, "0M(1)|-|2M(3)|-" },
        { "1, 7",       5, "0M(1)|-|-|-" },
        { "2, -3",      0, "-|1M(2)|-|-" },
        { "9, 1",       1, "-|-|-|-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        state->slots.fill ("0|-|-|-");
        target ("0M(1)|1M(2)|2M(3)|#");

        run ("copyOnlyMarkedStepsToSlot", c.arguments);

        EXPECT_EQ (state->slots[(size_t) c.slot], c.expected);
        // Copying must leave the target pattern as it was.
        EXPECT_EQ (steps(), "0M(1)|1M(2)|2M(3)|#");

        // No slot but the named one may change.
        for (int other = 0; other < 6; ++other)
            if (other != c.slot)
                EXPECT_EQ (state->slots[(size_t) other], "0|-|-|-") << "slot " << other;
    }

    // With a marker value but no slot value, nothing is written; the target is still the last
    // row's pattern.
    state->slots.fill ("0|-|-|-");
    run ("copyOnlyMarkedStepsToSlot", "1");
    EXPECT_EQ (state->slots, (std::array<juce::String, 6> { "0|-|-|-", "0|-|-|-", "0|-|-|-", "0|-|-|-", "0|-|-|-", "0|-|-|-" }));
}

TEST_F (PageScriptMarkerActions, LookupTakesExactlyTheNamesOfTheGroup)
{
    for (const auto& name : markerActionNames)
    {
        SCOPED_TRACE (name);
        EXPECT_NE (PageScriptActions::findMarkerAction (name), nullptr);
        EXPECT_EQ (PageScriptActions::findNoteAction (name), nullptr);
    }

    // Lookup is exact: another case, a singular, names from the note and structure groups and the
    // empty string all fail.
    for (const auto* other : { "RemoveMarkedNotes", "removeMarkedNote", "clearArea", "copyPatternToSlot", "" })
    {
        SCOPED_TRACE (other);
        EXPECT_EQ (PageScriptActions::findMarkerAction (other), nullptr);
    }
}

// The typical use: mark the last note, replace it from a collection, clear the marks.
TEST_F (PageScriptMarkerActions, MarkThenReplaceThenReset)
{
    setCollection ("endings", { "0|#" });
    target ("0|-|2|-|4|-|-|-");

    // Area 0..1, marker 2, fourth value 1: the last note, at step 4, gets M(2).
    run ("markNotesAtSpecialPositions", "0, 1, 2, 1");
    EXPECT_EQ (steps(), "0|-|2|-|4M(2)|-|-|-");

    // The marked note and its three empty steps take "0|#" in turn, moved by 4 (a stop
    // keeps its marker too, but a stop token does not show it).
    run ("rndReplaceMarkedNotesWithPattern", "2, useCollection endings");
    EXPECT_EQ (steps(), "0|-|2|-|4M(2)|#|4M(2)|#");

    // Resetting markers over the whole area drops them from both copies of the note and leaves the
    // stops alone.
    run ("resetMarkers", "0, 1");
    EXPECT_EQ (steps(), "0|-|2|-|4|#|4|#");
}

TEST_F (PageScriptMarkerActions, HostileNumbersNeitherCrashNorRunLong)
{
    // Feeds every marker action the fixture's extreme numbers.
    runWithHostileNumbers (markerActionNames);
}

TEST_F (PageScriptMarkerActions, NothingHappensWithoutATargetPattern)
{
    // target returns the pattern by reference, so it can still be read after the state's target is
    // replaced.
    auto& pattern = target ("0M(1)|1M(1)");
    // The replacement transformer has no pattern, so the actions find a target but nothing to work
    // on.
    state->target = std::make_unique<PatternTransformer> (plugin.get(), nullptr, state->pageSeed);

    // Each action still reports success with six arbitrary values.
    for (const auto& name : markerActionNames)
        EXPECT_TRUE (run (name, "1, 2, 3, 4, 5, 6")) << name;

    // Then the target itself is gone, for a slot copy and a removal.
    state->target.reset();
    EXPECT_TRUE (run ("copyOnlyMarkedStepsToSlot", "1, 0"));
    EXPECT_TRUE (run ("removeMarkedNotes", "1"));

    // The pattern and every slot are as they were before.
    EXPECT_EQ (pattern.getPatternStringForArea (0, pattern.length), "0M(1)|1M(1)");
    for (const auto& slot : state->slots)
        EXPECT_EQ (slot, "0|-|-|-");
}
