/*
 * Checks the page script note actions, most of which take an area as two fractions of the pattern
 * length followed by their own values, and many change nothing unless they get the number of
 * values they expect. The tests are ActionCase tables run by the fixture's runTable. In the
 * pattern strings "-" is an empty step and "#" a stop, while V(), S() and braces carry velocity,
 * strum and step effects. Random picks come from the fixture's fixed seed, so the expected strings
 * pin down the draw order. The shared noteActionNames list drives the lookup and hostile-number
 * tests.
 */
#include "PageScriptActionFixture.h"

#include <limits>

namespace
{
using PageScriptNoteActions = PageScriptActionFixture;

// Every name of the note group; the lookup test demands that findNoteAction finds each one and
// findMarkerAction none.
const juce::StringArray noteActionNames {
    "removeStopSymbols", "removeVelocityChanges", "multiplyVelocity", "setMaximumNoteLength",
    "setMinimumNoteLength", "randomizeNoteLength", "setLongNoteToCloseNoteValue", "randomizeVelocity",
    "randomizeStrum", "dontUseSameTriggerTwice", "reduceToMaximumAmountOfNotes",
    "reduceToRelativeMaximumAmountOfNotes", "clearArea", "keepOnlyArea", "invertPattern", "pitchNotes",
    "transformScaleTriggersFromScaleAtoB", "changeNotesViaPitchStrings", "pitchCurve", "pitchCurveFromCollection",
    "velocityRange", "scramblePattern", "velocityCurve", "velocityCurveFromCollection", "noteWalkAtEnd",
    "changeSomeNotes", "changeSomeNotesViaNoteString", "removeSomeNotes", "addSomeNotes", "resetNoteValues",
    "makeFirstNoteZero", "makeFirstStepStopIfNeeded"
};

// Each step's value equals its index, so the kept steps can be read straight off the expected
// string.
constexpr const char* sixteenNotes = "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15";
}

//==============================================================================
// Worked out by hand from the area rule: first = int (a * (length - 1)), plus 1 when not 0;
// last = int (b * (length - 1)). Random picks follow the seed 84664 table of the fixture.
TEST_F (PageScriptNoteActions, AreaClearingAndInverting)
{
    // clearArea needs exactly three values, and the third is a mode where 1 writes a stop on the
    // area's first step. Worked area example: "0.5, 1, 0" on 4 steps gives first = int (0.5 x 3) =
    // 1, plus 1 = 2, and last = int (1 x 3) = 3, so steps 2 and 3 are cleared. The trailing-comma
    // row still has three values, since one empty last value is dropped. In keepOnlyArea, mode 1
    // starts each cleared stretch with a stop. invertPattern takes exactly two values: notes
    // become stops, and stops or an empty first step become note 0.
    const ActionCase cases[] = {
        { "two values do nothing",         "0|1|#|2", "clearArea", "0, 1",          "0|1|#|2" },
        { "whole pattern",                 "0|1|#|2", "clearArea", "0, 1, 0",       "-|-|-|-" },
        { "mode 1 starts with a stop",     "0|1|#|2", "clearArea", "0, 1, 1",       "#|-|-|-" },
        { "four values do nothing",        "0|1|#|2", "clearArea", "0, 1, 0, 5",    "0|1|#|2" },
        { "a trailing comma is no value",  "0|1|#|2", "clearArea", "0, 1, 0,",      "-|-|-|-", true },
        { "second half: steps 2 and 3",    "0|1|#|2", "clearArea", "0.5, 1, 0",     "0|1|-|-" },
        // keepOnlyArea clears 0..a and b + 0.01..1: on 16 steps steps 0-3 and 12-15.
        { "keep the middle",               sixteenNotes, "keepOnlyArea", "0.25, 0.75, 0", "-|-|-|-|4|5|6|7|8|9|10|11|-|-|-|-" },
        { "keep the middle, mode 1",       sixteenNotes, "keepOnlyArea", "0.25, 0.75, 1", "#|-|-|-|4|5|6|7|8|9|10|11|#|-|-|-" },
        { "keep the whole",                sixteenNotes, "keepOnlyArea", "0, 1, 0",        sixteenNotes },
        { "keep the first half",           sixteenNotes, "keepOnlyArea", "0, 0.5, 0",      "0|1|2|3|4|5|6|7|-|-|-|-|-|-|-|-" },
        { "keep needs three values",       sixteenNotes, "keepOnlyArea", "0.25, 0.75",     sixteenNotes },
        { "invert",                        "0|#|5|-", "invertPattern", "0, 1",    "#|0|#|-" },
        { "invert, three values",          "0|#|5|-", "invertPattern", "0, 1, 0", "0|#|5|-" },
        { "empty first step is a stop",    "-|5|-",   "invertPattern", "0, 1",    "0|#|-" },
        { "remove stops",                  "0|#|#",   "removeStopSymbols", "0, 1",    "0|-|-" },
        { "remove stops, three values",    "0|#|#",   "removeStopSymbols", "0, 1, 0", "0|#|#" },
        { "first step stop",               "-|3",     "makeFirstStepStopIfNeeded", "0, 1", "#|3" },
        { "first step holds a note",       "2|-",     "makeFirstStepStopIfNeeded", "0, 1", "2|-" },
        { "first step stop, one value",    "-|3",     "makeFirstStepStopIfNeeded", "0",    "-|3" },
    };

    runTable (cases);
}

