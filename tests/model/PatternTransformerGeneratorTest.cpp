/*
 * Exercises the pattern transformer's length, ordering, velocity, pitch, marker and trigger-block
 * operations on patterns written as steps separated by "|", where "-" stands as an empty step and
 * "#" as a stop. Most tests are tables of cases. Each case names a seed column, a starting
 * pattern, an operation applied to the transformer t through OP, and the expected whole pattern
 * string, and the table is handed to runTable from the support header. The remaining tests build a
 * PatternModel and a PatternTransformer by hand. They check the 512-step limit on appending, which
 * string arguments let keywords change the pattern's mode and note length, and that calls on a
 * transformer without a pattern return without acting.
 */
#include "model/PatternTransformerTestSupport.h"

using namespace transformertest;

//==============================================================================
TEST (PatternTransformerGenerator, LengthAndOrderOperations)
{
    // Until-minimum-length repeats whole copies. On three steps, 12 needs four copies, 7 needs
    // three copies (9 steps), and 2 is already met, so the pattern stays at three steps.
    // Until-length repeats and then cuts to the exact count: 7 gives three copies trimmed to 7
    // steps, and 2 keeps only the first two steps. Scramble rows swap blocks of the given size. A
    // block size of 4 on three steps changes nothing, and an unknown mode name keeps the order.
    // Fill modes differ only after the source string ends: mode 1 repeats it, mode 2 empties the
    // rest, and mode 0 keeps the old steps.
    const Case cases[] = {
        { "until minimum length 12",        -1, "0|-|#",       OP (EXPECT_TRUE (t.multiplyLengthUntilMinimumLength (12))), "0|-|#|0|-|#|0|-|#|0|-|#" },
        { "until minimum length 2",         -1, "0|-|#",       OP (EXPECT_TRUE (t.multiplyLengthUntilMinimumLength (2))),  "0|-|#" },
        { "until minimum length 7",         -1, "0|-|#",       OP (t.multiplyLengthUntilMinimumLength (7)),  "0|-|#|0|-|#|0|-|#" },
        { "until length 12",                -1, "0|-|#",       OP (EXPECT_TRUE (t.multiplyLengthUntilLength (12))), "0|-|#|0|-|#|0|-|#|0|-|#" },
        { "until length 2 cuts",            -1, "0|-|#",       OP (EXPECT_TRUE (t.multiplyLengthUntilLength (2))),  "0|-" },
        { "until length 7",                 -1, "0|-|#",       OP (t.multiplyLengthUntilLength (7)),         "0|-|#|0|-|#|0" },
        // 512 / 300 needs two copies, which do not fit: setLength (512) adds empty steps.
        { "until length beyond 512",        -1, repeated ("1", 300), OP (t.multiplyLengthUntilLength (1000)),
          (repeated ("1", 300) + "|" + repeated ("-", 212)) },
        { "swap neighbours 2",              -1, "0|1|2|3|4",   OP (t.scramblePattern ("swapNeighbours", 2)), "2|3|0|1|4" },
        { "swap neighbours odd last block", -1, "0|1|2",       OP (t.scramblePattern ("swapNeighbours", 1)), "1|0|2" },
        { "swap with block after neighbour", -1, "0|1|2|3|4",  OP (t.scramblePattern ("swapWithBlockAfterNeighbour", 1)), "2|3|0|1|4" },
        { "swap with block after, 3 blocks", -1, "0|1|2",      OP (t.scramblePattern ("swapWithBlockAfterNeighbour", 1)), "2|1|0" },
        { "swap only uneven",               -1, "0|1|2|3|4|5", OP (t.scramblePattern ("swapOnlyUnevenBlockNumbers", 1)), "2|1|0|3|4|5" },
        { "swap only even",                 -1, "0|1|2|3",     OP (t.scramblePattern ("swapOnlyEvenBlockNumbers", 1)), "0|3|2|1" },
        { "swap only even, 2 per block",    -1, "0|1|2|3|4|5|6|7|8", OP (t.scramblePattern ("swapOnlyEvenBlockNumbers", 2)), "0|1|6|7|4|5|2|3|8" },
        { "scramble other mode",            -1, "0|1|2|3",     OP (t.scramblePattern ("swapAll", 1)),        "0|1|2|3" },
        { "scramble block above length",    -1, "0|1|2",       OP (t.scramblePattern ("swapNeighbours", 4)), "0|1|2" },
        { "scramble inactive pattern",      -1, "0|1",         OP (t.scramblePattern ("swapNeighbours", 1)), "1|0", 24, false },
        { "append",                         -1, "0|-",         OP (EXPECT_TRUE (t.appendPatternFromString (" [[ticksPerStep12]] 1|# "))), "0|-|1|#" },
        { "append nothing",                 -1, "0|-",         OP (EXPECT_TRUE (t.appendPatternFromString (""))), "0|-" },
        { "fill mode 1 repeats",            -1, "5|5|5|5|5|5", OP (t.fillAreaWithPatternFromString (0, 1, "0|1", 1, 0)), "0|1|0|1|0|1" },
        { "fill mode 2 empties the rest",   -1, "5|5|5|5|5|5", OP (t.fillAreaWithPatternFromString (0, 1, "0|1", 2, 0)), "0|1|-|-|-|-" },
        { "fill mode 0 keeps the rest",     -1, "5|5|5|5|5|5", OP (t.fillAreaWithPatternFromString (0, 1, "0|1", 0, 0)), "0|1|5|5|5|5" },
        { "fill transposes notes only",     -1, "5|5|5|5",     OP (t.fillAreaWithPatternFromString (0, 1, "0|#", 1, 2)), "2|#|2|#" },
        // Own area: first = 0.5 * 6 = 3, no offset.
        { "fill area start",                -1, "5|5|5|5|5|5", OP (t.fillAreaWithPatternFromString (0.5, 1, "7", 0, 0)), "5|5|5|7|5|5" },
        { "fill strips keywords",           -1, "5|5",         OP (t.fillAreaWithPatternFromString (0, 1, "MODE_FULL_CHORD 1|2", 0, 0)), "1|2" },
        { "paste ending at position",       -1, "-|-|-|-|-|-|-|-", OP (t.pastePatternDataStringAtPosition (4, "5|6", true, true, 0)), "-|-|5|6|#|-|-|-" },
        { "paste before step 0",            -1, "-|-|-|-",     OP (t.pastePatternDataStringAtPosition (0, "5|6", true, true, 0)), "-|-|-|-" },
        { "paste from position, transpose", -1, "-|-|-|-|-|-", OP (t.pastePatternDataStringAtPosition (1, "0|#|2", false, true, 10)), "-|10|#|12|#|-" },
        { "paste past the end",             -1, "-|-|-|-|-",   OP (t.pastePatternDataStringAtPosition (3, "1|2|3", false, true, 0)), "#|-|-|1|2" },
        { "paste stop only on empty",       -1, "-|-|7",       OP (t.pastePatternDataStringAtPosition (0, "1|2", false, true, 0)), "1|2|7" },
        { "paste position past the end",    -1, "-|-",         OP (t.pastePatternDataStringAtPosition (2, "1", false, true, 0)), "-|-" },
        { "paste nothing",                  -1, "-|-",         OP (t.pastePatternDataStringAtPosition (0, "  ", false, true, 0)), "-|-" },
    };

    // In the paste rows the flag pair (true, true) makes the data end just before the position,
    // with a stop written at the position: for position 4 the data lands on steps 2 and 3. With
    // position 0 there is no room before it, so nothing changes. With the first flag false the
    // data starts at the position, and data running past the last step is dropped, with the stop
    // wrapping to step 0. The stop is only written on an empty step, so "-|-|7" keeps its 7, and a
    // position at or past the length does nothing.
    runTable (cases);
}

// 500 steps plus 20 would make 520, above the 512-step limit, so that append is refused as a
// whole. 12 more steps reach exactly 512 and are accepted.
TEST (PatternTransformerGenerator, AppendRefusesMoreThan512Steps)
{
    // A 500-step pattern, so the two appends below land on either side of 512.
    PatternModel pattern (repeated ("0", 500), nullptr);
    pattern.setActive (1, false);
    // The transformer edits the pattern through this pointer, so the checks below read the result
    // from pattern itself.
    PatternTransformer transformer (nullptr, &pattern, -1);

    // The refused append must keep none of the 20 steps, which the string comparison on the next
    // line confirms.
    EXPECT_FALSE (transformer.appendPatternFromString (repeated ("1", 20)));
    EXPECT_EQ (wholeString (pattern), repeated ("0", 500));

    // 500 + 12 = 512 sits exactly on the limit and still fits, so this append reports true and
    // adds all twelve steps.
    EXPECT_TRUE (transformer.appendPatternFromString (repeated ("1", 12)));
    EXPECT_EQ (wholeString (pattern), repeated ("0", 500) + "|" + repeated ("1", 12));
}

// String arguments may start with keywords such as MODE_FULL_CHORD, [[ticksPerStep12]] or
// LENGTH_THIRTYSECOND. These rows check which operations let those keywords change the pattern's
// mode and note length, and which operations only strip them from the step data.
TEST (PatternTransformerGenerator, PatternStringArgumentsApplyKeywordsOnlyWhereTheyShould)
{
    // Besides the step string, each row states the mode and noteLength expected on the pattern
    // after its operation.
    struct Row { const char* name; Operation op; const char* expected; int mode; int noteLength; };

    // Rows whose keyword is not applied expect mode 1 and note length 24. A row expecting mode 2
    // or note length 12 therefore shows that the keyword took effect: MODE_FULL_CHORD through
    // pitch strings and [[ticksPerStep12]] through a note string. In every row the keywords
    // themselves never appear in the resulting steps.
    const Row rows[] = {
        { "append: not applied",       OP (t.appendPatternFromString ("MODE_FULL_CHORD [[ticksPerStep12]] 1")), "0|0|1", 1, 24 },
        { "fill: not applied",         OP (t.fillAreaWithPatternFromString (0, 1, "LENGTH_THIRTYSECOND 1", 0, 0)), "1|0", 1, 24 },
        { "pitch strings: applied",    OP (t.changeNotesViaPitchStrings (0, 1, { "MODE_FULL_CHORD 3" }, false, false, 100,
                                                                         false, false, false, false, false)), "3|0", 2, 24 },
        { "note string: applied",      OP (t.changeSomeNotesViaNoteString (0, 1, 1.0, "[[ticksPerStep12]] 2")), "2|2", 1, 12 },
    };

    // Each row builds a fresh two-step pattern inside the loop, so a keyword applied in one row
    // cannot carry over into the next.
    for (const auto& row : rows)
    {
        // Failures inside this loop are reported together with the row's name.
        SCOPED_TRACE (row.name);
        PatternModel pattern ("0|0", nullptr);
        pattern.setActive (1, false);
        // Seed 42 is fixed, so the random picks in the pitch-string and note-string rows give the
        // same expected strings on every run.
        PatternTransformer transformer (nullptr, &pattern, 42);
        row.op (transformer);

        // The step text is compared first; the keyword effects are checked on the pattern's fields
        // below, since they do not show in the steps.
        EXPECT_EQ (wholeString (pattern), row.expected);
        EXPECT_EQ (pattern.mode, row.mode);
        EXPECT_EQ (pattern.noteLength, row.noteLength);
    }
}