TEST_F (PageScriptNoteActions, VelocityAndLength)
{
    // A step without V counts as full velocity, so "0|1V(50)" times 0.5 gives V(50) and V(25).
    // setMaximumNoteLength 2 ends the note held over 8 steps with a stop at step 2 and refuses
    // four values. setMinimumNoteLength 3 moves the stop at step 1 to step 3. randomizeStrum takes
    // four or five values: a fifth value 1 adds the drawn strum (3 + 1 = 4), and any other fifth
    // value replaces it.
    const ActionCase cases[] = {
        { "remove velocity changes",     "0V(50)|1V(20)", "removeVelocityChanges", "0, 1",      "0|1" },
        { "multiply velocity",           "0|1V(50)",      "multiplyVelocity",      "0, 1, 0.5", "0V(50)|1V(25)" },
        { "multiply needs 3 values",     "0|1V(50)",      "multiplyVelocity",      "0, 1",      "0|1V(50)" },
        // (v - lowest) / (highest - lowest) onto 0.2..0.6: 0.5 -> 0.2, 1 -> 0.6, 0.75 -> 0.4.
        { "velocity range",              "0V(50)|0|0V(75)", "velocityRange",       "0, 1, 0.2, 0.6", "0V(20)|0V(60)|0V(40)" },
        { "velocity range, 3 values",    "0V(50)|0|0V(75)", "velocityRange",       "0, 1, 0.2",      "0V(50)|0|0V(75)" },
        // Mode 0 lowers by draw x amount: 1 - 0.584314 / 2 = 0.7078, 1 - 0.657319 / 2 = 0.6713.
        { "randomize velocity down",     "0|0",           "randomizeVelocity",     "0, 1, 0.5",    "0V(70)|0V(67)" },
        { "randomize velocity up",       "0V(50)|0V(50)", "randomizeVelocity",     "0, 1, 0.5, 1", "0V(79)|0V(82)" },
        { "at most 2 steps",             "0|-|-|-|-|-|-|-", "setMaximumNoteLength", "0, 1, 2",   "0|-|#|-|-|-|-|-" },
        { "at most, 4 values",           "0|-|-|-|-|-|-|-", "setMaximumNoteLength", "0, 1, 2, 1", "0|-|-|-|-|-|-|-" },
        { "at least 3 steps",            "0|#|-|-|-|-",   "setMinimumNoteLength",  "0, 1, 3",      "0|-|-|#|-|-" },
        { "random length 2..2",          "0|-|-|-|0|-|-|-", "randomizeNoteLength", "0, 1, 2, 2",   "0|-|#|-|0|-|#|-" },
        { "random length, 3 values",     "0|-|-|-|0|-|-|-", "randomizeNoteLength", "0, 1, 2",      "0|-|-|-|0|-|-|-" },
        // The note at 0 lasts 3 steps: the nearest of 0, 2, 4 to 3 is 2 (4 is no nearer).
        { "long note to close value",    "3|-|-|1|#",     "setLongNoteToCloseNoteValue", "0, 1, 3, 0|2|4", "2|-|-|1|#" },
        { "close value, quoted list",    "3|-|-|1|#",     "setLongNoteToCloseNoteValue", "0, 1, 3, \"0|2|4\"", "2|-|-|1|#" },
        { "close value, 3 values",       "3|-|-|1|#",     "setLongNoteToCloseNoteValue", "0, 1, 3",        "3|-|-|1|#" },
        { "strum",                       "0|-|0",         "randomizeStrum",        "0, 1, 2, 2",    "0S(2)|-|0S(2)" },
        { "strum added",                 "0S(3)",         "randomizeStrum",        "0, 1, 1, 1, 1", "0S(4)" },
        { "strum add only for 1",        "0S(3)",         "randomizeStrum",        "0, 1, 1, 1, 2", "0S(1)" },
        { "strum needs 4 values",        "0S(3)",         "randomizeStrum",        "0, 1, 1",       "0S(3)" },
    };

    runTable (cases);
}