//==============================================================================
TEST (PatternTransformerGenerator, AreaVariants)
{
    // Area arguments are fractions of the pattern length. (0, 0.5) on five steps clears stops on
    // steps 0 to 2, and (0.5, 1) on three steps touches only the last step. Multiplying V(25) by 2
    // gives V(50), V(75) by 2 ends as a plain note, and a negative factor gives V(0). The
    // randomize rows with seed 42 share the same draws. From 50, mode 0 only lowers (49, 14, 3),
    // mode 1 only raises (50, 85, 96), and mode 2 moves both ways (25, 60, 71). Amount 2.0 drives
    // the low results down to the floor of 1.
    const Case cases[] = {
        { "remove stops in area",           -1, "#|#|#|#|#",   OP (t.removeStopSymbols (0, 0.5)),     "-|-|-|#|#" },
        { "remove velocity changes in area", -1, "0V(50)|0V(50)|0V(50)", OP (t.removeVelocityChanges (0.5, 1)), "0V(50)|0V(50)|0" },
        { "multiply velocity",              -1, "0V(25)|#|0V(75)", OP (t.multiplyVelocity (0, 1, 2)),  "0V(50)|#|0" },
        { "multiply velocity to 0",         -1, "0V(25)",      OP (t.multiplyVelocity (0, 1, -1)),    "0V(0)" },
        // r = 0.003762, 0.701632, 0.920766 for the three notes.
        { "randomize velocity mode 0",      42, "0V(50)|#|0V(50)|0V(50)", OP (t.randomizeVelocity (0, 1, 0.5, 0)), "0V(49)|#|0V(14)|0V(3)" },
        { "randomize velocity mode 1",      42, "0V(50)|#|0V(50)|0V(50)", OP (t.randomizeVelocity (0, 1, 0.5, 1)), "0V(50)|#|0V(85)|0V(96)" },
        { "randomize velocity mode 2",      42, "0V(50)|#|0V(50)|0V(50)", OP (t.randomizeVelocity (0, 1, 0.5, 2)), "0V(25)|#|0V(60)|0V(71)" },
        { "randomize velocity clamps",      42, "0V(50)|#|0V(50)|0V(50)", OP (t.randomizeVelocity (0, 1, 2.0, 0)), "0V(49)|#|0V(1)|0V(1)" },
        // range (-2, 2) = -2 + nextInt(5): 0 then 3.
        { "randomize strum",                42, "0|#|0S(3)",   OP (t.randomizeStrum (0, 1, -2, 2, false)), "0S(-2)|#|0S(1)" },
        { "randomize strum added",          42, "0|#|0S(3)",   OP (t.randomizeStrum (0, 1, -2, 2, true)),  "0S(-2)|#|0S(4)" },
        { "randomize strum clamps",         42, "0S(5)|0S(-5)", OP (t.randomizeStrum (0, 1, 8, 8, true)),  "0S(10)|0S(3)" },
        // Area 4..7: note 4 ends at 4 + 1 + nextInt(2) = 5; the stop at 7 goes.
        { "random note length in area",     42, "0|-|#|-|1|-|-|#", OP (t.randomizeNoteLength (0.5, 1, 1, 2)), "0|-|#|-|1|#|-|-" },
        // Candidates 3 and 4, both picked (fraction 1), up by nextInt(2) + 1 = 2 each.
        { "change some notes in area",      42, "0|0|0|0|0",   OP (t.changeSomeNotes (0.5, 1, 1.0, 2, true, "none")), "0|0|0|2|2" },
        { "change first note only",         42, "-|4|5|6",     OP (t.changeSomeNotes (0, 1, -1.0, 1, true, "{r(50)}")), "-|5{r(50)}|5|6" },
        { "change some notes, inactive",    42, "-|4|5|6",     OP (t.changeSomeNotes (0, 1, -1.0, 1, true, "none")), "-|5|5|6", 24, false },
        // Empties 1 and 2 of the area 0..2: 6 + nextInt(3) = 8, then 6 + 1 = 7.
        { "add some notes in area",         42, "0|-|-|-|-",   OP (t.addSomeNotes (0, 0.5, 3, 6, 8, false, 1, 1)), "0|8|7|-|-" },
        // k = 2: nextInt(4) = 0 -> step 0; nextInt(3) = 2 of [1 2 3] -> step 3.
        { "remove some notes in area",      42, "1|2|3|4",     OP (t.removeSomeNotes (0, 1, 0.5, true, false)), "#|2|3|#" },
        { "remove some: at least one",      42, "-|5|-",       OP (t.removeSomeNotes (0, 1, 0.0, false, false)), "-|-|-" },
        { "remove some: keep the only one", 42, "-|5|-",       OP (t.removeSomeNotes (0, 1, 1.0, false, true)), "-|5|-" },
        { "remove some: keep one of all",   42, "1|2",         OP (t.removeSomeNotes (0, 1, 1.0, false, true)), "-|2" },
        // Three picks: nextInt(5) = 0 -> 0; nextInt(4) = 2 of [1 2 3 4] -> 3; nextInt(3) = 2 of [1 2 4] -> 4.
        { "reduce to two notes",            42, "1|2|3|4|5",   OP (t.reduceToMaximumAmountOfNotes (0, 1, 2, false)), "-|2|3|-|-" },
        { "reduce: few enough",             42, "1|2|#",       OP (t.reduceToMaximumAmountOfNotes (0, 1, 2, true)),  "1|2|#" },
    };

    // In the removeSomeNotes rows a fraction of 0 still removes one note. The last flag keeps one
    // note when every candidate would go: "-|5|-" keeps its only note, and "1|2" keeps one of its
    // two. reduceToMaximumAmountOfNotes leaves the pattern alone once it holds no more notes than
    // the limit, as "1|2|#" with limit 2 shows.
    runTable (cases);
}

//==============================================================================
TEST (PatternTransformerGenerator, PitchOperations)
{
    // pitchByUsingPatternDataString adds the string's values to the notes. Mode 1 cycles the
    // string, and a stop in the string repeats the previous value, so zeros become 0, 2, 2, 5, 0,
    // 2. setLongNoteToCloseNoteValue only changes notes whose run reaches the given length. Each
    // such note takes the nearest listed value, the earliest value wins a tie, and an empty list
    // or a value 1000 away gives 0. pitchCurve scales the curve over the area, so a 0-to-1 curve
    // with range 4 over five steps yields 0 to 4.
    const Case cases[] = {
        { "pitch by string mode 1",         -1, "0|0|0|0|0|0", OP (t.pitchByUsingPatternDataString ("0|2|#|5", 1)), "0|2|2|5|0|2" },
        // D = 4, T = 2: indexes 0, 0, 1, 1, then 2 (past the end: a note 0, offset 0).
        { "pitch by string spread",         -1, "0|0|#|0|0",   OP (t.pitchByUsingPatternDataString ("3|7", 0)), "3|3|#|7|0" },
        { "pitch by string, two steps",     -1, "1|1",         OP (t.pitchByUsingPatternDataString ("4", 0)), "5|1" },
        { "scale triggers unchanged",       -1, "0|1|#",       OP (t.transformScaleTriggersFromScaleAtoB ("1,3,5", "2,4,6", 3)), "0|1|#" },
        // Runs reaching two steps take the nearest value; the note loses its "m" effect.
        { "long note to close value",       -1, "5{m(100,70)r(5)}|-|3|#|8|-|-", OP (t.setLongNoteToCloseNoteValue (0, 1, 2, { 0, 4, 7 })), "4{r(5)}|-|3|#|7|-|-" },
        { "close value: earliest of equal", -1, "2|-",         OP (t.setLongNoteToCloseNoteValue (0, 1, 0, { 1, 3 })), "1|-" },
        { "close value: n 1 at once",       -1, "3|#|5",       OP (t.setLongNoteToCloseNoteValue (0, 1, 1, { 10 })), "10|#|10" },
        { "close value: 1000 away gives 0", -1, "3|-",         OP (t.setLongNoteToCloseNoteValue (0, 1, 1, { 1003 })), "0|-" },
        { "close value: empty list",        -1, "3|-",         OP (t.setLongNoteToCloseNoteValue (0, 1, 1, {})), "0|-" },
        // Area 3..5 sees no note start: the run of step 2 began before it.
        { "close value: run before area",   -1, "0|-|3|-|-|-", OP (t.setLongNoteToCloseNoteValue (0.5, 1, 2, { 7 })), "0|-|3|-|-|-" },
        // Curve x over five steps, times 0.999 * 5, truncated.
        { "pitch curve",                    -1, "0|0|0|0|0",   OP (t.pitchCurve (0, 1, 4, 0, { 0.0, 1.0 })), "0|1|2|3|4" },
        { "pitch curve down",               -1, "9|-|9",       OP (t.pitchCurve (0, 1, 2, 0, { 0.0, -1.0 })), "9|-|7" },
        { "pitch strings",                  42, "0V(80)S(2)|-|0|0|0|0", OP (t.changeNotesViaPitchStrings (0, 1, { "1|#|2V(50)|-|3" }, false, false, 100, false, false, false, false, false)),
          "1|-|2V(50)|3|0|0" },
        { "pitch strings renewed",          42, "0|-|0|0|0|0", OP (t.changeNotesViaPitchStrings (0, 1, { "1|#|2V(50)|-|3" }, false, true, 100, false, false, false, false, false)),
          "1|-|2V(50)|3|1|2V(50)" },
        { "pitch strings period 2",         42, "0|-|0|0|0|0", OP (t.changeNotesViaPitchStrings (0, 1, { "1|#|2V(50)|-|3" }, false, false, 2, false, false, false, false, false)),
          "1|-|1|2V(50)|1|2V(50)" },
        { "pitch strings added, kept",      42, "5V(80)B{r(5)}|5", OP (t.changeNotesViaPitchStrings (0, 1, { "1|2V(10)B(2){r(7)}" }, true, false, 100, true, true, true, true, false)),
          "6BV(80){r(5)}|7" },
        { "pitch strings replace effects",  42, "5{r(5)}|5", OP (t.changeNotesViaPitchStrings (0, 1, { "1|2{r(7)}" }, false, false, 100, false, false, false, false, false)),
          "1|2{r(7)}" },
        // A new pattern for every step: nextInt(2) = 0, 1, 1, 1, 0.
        { "pitch strings new each period",  42, "0|0|0|0|0",   OP (t.changeNotesViaPitchStrings (0, 1, { "1", "2" }, false, false, 1, false, false, false, false, true)),
          "1|2|2|2|1" },
        { "pitch strings without tokens",   42, "0|0",         OP (t.changeNotesViaPitchStrings (0, 1, { "#|-" }, false, false, 1, false, false, false, false, false)), "0|0" },
        { "pitch strings empty list",       42, "0|0",         OP (t.changeNotesViaPitchStrings (0, 1, {}, false, false, 1, false, false, false, false, false)), "0|0" },
        // Seed 7, k = 2: pick nextInt(4) = 0 -> step 0 with token nextInt(2) = 0 ("1");
        // pick nextInt(3) = 2 of [1 2 3] -> step 3 with token nextInt(2) = 1 ("2B").
        { "note string",                     7, "0|0|0|0",     OP (t.changeSomeNotesViaNoteString (0, 1, 0.5, "1|#|-|2B")), "1|0|0|2B" },
        { "note string without token",       7, "0|0",         OP (t.changeSomeNotesViaNoteString (0, 1, 1.0, "#|-")), "0|0" },
        { "first note zero",                -1, "3|#|4|5|6",   OP (t.makeFirstNoteZero (0.5, 1)),      "3|#|4|0|6" },
        { "first step stop",                -1, "0|-|-|-|-",   OP (t.makeFirstStepStopIfNeeded (0.5, 0)), "0|-|-|#|-" },
        { "first step stop: not empty",     -1, "0|-|-|4|-",   OP (t.makeFirstStepStopIfNeeded (0.5, 1)), "0|-|-|4|-" },
        { "same trigger 3333",              -1, "3|3|3|3",     OP (t.dontUseSameTriggerTwice (0, 1, 0)), "3|4|3|2" },
        { "same trigger 000",               -1, "0|0|0",       OP (t.dontUseSameTriggerTwice (0, 1, 0)), "0|1|0" },
        { "same trigger -1-1",              -1, "-1|-1",       OP (t.dontUseSameTriggerTwice (0, 1, 0)), "-1|0" },
        { "same trigger across stops",      -1, "2|#|2|-|2",   OP (t.dontUseSameTriggerTwice (0, 1, 0)), "2|#|3|-|2" },
        { "walk mode 1",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 1, "")), "5|5|6|7" },
        { "walk mode 5",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 5, "")), "5|2|1|0" },
        { "walk mode 6",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 6, "")), "5|10|4|10" },
        { "walk mode 7",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 7, "")), "5|8|0|4" },
        { "walk mode 0",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 0, "")), "5|9|10|11" },
        { "walk mode 2",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 2, "")), "5|9|8|7" },
        { "walk mode 3",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 3, "")), "5|9|8|7" },
        { "walk mode 4",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 4, "")), "5|0|1|2" },
        { "walk mode 9",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 9, "")), "5|0|-1|-2" },
        { "walk mode 8",                    -1, "5|9|2|7",     OP (t.noteWalkAtEnd (0, 1, 3, 8, "")), "5|9|2|7" },
        { "walk longer than the notes",     -1, "5|9",         OP (t.noteWalkAtEnd (0, 1, 5, 1, "")), "8|9" },
        { "walk then token",                -1, "1|1|-|-|-",   OP (t.noteWalkAtEnd (0, 0.5, 2, 0, "9")), "1|2|-|9|-" },
        { "walk: stop blocks the token",    -1, "1|1|#|-|-",   OP (t.noteWalkAtEnd (0, 0.5, 2, 0, "9")), "1|2|#|-|-" },
        { "walk: token wraps to step 0",    -1, "-|1|1|#",     OP (t.noteWalkAtEnd (0, 1, 2, 8, "#")), "#|1|1|#" },
        { "walk: one note, token first",    -1, "0|-|-|-|-",   OP (t.noteWalkAtEnd (0.5, 1, 3, 0, "7")), "0|-|-|7|-" },
    };

    // dontUseSameTriggerTwice alternates repeated notes up and down (3, 4, 3, 2). Stops do not
    // break the comparison, so "2|#|2" still moves the second 2 to 3. The walk rows keep the first
    // note of 5|9|2|7 and rewrite the last three, each mode with its own sequence, while mode 8
    // leaves them unchanged. The token argument goes on the empty step after the walk, wrapping to
    // step 0. A stop on that step blocks it.
    runTable (cases);
}