TEST_F (PageScriptNoteActions, NoteValues)
{
    // pitchNotes adds its third value to notes only and leaves stops alone. resetNoteValues with a
    // third value 0 keeps the octave letter ("3B" becomes "0B"). dontUseSameTriggerTwice raises a
    // note equal to the one before it by 1, comparing with the step it has already changed (3|3|3
    // becomes 3|4|3), and ignores an extra value. swapNeighbours swaps blocks of the given size
    // (size 2 swaps 0 1 with 2 3) and leaves a last incomplete block in place. noteWalkAtEnd takes
    // its mode by name or by number.
    const ActionCase cases[] = {
        { "pitch notes",                "0|#|5",        "pitchNotes", "0, 1, 2",       "2|#|7" },
        // 0.5 on 5 steps: first = 2 + 1.
        { "pitch the end",              "0|0|0|0|0",    "pitchNotes", "0.5, 1, -1",    "0|0|0|-1|-1" },
        { "pitch needs 3 values",       "0|#|5",        "pitchNotes", "0, 1",          "0|#|5" },
        { "reset values and octaves",   "3B|5",         "resetNoteValues", "0, 1",     "0|0" },
        { "reset values only",          "3B|5",         "resetNoteValues", "0, 1, 0",  "0B|0" },
        { "first note zero",            "-|3|5",        "makeFirstNoteZero", "0, 1",    "-|0|5" },
        { "first note zero, 3 values",  "-|3|5",        "makeFirstNoteZero", "0, 1, 2", "-|3|5" },
        { "same trigger moved",         "3|3|3",        "dontUseSameTriggerTwice", "0, 1",    "3|4|3" },
        { "same trigger, 3 values",     "3|3|3",        "dontUseSameTriggerTwice", "0, 1, 5", "3|4|3" },
        { "scale transform changes nothing", "0|2|4",   "transformScaleTriggersFromScaleAtoB", "\"0,2,4\", \"0,1,2\", 3", "0|2|4" },
        { "scramble",                   "0|1|2|3|4",    "scramblePattern", "swapNeighbours, 2",  "2|3|0|1|4" },
        { "scramble mode is trimmed",   "0|1|2|3|4",    "scramblePattern", " swapNeighbours , 1", "1|0|3|2|4" },
        { "scramble needs a size",      "0|1|2|3|4",    "scramblePattern", "swapNeighbours",     "0|1|2|3|4" },
        // Walks over the last 4 of 5 notes: 9 starts at 0 going down, 3 ends on the last value.
        { "walk down from zero",        "5|5|5|5|5",    "noteWalkAtEnd", "0, 1, 4, DOWN_FROM_ZERO", "5|0|-1|-2|-3" },
        { "walk mode as a number",      "5|5|5|5|5",    "noteWalkAtEnd", "0, 1, 4, 9",              "5|0|-1|-2|-3" },
        { "walk down to the end",       "5|5|5|5|5",    "noteWalkAtEnd", "0, 1, 4, DOWN_TO_END",    "5|8|7|6|5" },
        { "walk up from zero",          "5|5|5|5|5",    "noteWalkAtEnd", "0, 1, 3, UP_FROM_ZERO",   "5|5|0|1|2" },
        { "walk nothing",               "5|5|5|5|5",    "noteWalkAtEnd", "0, 1, 3, NOTEWALK_NOTHING", "5|5|5|5|5" },
        // Area 0..3 of 8 steps; the token goes into the empty step after it.
        { "walk with a token",          "1|1|1|1|-|-|-|-", "noteWalkAtEnd", "0, 0.5, 2, UP_FROM_START, \"#\"", "1|1|1|2|#|-|-|-" },
        { "walk needs a mode",          "5|5|5|5|5",    "noteWalkAtEnd", "0, 1, 4",                 "5|5|5|5|5" },
    };

    runTable (cases);
}