//==============================================================================
TEST (PatternTransformerGenerator, MarkerOperations)
{
    // setRndNoteMarkers treats its amount as a count when the last flag is set, with 0 counted as
    // 1, and otherwise as a fraction: 0.5 of four notes marks two. The third argument limits
    // candidates to notes carrying that marker, -1 allows any note, and marker 3 finds none in
    // "1|2". markNotesAtSpecialPositions marks the first notes for position 0 and the last notes
    // for position 1. Position 2 marks nothing.
    const Case cases[] = {
        { "note value to marker",           -1, "3|#|5",       OP (t.noteValueToMarker (0, 1)),   "3M(3)|#|5M(5)" },
        { "reset markers",                  -1, "3M(3)|#|5M(5)", OP (t.resetMarkers (0, 0.5)),   "3|#|5M(5)" },
        { "remove marked notes",            -1, "1M(2)|2|3M(2)", OP (t.removeMarkedNotes (2)),   "#|2|#" },
        { "keep only marked notes",         -1, "1M(2)|2|3M(2)", OP (t.keepOnlyMarkedNotes (2)), "1M(2)|#|3M(2)" },
        // k = 2: nextInt(4) = 0 -> step 0; nextInt(3) = 2 of [1 3 4] -> step 4.
        { "random markers",                 42, "1|2|-|3|4",   OP (t.setRndNoteMarkers (0, 1, -1, 4, 0.5, false)), "1M(4)|2|-|3|4M(4)" },
        { "random markers by count",        42, "1M(1)|2|3M(1)", OP (t.setRndNoteMarkers (0, 1, 1, 5, 3, true)), "1M(5)|2|3M(5)" },
        { "random markers: 0 counts as 1",  42, "1|2",         OP (t.setRndNoteMarkers (0, 1, -1, 6, 0, true)), "1M(6)|2" },
        { "random markers: no candidate",   42, "1|2",         OP (t.setRndNoteMarkers (0, 1, 3, 6, 1, true)), "1|2" },
        { "mark last two",                  -1, "1|2|-|3|4",   OP (t.markNotesAtSpecialPositions (0, 1, 3, 1, 2)), "1|2|-|3M(3)|4M(3)" },
        { "mark first three",               -1, "1|2|3|4|5",   OP (t.markNotesAtSpecialPositions (0, 1, 6, 0, 3)), "1M(6)|2M(6)|3M(6)|4|5" },
        { "mark last one",                  -1, "1|2|#",       OP (t.markNotesAtSpecialPositions (0, 1, 6, 1, 1)), "1|2M(6)|#" },
        { "mark: other position",           -1, "1|2",         OP (t.markNotesAtSpecialPositions (0, 1, 6, 2, 1)), "1|2" },
        { "mark: present 4242 spreads",     -1, "1|2M(4242)|3|4", OP (t.markNotesAtSpecialPositions (0, 1, 7, 5, 2)), "1|2M(7)|3M(7)|4" },
        // Values 4, 3, -2: nextInt(3) = 0, 2, 2.
        { "random pitch of marked",         42, "0M(1)|5|0M(1)|0M(1)", OP (t.rndPitchMarkedNotes (1, { "+4x", "3", "-2" }, false)), "4M(1)|5|-2M(1)|-2M(1)" },
        { "random pitch added",             42, "1M(1)|5|1M(1)|1M(1)", OP (t.rndPitchMarkedNotes (1, { "+4x", "3", "-2" }, true)), "5M(1)|5|-1M(1)|-1M(1)" },
        { "random pitch, empty list",       42, "4M(1)|4",     OP (t.rndPitchMarkedNotes (1, {}, false)), "0M(1)|4" },
        { "random pitch, text without digits", 42, "4M(1)",    OP (t.rndPitchMarkedNotes (1, { "x5" }, false)), "0M(1)" },
        // Pitches 3, 5, 5 and 7 * -1 + 5 = -2: two share 5; nextInt(2) = 0 raises the first.
        { "peak",                           42, "3M(1)|5M(1)|5M(1)|9|5B(-1)M(1)", OP (t.makeOneMarkedNoteThePeakIfNeeded (1, 2, 7)), "3M(1)|7M(1)|5M(1)|9|5B(-1)M(1)" },
        { "peak: octave decides",           42, "5M(1)|0BM(1)", OP (t.makeOneMarkedNoteThePeakIfNeeded (1, 2, 7)), "5M(1)|0BM(1)" },
        { "walk on marked notes",           42, "5M(1)|0M(1)", OP (t.walkOnMarkedNotes (1, 2, 3, 4)), "5M(1)|0M(1)" },
        // Span 0..2 takes "7|8" (nextInt(2) = 0) as 7, 8, 7; span 4 takes "9" (nextInt(2) = 1).
        { "replace marked",                 42, "0M(2)|-|-|5|0M(2)", OP (t.rndReplaceMarkedNotesWithPattern (2, { "7|8", "9" }, false, true, false)),
          "7M(2)|8M(2)|7M(2)|5|9M(2)" },
        { "replace marked, matching length", 42, "0M(2)|-|-|5|0M(2)", OP (t.rndReplaceMarkedNotesWithPattern (2, { "7|8", "9" }, true, false, false)),
          "0M(2)|-|-|5|9" },
        { "replace marked, transposed",     42, "3BM(2)|-|-",  OP (t.rndReplaceMarkedNotesWithPattern (2, { "1|#" }, false, false, true)), "4B|#|4B" },
        { "replace marked, no token",       42, "3M(2)|-",     OP (t.rndReplaceMarkedNotesWithPattern (2, { "" }, false, true, false)), "3M(2)|-" },
    };

    // In the replace rows a marked note and the empty steps after it form one span, filled by
    // repeating the chosen pattern. With the third flag only patterns whose length matches the
    // span are used, so the three-step span keeps its notes and the one-step span takes "9". The
    // fourth flag keeps the marker on the replaced steps. The last flag adds the replaced note's
    // value (3 + 1 = 4) and keeps its B. An empty pattern string leaves the span as it was.
    runTable (cases);
}