TEST_F (PageScriptNoteActions, AddingRemovingAndReducingNotes)
{
    // reduceToMaximumAmountOfNotes writes removed notes as stops unless a fourth value is 0, and a
    // non-number counts as 0. The relative form keeps the fraction times the number of notes, but
    // a single note stays; a negative fraction removes every note, and one far above 1 keeps them
    // all. removeSomeNotes keeps one note by default, and a fifth value 0 lets it remove that one
    // too. addSomeNotes needs six values, and an eighth sets the velocity of each added note.
    const ActionCase cases[] = {
        // Picks from the notes 0..3: nextInt (4) = 2, then nextInt (3) = 1 of the rest.
        { "reduce to two, as stops",     "0|1|2|3", "reduceToMaximumAmountOfNotes", "0, 1, 2",    "0|#|#|3" },
        { "reduce to two, as empties",   "0|1|2|3", "reduceToMaximumAmountOfNotes", "0, 1, 2, 0", "0|-|-|3" },
        { "not a number is 0: empties",  "0|1|2|3", "reduceToMaximumAmountOfNotes", "0, 1, 2, x", "0|-|-|3" },
        { "reduce needs 3 values",       "0|1|2|3", "reduceToMaximumAmountOfNotes", "0, 1",       "0|1|2|3" },
        // 7 notes x 0.5 = 3 kept: picks nextInt (7) = 4, (6) = 3, (5) = 3, (4) = 1.
        { "relative: 7 notes keep 3",    "0|1|2|3|4|5|6", "reduceToRelativeMaximumAmountOfNotes", "0, 1, 0.5", "0|#|2|#|#|#|6" },
        { "relative: 1 note keeps 1",    "-|3|-|-",       "reduceToRelativeMaximumAmountOfNotes", "0, 1, 0.5", "-|3|-|-" },
        // The count is taken over the whole pattern (8 -> 4), the area holds only 4 notes.
        { "relative counts the pattern", "0|1|2|3|4|5|6|7", "reduceToRelativeMaximumAmountOfNotes", "0.5, 1, 0.5", "0|1|2|3|4|5|6|7" },
        { "relative: negative count",    "0|1|2",         "reduceToRelativeMaximumAmountOfNotes", "0, 1, -1",  "#|#|#" },
        { "relative: huge fraction",     "0|1|2",         "reduceToRelativeMaximumAmountOfNotes", "0, 1, 1e999", "0|1|2" },
        // int (4 x 0.5) = 2 removed, as stops and keeping one by default.
        { "remove some",                 "0|1|2|3", "removeSomeNotes", "0, 1, 0.5",       "0|#|#|3" },
        { "remove some as empties",      "0|1|2|3", "removeSomeNotes", "0, 1, 0.5, 0",    "0|-|-|3" },
        { "remove all but one",          "0|1|2|3", "removeSomeNotes", "0, 1, 1",         "0|#|#|#" },
        { "remove all",                  "0|1|2|3", "removeSomeNotes", "0, 1, 1, 1, 0",   "#|#|#|#" },
        { "remove needs 3 values",       "0|1|2|3", "removeSomeNotes", "0, 1",            "0|1|2|3" },
        // Even steps 0 2 4 6: picks (4) = 2 -> 4, (3) = 0 -> 0, (2) = 0 -> 2, then 6; values
        // nextInt (4) of draws 1, 4, 7, 10: 2, 2, 1, 3; a velocity drawn for each.
        { "add, velocities in pairs only", "-|-|-|-|-|-|-|-", "addSomeNotes", "0, 1, 4, 0, 3, 1, 0.5",      "2|-|1|-|2|-|3|-" },
        { "add with velocities",         "-|-|-|-|-|-|-|-", "addSomeNotes", "0, 1, 4, 0, 3, 1, 0.5, 0.5", "2V(50)|-|1V(50)|-|2V(50)|-|3V(50)|-" },
        { "add, even only for 1",        "-|-|-|-|-|-|-|-", "addSomeNotes", "0, 1, 4, 0, 3, 2",           "1|-|2|3|2|-|-|-" },
        { "add needs 6 values",          "-|-|-|-",         "addSomeNotes", "0, 1, 4, 0, 3",              "-|-|-|-" },
        // Two of four notes (draws 0, 2: steps 2 and 3), moved up by nextInt (2) + 1 (draws
        // 1, 3); the effects text "none" leaves the step effects alone.
        { "change some, up only",        "0|0|0{n(50,2)}|0", "changeSomeNotes", "0, 1, 0.5, 2, 1", "0|0|2{n(50,2)}|1" },
        { "change some needs 5 values",  "0|0|0|0",       "changeSomeNotes", "0, 1, 0.5, 2",     "0|0|0|0" },
        { "change some, quoted effects", "0|0|-|0",       "changeSomeNotes", "0, 1, 1, 0, 1, \"{v(50,3)}\"", "0{v(50,3)}|0{v(50,3)}|-|0{v(50,3)}", true },
        // One of two notes (fraction 0.5 of 2): pick (2) = 1; the token "2B" is added.
        { "change via note string",      "1|-|1",         "changeSomeNotesViaNoteString", "0, 1, 0.5, \" 2B \"", "1|-|3B" },
        { "note string needs 4 values",  "1|-|1",         "changeSomeNotesViaNoteString", "0, 1, 0.5",           "1|-|1" },
    };

    runTable (cases);
}