// Trigger blocks are runs of notes with the same marker, worked on using the unmarked notes just
// before and after each run.
TEST (PatternTransformerGenerator, TriggerBlocks)
{
    // A different marker ends a block, so "5M(1)|3M(2)|5M(1)" holds two separate marker-1 blocks.
    // repeatMain copies the note before the block over it. The last argument picks a variant.
    // Variant 1 writes the walked pitches. Variant 0 keeps the base pitch 9 and writes m(..) step
    // effects instead. Variant 2 only sets the base. The walk variants differ in direction:
    // walkOvershoot and walkOpposing run past or away from the note after, and walkUpTo approaches
    // it from below.
    const Case cases[] = {
        { "repeat main",                    42, "4|7M(1)|9M(1)|2", OP (t.workOnMarkedTriggerBlocks (1, "repeatMain", 1)), "4|4M(1)|4M(1)|2" },
        { "repeat main, nothing before",    42, "7M(1)|-|9M(1)", OP (t.workOnMarkedTriggerBlocks (1, "repeatMain", 1)), "2M(1)|-|2M(1)" },
        { "blocks split by another marker", 42, "0|5M(1)|3M(2)|5M(1)", OP (t.workOnMarkedTriggerBlocks (1, "repeatMain", 0)), "0|0M(1)|3M(2)|3M(1)" },
        // Before 0, after 9, a note follows: base 9, d = -(k - l) = -3, -2, -1.
        { "walk",                           42, "0|5M(1)|5M(1)|5M(1)|9", OP (t.workOnMarkedTriggerBlocks (1, "walk", 1)), "0|6M(1)|7M(1)|8M(1)|9" },
        { "walk as step effects",           42, "0|5M(1)|5M(1)|5M(1)|9", OP (t.workOnMarkedTriggerBlocks (1, "walk", 0)),
          "0|9M(1){m(100,79)}|9M(1){m(100,78)}|9M(1){m(100,77)}|9" },
        { "walk, other variant: base only", 42, "0|5M(1)|5M(1)|9", OP (t.workOnMarkedTriggerBlocks (1, "walk", 2)), "0|9M(1)|9M(1)|9" },
        // After = 5 - 5 = 0 below before 2: down from before, d = -1, -2.
        { "walk, no note after",            42, "2|5M(1)|5M(1)", OP (t.workOnMarkedTriggerBlocks (1, "walk", 1)), "2|1M(1)|0M(1)" },
        { "walk overshoot",                 42, "2|5M(1)|5M(1)", OP (t.workOnMarkedTriggerBlocks (1, "walkOvershoot", 1)), "2|-1M(1)|-2M(1)" },
        { "walk overshoot, note after",     42, "0|5M(1)|5M(1)|9", OP (t.workOnMarkedTriggerBlocks (1, "walkOvershoot", 1)), "0|9M(1)|10M(1)|9" },
        { "walk opposing",                  42, "0|5M(1)|5M(1)|9", OP (t.workOnMarkedTriggerBlocks (1, "walkOpposing", 1)), "0|11M(1)|10M(1)|9" },
        { "walk up to",                     42, "9|5M(1)|5M(1)|0", OP (t.workOnMarkedTriggerBlocks (1, "walkUpTo", 1)), "9|-2M(1)|-1M(1)|0" },
        { "walk opposing to, no note after", 42, "2|5M(1)|5M(1)", OP (t.workOnMarkedTriggerBlocks (1, "walkOpposingTo", 1)), "2|-2M(1)|-1M(1)" },
        // Before = after = 4: nextInt(9999) = 37 is odd, so down: e = 1, 2, 1.
        { "walk between equal notes",       42, "4|5M(1)|5M(1)|5M(1)|4", OP (t.workOnMarkedTriggerBlocks (1, "walk", 1)), "4|3M(1)|2M(1)|3M(1)|4" },
        { "walk between equal notes, even", 42, "4|5M(1)|5M(1)|5M(1)|5M(1)|4", OP (t.workOnMarkedTriggerBlocks (1, "walk", 1)), "4|3M(1)|2M(1)|1M(1)|3M(1)|4" },
        { "walk clamps at 8",               42, ("0|" + repeated ("5M(1)", 10) + "|20"), OP (t.workOnMarkedTriggerBlocks (1, "walk", 1)),
          "0|12M(1)|12M(1)|12M(1)|13M(1)|14M(1)|15M(1)|16M(1)|17M(1)|18M(1)|19M(1)|20" },
        // One draw per block: nextInt(9999) = 37 is odd.
        { "wiggle",                         42, "4|0M(1)|0M(1)|0M(1)", OP (t.workOnMarkedTriggerBlocks (1, "wiggle", 1)), "4|5M(1)|4M(1)|5M(1)" },
        { "wiggle as step effects",         42, "4|0M(1)|0M(1)|0M(1)", OP (t.workOnMarkedTriggerBlocks (1, "wiggle", 0)),
          "4|4M(1){m(100,67)}|4M(1)|4M(1){m(100,67)}" },
        { "wiggle, even draw",               7, "4|0M(1)|0M(1)", OP (t.workOnMarkedTriggerBlocks (1, "wiggle", 1)), "4|3M(1)|4M(1)" },
        { "other mode",                     42, "4|0M(1)",      OP (t.workOnMarkedTriggerBlocks (1, "jump", 1)), "4|0M(1)" },
        // Markers 1 to 7 with their modes: 1 walks towards 9, 2 repeats the note before it.
        { "all seven markers",              42, "0|5M(1)|9|7M(2)", OP (t.workOnMarkedTriggerBlocks (1)), "0|8M(1)|9|9M(2)" },
    };

    // In "walk clamps at 8" ten marked notes sit between 0 and 20. The walk starts no more than 8
    // below the note after, so the first three notes stay at 12 = 20 - 8 and the rest count up to
    // 19.
    runTable (cases);
}