TEST_F (PageScriptNoteActions, PitchStrings)
{
    // One entry, so "useCollection bass" always yields "7|8".
    setCollection ("bass", { "7|8" });

    // Tokens go to the notes of the area in turn and skip empty steps: "3|5" on "0|0|-|0" gives 3,
    // 5, -, 3. A fourth value 1 adds the token to the note (1 + 3 = 4), and any other fourth value
    // replaces the note. The name after useCollection must match a collection exactly, and with no
    // string and no collection nothing changes.
    const ActionCase cases[] = {
        // Defaults: replace, renew when used up, new pattern each period, keep velocity and
        // strum, take the token's octave and effects.
        { "one quoted string",           "0|0|-|0",   "changeNotesViaPitchStrings", "0, 1, \"3|5\"",    "3|5|-|3" },
        { "add the tokens",              "1|1|-|1",   "changeNotesViaPitchStrings", "0, 1, \"3|5\", 1", "4|6|-|4" },
        { "add only for 1",              "1|1|-|1",   "changeNotesViaPitchStrings", "0, 1, \"3|5\", 2", "3|5|-|3" },
        { "octave from the token",       "1B|1V(50)", "changeNotesViaPitchStrings", "0, 1, \"3|5\"",    "3|5V(50)" },
        { "keep the octave (o5)",        "1B|1",      "changeNotesViaPitchStrings", "0, 1, \"3|5\", 0, 1, 1000, 1, 1", "3B|5" },
        { "velocity from the token (o4 0)", "1|1",    "changeNotesViaPitchStrings", "0, 1, \"3V(40)|5\", 0, 1, 1000, 0", "3V(40)|5" },
        { "a collection",                "0|0|-|0",   "changeNotesViaPitchStrings", "0, 1, useCollection bass", "7|8|-|7" },
        { "no such collection",          "0|0|-|0",   "changeNotesViaPitchStrings", "0, 1, useCollection bassLines", "0|0|-|0" },
        { "needs a source",              "0|0|-|0",   "changeNotesViaPitchStrings", "0, 1",             "0|0|-|0" },
        { "quoted token with a comma",   "0|0",       "changeNotesViaPitchStrings", "0, 1, \"3{v(50,2)}|5\"", "3{v(50,2)}|5", true },
    };

    runTable (cases);
}

TEST_F (PageScriptNoteActions, Curves)
{
    // Only the points after the last "]]" of an entry count, so "rise" gives the points 0 and 1.
    setCollection ("shape", { "0, 1, 0" });
    setCollection ("rise", { "[[a]]x[[rise]]0, 1" });
    // A named collection with no entries, which leaves the pattern alone.
    setCollection ("empty", {});

    // pitchCurve's points start at the fifth value, and a single point makes no curve. In
    // velocityCurve the third and fourth values are the lowest and highest velocity, a fifth value
    // 1 multiplies with the step's velocity, a sixth value 1 smooths, and the points follow. Full
    // velocity is written without V, as on the middle step. In the multiplied row, 0.5 x 50 = 25
    // and 0.5 x the full 100 = 50.
    const ActionCase cases[] = {
        { "one point does nothing",      "0|0|0|0|0", "pitchCurve", "0, 1, 4, 0, 0",     "0|0|0|0|0" },
        // Offset int (x * 0.999 * 5) at x = 0, 1/4, 1/2, 3/4, 1.
        { "straight rise",               "0|0|0|0|0", "pitchCurve", "0, 1, 4, 0, 0, 1",  "0|1|2|3|4" },
        { "only notes move",             "0|#|0|-|0", "pitchCurve", "0, 1, 4, 0, 0, 1",  "0|#|2|-|4" },
        { "points after the last ]]",    "0|0|0|0|0", "pitchCurveFromCollection", "0, 1, 4, 0, rise",    "0|1|2|3|4" },
        { "pitch: no such collection",   "0|0|0|0|0", "pitchCurveFromCollection", "0, 1, 4, 0, nothing", "0|0|0|0|0" },
        { "pitch: empty collection",     "0|0|0|0|0", "pitchCurveFromCollection", "0, 1, 4, 0, empty",   "0|0|0|0|0" },
        // 0.2 + 0.8 x (0, 0.5, 1, 0.5, 0).
        { "straight rise and fall",      "0|0|0|0|0", "velocityCurve", "0, 1, 0.2, 1, 0, 0, 0, 1, 0", "0V(20)|0V(60)|0|0V(60)|0V(20)" },
        // Smoothed with pi cut at 3.14159: the curve stops just short of its points, so the
        // peak is 0.99999... (99 %) and the middle of each half a hair above or below 0.6.
        { "smoothed rise and fall",      "0|0|0|0|0", "velocityCurve", "0, 1, 0.2, 1, 0, 1, 0, 1, 0", "0V(20)|0V(60)|0V(99)|0V(59)|0V(20)" },
        { "five values: no points",      "0|0|0|0|0", "velocityCurve", "0, 1, 0.2, 1, 0",             "0|0|0|0|0" },
        { "multiplied",                  "0V(50)|0",  "velocityCurve", "0, 1, 0, 1, 1, 0, 0.5, 0.5",  "0V(25)|0V(50)" },
        { "not multiplied",              "0V(50)|0",  "velocityCurve", "0, 1, 0, 1, 0, 0, 0.5, 0.5",  "0V(50)|0V(50)" },
        { "velocity from a collection",  "0|0|0|0|0", "velocityCurveFromCollection", "0, 1, 0.2, 1, 0, 0, shape", "0V(20)|0V(60)|0|0V(60)|0V(20)" },
        { "velocity: no collection named", "0|0|0|0|0", "velocityCurveFromCollection", "0, 1, 0.2, 1, 0, 0", "0|0|0|0|0" },
    };

    runTable (cases);
}