//==============================================================================
// Arguments the callers never pass still give a defined result.
TEST (PatternTransformerGenerator, UncheckedArgumentsGiveDefinedResults)
{
    // Every row passes an argument outside the usual range. Zero or negative factors and block
    // sizes leave the pattern as it is. multiplyLength reports false for them, while the
    // until-length calls report true. Stretching 200 steps by 3 would give 600 steps, above 512,
    // so it is refused as a whole. Maximum and minimum note lengths at or below 0 behave as 1, so
    // a note gets a stop on the very next step. A negative marker amount marks nothing, and a
    // limit of -3 notes removes every note.
    const Case cases[] = {
        { "multiplyLength 0",               -1, "0|1",         OP (EXPECT_FALSE (t.multiplyLength (0))),   "0|1" },
        { "multiplyLength -3",              -1, "0|1",         OP (EXPECT_FALSE (t.multiplyLength (-3))),  "0|1" },
        { "stretch 1, 0, -2",               -1, "0|1",         OP (t.stretchPatternByFactor (1); t.stretchPatternByFactor (0); t.stretchPatternByFactor (-2)), "0|1" },
        { "stretch beyond 512",             -1, repeated ("1", 200), OP (t.stretchPatternByFactor (3)), repeated ("1", 200) },
        { "stretch by a huge factor",       -1, "0|1",         OP (t.stretchPatternByFactor (2000000000)), "0|1" },
        { "shrink 1, 0, -1",                -1, "0|1",         OP (t.shrinkPatternByFactor (1); t.shrinkPatternByFactor (0); t.shrinkPatternByFactor (-1)), "0|1" },
        { "scramble block 0 and -1",        -1, "0|1|2",       OP (t.scramblePattern ("swapNeighbours", 0); t.scramblePattern ("swapNeighbours", -1)), "0|1|2" },
        { "until length 0 and -5",          -1, "0|1",         OP (EXPECT_TRUE (t.multiplyLengthUntilLength (0)); EXPECT_TRUE (t.multiplyLengthUntilLength (-5))), "0|1" },
        { "until minimum length -5",        -1, "0|1",         OP (EXPECT_TRUE (t.multiplyLengthUntilMinimumLength (-5))), "0|1" },
        { "max length 0 acts as 1",         -1, "0|-|-",       OP (t.setMaximumNoteLength (0, 1, 0, 0)),  "0|#|-" },
        { "max length -20000 acts as 1",    -1, "-|0|-|-",     OP (t.setMaximumNoteLength (0, 1, -20000, 0)), "-|0|#|-" },
        { "min length -20000 acts as 1",    -1, "#|0|#|-",     OP (t.setMinimumNoteLength (0, 1, -20000, 0)), "-|0|#|-" },
        { "set stops 0 keeps notes",        -1, "0|-|-|-",     OP (t.setStopSymbols (0)),                 "0|#|-|-" },
        { "set stops -4 keeps notes",       -1, "-|0|-",       OP (t.setStopSymbols (-4)),                "#|0|#" },
        { "velocity curve, no point",       -1, "0|0",         OP (t.velocityCurve (0, 1, 0, 1, 0, 0, {})), "0|0" },
        { "velocity curve, one point",      -1, "0|0|0",       OP (t.velocityCurve (0, 1, 0, 1, 0, 1, { 0.5 })), "0V(50)|0V(50)|0V(50)" },
        { "velocity curve, span 0",         -1, "0|0|0",       OP (t.velocityCurve (0, 0, 0, 1, 0, 0, { 0.25, 1.0 })), "0V(25)|0|0" },
        { "velocity curve, one step",       -1, "0",           OP (t.velocityCurve (0, 1, 0, 1, 0, 1, { 0.25, 1.0 })), "0V(25)" },
        { "pitch curve, no point",          -1, "0|0",         OP (t.pitchCurve (0, 1, 4, 0, {})), "0|0" },
        { "pitch curve, one point",         -1, "0|0",         OP (t.pitchCurve (0, 1, 2, 0, { 1.0 })), "2|2" },
        { "pitch curve, span 0",            -1, "0|0",         OP (t.pitchCurve (0, 0, 2, 0, { 1.0, 0.0 })), "2|0" },
        { "pitch curve, one step",          -1, "0",           OP (t.pitchCurve (0, 1, 2, 0, { 1.0, 0.0 })), "2" },
        // Fractions above 1 pick every candidate once.
        { "change some notes, fraction 5",  42, "0|0",         OP (t.changeSomeNotes (0.0, 5.0, 1, true, "none")), "1|1" },
        { "change some in area, fraction 5", 42, "0|#|0",      OP (t.changeSomeNotes (0, 1, 5.0, 1, true, "none")), "1|#|1" },
        { "change some notes, n -3",        42, "0|0",         OP (t.changeSomeNotes (0.0, 1.0, -3, true, "none")), "1|1" },
        { "remove some notes, fraction 2",  42, "0|1|2|3",     OP (t.removeSomeNotes (0.0, 2.0, false)),  "0|-|-|-" },
        { "remove some in area, fraction 2", 42, "0|1|2|3",    OP (t.removeSomeNotes (0, 1, 2.0, false, false)), "-|-|-|-" },
        { "note string, fraction 3",        42, "0|0|0",       OP (t.changeSomeNotesViaNoteString (0, 1, 3.0, "1")), "1|1|1" },
        { "random markers, amount 10",      42, "1|2|3",       OP (t.setRndNoteMarkers (0, 1, -1, 2, 10.0, false)), "1M(2)|2M(2)|3M(2)" },
        { "random markers, count 10",       42, "1|2|3",       OP (t.setRndNoteMarkers (0, 1, -1, 2, 10.0, true)), "1M(2)|2M(2)|3M(2)" },
        { "random markers, negative",       42, "1|2|3",       OP (t.setRndNoteMarkers (0, 1, -1, 2, -1.0, false)), "1|2|3" },
        { "reduce to -3 notes",             42, "1|2|#|3",     OP (t.reduceToMaximumAmountOfNotes (0, 1, -3, true)), "#|#|#|#" },
        { "add more notes than empties",    42, "0|-|-",       OP (t.addSomeNotes (0, 1, 99, 4, 4, false, 1, 1)), "0|4|4" },
        { "random note length, max < min",  42, "0|-|-|-",     OP (t.randomizeNoteLength (0, 3, 1)), "0|-|-|#" },
        { "pitch by empty string",          -1, "0|0",         OP (t.pitchByUsingPatternDataString ("", 1); t.pitchByUsingPatternDataString ("", 0)), "0|0" },
        { "pitch by stops only",            -1, "0|0|0",       OP (t.pitchByUsingPatternDataString ("#|-", 1)), "0|0|0" },
        { "fill with empty string",         -1, "5|5",         OP (t.fillAreaWithPatternFromString (0, 1, "", 1, 0)), "5|5" },
        { "fill beyond the end wraps",      -1, "5|5|5",       OP (t.fillAreaWithPatternFromString (0, 2, "1|2|3|4|5", 0, 0)), "4|5|3" },
        { "paste at a huge position",       -1, "-|-",         OP (t.pastePatternDataStringAtPosition (2147483647, "1", false, true, 0);
                                                                   t.pastePatternDataStringAtPosition (-2147483647 - 1, "1", true, true, 0)), "-|-" },
        { "shift by the lowest int",        -1, "0|1|2",       OP (t.shiftSteps (-2147483647 - 1, false)), "2|0|1" },
        { "walk of n 0 and -1",             -1, "5|9",         OP (t.noteWalkAtEnd (0, 1, 0, 1, ""); t.noteWalkAtEnd (0, 1, -1, 4, "")), "5|9" },
        { "mark with a huge count",         -1, "1|2|3",       OP (t.markNotesAtSpecialPositions (0, 1, 5, 0, 2147483647)), "1M(5)|2M(5)|3M(5)" },
        { "pitch saturates",                -1, "2147483647|-2147483648", OP (t.pitchNotes (0, 1, 2147483647); t.pitchNotes (0, 1, -2147483647 - 1)), "-1|-2147483648" },
        { "candidates outside the pattern are not wrapped", 42, "-|-|-", OP (t.addSomeNotes (-1, 2, 99, 4, 4, false, 1, 1)), "4|4|4" },
    };

    // Integer extremes. Shifting three steps by -2147483648 gives the same order as a shift by
    // one, matching -2147483648 being 1 modulo 3. In "pitch saturates", adding 2147483647 holds
    // step 0 at 2147483647 and takes step 1 from -2147483648 to -1. Adding -2147483648 then brings
    // step 0 to -1 and holds step 1 at -2147483648 instead of wrapping.
    runTable (cases);
}