// A pick from a collection takes abs (page random's next int) mod the number of entries,
// and a missing collection draws nothing.
TEST_F (PageScriptNoteActions, CurvePointsArePickedWithThePageRandom)
{
    setCollection ("three", { "0, 0", "0, 1", "1, 1" });
    target ("0|0|0|0|0");

    // Nothing drawn: the next pick is still draw 0 (abs mod 3 = 1, the rise).
    run ("pitchCurveFromCollection", "0, 1, 4, 0, noSuchCollection");
    run ("pitchCurveFromCollection", "0, 1, 4, 0, three");
    EXPECT_EQ (steps(), "0|1|2|3|4");

    // Draw 1: abs mod 3 = 2, the flat 1: int (0.999 x 5) = 4 on every note.
    run ("pitchCurveFromCollection", "0, 1, 4, 0, three");
    EXPECT_EQ (steps(), "4|5|6|7|8");
}

//==============================================================================
TEST_F (PageScriptNoteActions, LookupTakesExactlyTheNamesOfTheGroup)
{
    for (const auto& name : noteActionNames)
    {
        SCOPED_TRACE (name);
        EXPECT_NE (PageScriptActions::findNoteAction (name), nullptr);
        EXPECT_EQ (PageScriptActions::findMarkerAction (name), nullptr);
    }

    // A trailing space, another case, structure actions, a marker action and the empty string are
    // not note actions.
    for (const auto* other : { "ClearArea", "clearArea ", "tripletize", "noOperation", "removeMarkedNotes", "" })
    {
        SCOPED_TRACE (other);
        EXPECT_EQ (PageScriptActions::findNoteAction (other), nullptr);
    }
}

TEST_F (PageScriptNoteActions, NothingHappensWithoutATarget)
{
    // The pattern stays reachable by reference after the state drops its target, and both actions
    // must still report success without changing it.
    auto& pattern = target ("0|1|2|3");
    state->target.reset();

    EXPECT_TRUE (run ("clearArea", "0, 1, 0"));
    EXPECT_TRUE (run ("addSomeNotes", "0, 1, 4, 0, 3, 0"));
    EXPECT_EQ (pattern.getPatternStringForArea (0, pattern.length), "0|1|2|3");
}

TEST_F (PageScriptNoteActions, HostileNumbersNeitherCrashNorRunLong)
{
    // Every note action gets the fixture's extreme numbers.
    runWithHostileNumbers (noteActionNames);
}

// A pick takes the absolute value of the draw as an unsigned number: the draw -2147483648
// (the first of seed 247785492720297, found by inverting the generator's recurrence) is
// 2147483648, which picks entry 2147483648 mod 3 = 2 of three.
TEST_F (PageScriptNoteActions, APickFromTheLowestDrawStaysInTheList)
{
    // Stops the test if this seed no longer yields the lowest int, since the expected result rests
    // on that draw.
    ASSERT_EQ (juce::Random (247785492720297LL).nextInt(), std::numeric_limits<int>::min());

    setCollection ("three", { "0, 0", "0, 0.5", "1, 1" });
    target ("0|0|0|0|0");
    // The page random, not the target's seed, supplies the collection pick.
    state->pageRandom.setSeed (247785492720297LL);

    run ("pitchCurveFromCollection", "0, 1, 4, 0, three");
    // Entry 2 is the flat curve at 1, which lifts every note by 4.
    EXPECT_EQ (steps(), "4|4|4|4|4");
}