// The transformer is given no pattern. The test passes as long as none of these calls crashes, and
// the calls that return a bool must report false.
TEST (PatternTransformerGenerator, NothingHappensWithoutAPattern)
{
    // Seed 42 is passed so the random operations below would have a generator, even though they
    // find no steps to work on.
    PatternTransformer t (nullptr, nullptr, 42);

    // Length changes report failure rather than acting on an absent pattern.
    EXPECT_FALSE (t.multiplyLength (2));
    EXPECT_FALSE (t.multiplyLengthUntilLength (8));
    // Appending also reports false here, as it does above the 512-step limit.
    EXPECT_FALSE (t.appendPatternFromString ("1"));
    // The void operations from here on have no result to check; reaching the end of the test is
    // the check.
    t.stretchPatternByFactor (2);
    t.shrinkPatternByFactor (2);
    t.reversePattern();
    t.tripletize();
    t.shiftSteps (1, false);
    t.scramblePattern ("swapNeighbours", 1);
    // Area-based calls take the same fractions as with a pattern but have no steps to map them
    // onto.
    t.pitchNotes (0, 1, 1);
    t.velocityCurve (0, 1, 0, 1, 0, 0, { 0.0, 1.0 });
    t.randomizeVelocity (0, 1, 0.5, 0);
    t.changeSomeNotes (0, 1, 1.0, 2, false, "none");
    // String-taking operations are also covered, since they parse their arguments before touching
    // steps.
    t.changeNotesViaPitchStrings (0, 1, { "1" }, false, false, 1, false, false, false, false, false);
    t.changeSomeNotesViaNoteString (0, 1, 1.0, "1");
    t.noteWalkAtEnd (0, 1, 2, 1, "1");
    t.makeFirstStepStopIfNeeded (0, 1);
    t.markNotesAtSpecialPositions (0, 1, 1, 0, 2);
    // The marker operations run with flags set, so their transpose and keep-marker paths are also
    // reached without a pattern.
    t.rndReplaceMarkedNotesWithPattern (1, { "1" }, false, true, true);
    // The single-argument form, which works through the markers with their modes, is also covered.
    t.workOnMarkedTriggerBlocks (0);
    t.removeStepEffects();
    // Records an explicit pass; getting here without a crash is the expectation.
    SUCCEED();
}
