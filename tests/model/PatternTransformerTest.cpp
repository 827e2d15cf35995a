/*
 * Checks the pattern transformer's edits against text patterns, where steps are separated by '|',
 * '-' is empty, '#' is a stop and a number is a note that can carry B, V, S and M marks and a
 * brace block of effects. Most tests are tables: each row builds a fresh pattern from its input
 * with no plugin model, sets the note length and active flag, runs one transformer call with the
 * row's seed and compares the whole pattern written back as text. Seeded rows are traced against
 * the draw table in the support header, so random edits have fixed results. Other tests cover
 * return flags, the area start offset under a plugin model, inactive patterns and the messages
 * steps post.
 */
#include "model/PatternTransformerTestSupport.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "support/MessageRecorder.h"

#include <cmath>

using namespace transformertest;
using testenv::MessageRecorder;

namespace
{
// Sixteen plain notes, so that the fraction 0.5 falls exactly on a step boundary in the area rows.
const std::string sixteenNotes = repeated ("0", 16);
}

//==============================================================================
TEST (PatternTransformer, AreaRule)
{
    // Fractions a and b pick the first and last step an edit touches. On 16 steps a = 0.5 starts
    // at step 8 and b = 0.5 ends at step 7, so the two halves meet without overlap, and a = b =
    // 0.5 selects nothing. With a = b = 0.05 both ends land on step 0, since 0.05 * 16 = 0.8. A
    // one-step pattern is touched whatever a and b are, while a = 1 on three steps touches none.
    // The last row pins that extreme fractions still finish with a fixed result.
    const Case cases[] = {
        { "whole pattern",                     -1, "0|0|0|0",           OP (t.pitchNotes (0, 1, 1)),       "1|1|1|1" },
        { "second half of 16 starts at 8",     -1, sixteenNotes, OP (t.pitchNotes (0.5, 1, 1)),
          "0|0|0|0|0|0|0|0|1|1|1|1|1|1|1|1" },
        { "first half of 16 ends at 7",        -1, sixteenNotes, OP (t.pitchNotes (0, 0.5, 1)),
          "1|1|1|1|1|1|1|1|0|0|0|0|0|0|0|0" },
        { "a > b is empty",                    -1, "0|0|0|0",           OP (t.pitchNotes (0.8, 0.2, 1)),   "0|0|0|0" },
        { "a = b above step 0 is empty",       -1, sixteenNotes, OP (t.pitchNotes (0.5, 0.5, 1)),  sixteenNotes },
        { "a = b truncating to 0 is step 0",   -1, sixteenNotes, OP (t.pitchNotes (0.05, 0.05, 1)),
          "1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0" },
        { "one step: any a and b",             -1, "0",                 OP (t.pitchNotes (0.9, 0.1, 1)),   "1" },
        { "one step: a = b = 1",               -1, "0",                 OP (t.pitchNotes (1, 1, 1)),       "1" },
        { "a = 1 is past the end",             -1, "0|0|0",             OP (t.pitchNotes (1, 1, 1)),       "0|0|0" },
        // Outside 0..1 indexes wrap: first = -2 + 1 = -1, last = 4 visit 2,0,1,2,0,1.
        { "fractions outside 0..1 wrap",       -1, "0|0|0",             OP (t.pitchNotes (-1, 2, 1)),      "2|2|2" },
        { "NaN start counts as 0",             -1, "0|0|0",             OP (t.pitchNotes (std::nan (""), 1, 1)), "1|1|1" },
        { "huge fractions stay bounded",       -1, "0|0",               OP (t.pitchNotes (-1.0e300, 1.0e300, 1)), "4096|4096" },
    };

    // Every row gets its own freshly read pattern, so rows cannot affect each other.
    runTable (cases);
}

// With a plugin model built from this config the area start offset is 0, and a = 0.5 on 16 steps
// starts at step 7 instead of step 8 as in the model-less table rows; a transformer without a
// model gets offset 1.
TEST (PatternTransformer, AreaStartOffsetIsZeroForMarrowby)
{
    PluginModel model (BuildConfig { "Marrowby", "0" });
    PatternModel pattern (sixteenNotes, &model);
    PatternTransformer transformer (&model, &pattern, -1);

    EXPECT_EQ (transformer.areaStartOffset, 0);
    transformer.pitchNotes (0.5, 1, 1);
    EXPECT_EQ (wholeString (pattern), "0|0|0|0|0|0|0|1|1|1|1|1|1|1|1|1");

    // A null model yields offset 1, and the constructor stores the seed and pattern pointer as
    // given.
    PatternTransformer tonalyx (nullptr, &pattern, -1);
    EXPECT_EQ (tonalyx.areaStartOffset, 1);
    EXPECT_EQ (tonalyx.seed, -1);
    EXPECT_EQ (tonalyx.patternModel, &pattern);
}

//==============================================================================
TEST (PatternTransformer, LengthAndOrderOperations)
{
    // Stretching by n follows each step with n - 1 empties, and it acts even on an inactive
    // pattern. Shrinking by n keeps one step per full group of n and drops a partial tail, so
    // seven steps shrunk by 2 give three, yet three steps shrunk by 4 still give one. A positive
    // shift moves steps toward the end and wraps, so 5 on four steps acts like 1. With the second
    // argument true only the brace blocks move and the notes stay; with false the whole step
    // moves, velocity and strum included.
    const Case cases[] = {
        { "multiplyLength 2",               -1, "0|-|#",          OP (t.multiplyLength (2)),          "0|-|#|0|-|#" },
        { "multiplyLength 1",               -1, "0V(50)|-",       OP (t.multiplyLength (1)),          "0V(50)|-" },
        { "stretch 2",                      -1, "0|#",            OP (t.stretchPatternByFactor (2)),  "0|-|#|-" },
        { "stretch 3 keeps marks",          -1, "1B{r(5)}|2",     OP (t.stretchPatternByFactor (3)),  "1B{r(5)}|-|-|2|-|-" },
        { "stretch on inactive pattern",    -1, "0|#",            OP (t.stretchPatternByFactor (2)),  "0|-|#|-", 24, false },
        { "shrink 2 drops the odd step",    -1, "-|#|0|-|-|-|-",  OP (t.shrinkPatternByFactor (2)),   "#|0|-" },
        // Groups: no note and no stop gives the last step; a note wins over a later stop.
        { "shrink 3",                       -1, "-|-|-{r(5)}|#|-|2|#|3|-", OP (t.shrinkPatternByFactor (3)), "-{r(5)}|2|3" },
        { "shrink 4 on three steps",        -1, "1|2|3",          OP (t.shrinkPatternByFactor (4)),   "1" },
        { "reverse",                        -1, "0|1B|#|-",       OP (t.reversePattern()),            "-|#|1B|0" },
        { "shift +1",                       -1, "0|1|2|3",        OP (t.shiftSteps (1, false)),       "3|0|1|2" },
        { "shift -1",                       -1, "0|1|2|3",        OP (t.shiftSteps (-1, false)),      "1|2|3|0" },
        { "shift 5 on four steps",          -1, "0|1|2|3",        OP (t.shiftSteps (5, false)),       "3|0|1|2" },
        { "shift effects only",             -1, "0{r(10)}|1|#{r(30)}|3", OP (t.shiftSteps (1, true)), "0|1{r(10)}|#|3{r(30)}" },
        { "shift keeps velocity and strum", -1, "0V(50)S(2)|1",   OP (t.shiftSteps (1, false)),       "1|0V(50)S(2)" },
    };

    runTable (cases);
}

// multiplyLength reports whether it acted. On an active pattern, doubling 300 steps fails and
// leaves the length at 300, while doubling 256 to 512 succeeds, so the limit lies between 512 and
// 599 steps. An inactive pattern fails even when it is small.
TEST (PatternTransformer, MultiplyLengthReturnsWhetherItFits)
{
    PatternModel pattern (repeated ("0", 300), nullptr);
    // Activate the pattern; the last block shows that multiplyLength refuses to act otherwise.
    pattern.setActive (1, false);
    PatternTransformer transformer (nullptr, &pattern, -1);

    EXPECT_FALSE (transformer.multiplyLength (2));
    EXPECT_EQ (pattern.length, 300);

    // Replacing the content keeps the same pattern object, so the existing transformer keeps
    // acting on it.
    pattern.setFromPatternString ("0|-|#");
    EXPECT_TRUE (transformer.multiplyLength (2));
    EXPECT_EQ (wholeString (pattern), "0|-|#|0|-|#");

    pattern.setFromPatternString (repeated ("1", 256));
    EXPECT_TRUE (transformer.multiplyLength (2));
    EXPECT_EQ (pattern.length, 512);

    pattern.setFromPatternString ("0|-|#");
    // Only the active flag differs from the second block; now the call fails and the three steps
    // stay.
    pattern.setActive (0, false);
    EXPECT_FALSE (transformer.multiplyLength (2));
    EXPECT_EQ (wholeString (pattern), "0|-|#");
}

// tripletize turns each four-step group into three steps and converts the note length. In these
// rows 24 becomes 32, 6 becomes 8, 12 becomes 16, 20 becomes 16, and 48, 96 and 384 all become 64.
// A step count that is not a multiple of four keeps its steps but still gets the new note length,
// while note lengths 16 and 32 leave both the steps and the length unchanged.
TEST (PatternTransformer, TripletizeTurnsFourStepsIntoThree)
{
    // noteLength is set before the call; expectedNoteLength is what the pattern must hold
    // afterwards.
    struct Row { std::string input; int noteLength; std::string expected; int expectedNoteLength; };

    // First row traced: group 0|1|-|3 has an empty third step and a filled fourth, giving 0|1|3;
    // group 4|-|6|- keeps its third step, giving 4|-|6.
    const Row rows[] = {
        // s2 empty and s3 not: s3 moves into the third place; otherwise s2 stays.
        { "0|1|-|3|4|-|6|-",      24, "0|1|3|4|-|6", 32 },
        { sixteenNotes,   24, "0|0|0|0|0|0|0|0|0|0|0|0", 32 },
        { "0|-|-|-|1|-",          24, "0|-|-|-|1|-", 32 },   // not a multiple of 4
        { "0|1|-|3",              32, "0|1|-|3", 32 },        // already triplets
        { "0|1|-|3",              16, "0|1|-|3", 16 },
        { "0|1|-|3",               6, "0|1|3", 8 },
        { "0|1|-|3",              12, "0|1|3", 16 },
        { "0|1|-|3",              48, "0|1|3", 64 },
        { "0|1|-|3",              96, "0|1|3", 64 },
        { "0|1|-|3",             384, "0|1|3", 64 },
        { "0|1|-|3",              20, "0|1|3", 16 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.input + std::string (" / ") + std::to_string (row.noteLength));
        PatternModel pattern (row.input, nullptr);
        pattern.setNoteLength (row.noteLength);
        // A temporary transformer is enough, because the result is read back from the pattern
        // itself.
        PatternTransformer (nullptr, &pattern, -1).tripletize();

        EXPECT_EQ (wholeString (pattern), row.expected);
        EXPECT_EQ (pattern.noteLength, row.expectedNoteLength);
    }
}

//==============================================================================
TEST (PatternTransformer, NoteLengthAndStopOperations)
{
    // A maximum length n puts a stop n steps after each note that rings longer. A minimum length
    // moves an early stop to n steps after its note and drops a stop that comes before any note;
    // with the last argument 1 it drops the stop without replacement when the next note comes
    // first. Inversion swaps sounding and silent stretches: a note becomes a stop, a stop or
    // leading silence becomes a plain 0, and an empty step continuing a note stays empty.
    // setStopSymbols (n) puts a stop n steps after each note, and sanitizing drops a stop that
    // follows a stop with no note between.
    const Case cases[] = {
        { "max length 2",                   -1, "0|-|-|-|1|-",   OP (t.setMaximumNoteLength (0, 1, 2, 0)), "0|-|#|-|1|-" },
        { "max length loop 1",              -1, "-|0|-|-|-",     OP (t.setMaximumNoteLength (0, 1, 2, 1)), "#|0|-|#|-" },
        { "max length 1",                   -1, "0|-|1|-|-",     OP (t.setMaximumNoteLength (0, 1, 1, 0)), "0|#|1|#|-" },
        // The area 4..7 holds no note: nothing before its first note is touched.
        { "max length: no note in area",    -1, "0|-|-|-|-|-|-|-", OP (t.setMaximumNoteLength (0.5, 1, 1, 0)), "0|-|-|-|-|-|-|-" },
        { "min length 3",                   -1, "0|#|-|-|-",     OP (t.setMinimumNoteLength (0, 1, 3, 0)), "0|-|-|#|-" },
        { "min length: leading stop goes",  -1, "#|-|0",         OP (t.setMinimumNoteLength (0, 1, 3, 0)), "-|-|0" },
        { "min length: next note first",    -1, "0|#|1|-|-|-",   OP (t.setMinimumNoteLength (0, 1, 3, 1)), "0|-|1|-|-|-" },
        { "min length: long enough stays",  -1, "0|-|-|#|-",     OP (t.setMinimumNoteLength (0, 1, 2, 0)), "0|-|-|#|-" },
        { "clear area mode 1",              -1, "1|2|3|4|5",     OP (t.clearArea (0, 0.5, 1)),     "#|-|-|4|5" },
        { "clear area mode 0",              -1, "1|2|3{r(5)}|4|5", OP (t.clearArea (0, 0.5, 0)),   "-|-|-{r(5)}|4|5" },
        { "invert",                         -1, "-|0|#",         OP (t.invertPattern (0, 1)),      "0|#|0" },
        { "invert: note first",             -1, "3B|-|#",        OP (t.invertPattern (0, 1)),      "#|-|0" },
        { "remove stops",                   -1, "#|0|#{r(5)}",   OP (t.removeStopSymbols()),       "-|0|-{r(5)}" },
        { "set stops 1",                    -1, "0|-|-|-",       OP (t.setStopSymbols (1)),        "0|#|-|-" },
        { "set stops 2",                    -1, "0|-|-|-",       OP (t.setStopSymbols (2)),        "0|-|#|-" },
        { "set stops: leading empties",     -1, "-|-|0|-",       OP (t.setStopSymbols (1)),        "#|-|0|#" },
        { "sanitize stops",                 -1, "#|-|#|0|#|#",   OP (t.sanitizeStopSymbols()),     "#|-|-|0|#|-" },
        // Seed 42: note at 0 ends at 0 + 1 + nextInt(2) = 1 (draw 0); note at 4 ends at
        // 4 + 1 + 1 = 6 (draw 1); the stop at 7 comes after a note and goes.
        { "random note length",             42, "0|-|-|-|1|-|-|#", OP (t.randomizeNoteLength (0, 1, 2)), "0|#|-|-|1|-|#|-" },
        // A stop before the first note stays; the note ends exactly one step later.
        { "random note length 1..1",        42, "#|0|-|-|-|#",   OP (t.randomizeNoteLength (0, 1, 1)), "#|0|#|-|-|-" },
    };

    runTable (cases);
}

//==============================================================================
TEST (PatternTransformer, NoteValueOperations)
{
    // Only note steps are shuffle items: in the first shuffle row the items are the notes at steps
    // 0, 2, 4 and 5, so the stop and the empty step keep their places. A note without a brace
    // block is still an item when effects are shuffled, which is how step 3's missing block
    // reaches step 0. Kind names other than the three shown, including a different letter case,
    // leave the pattern unchanged, and so does a single note. On five steps, pitching from a = 0.5
    // starts at step 3. Resetting note values keeps B marks unless the last argument is true.
    const Case cases[] = {
        { "reset note values",              -1, "3B|-|5B(2)",    OP (t.resetNoteValues (0, 1, false)), "0B|-|0B(2)" },
        { "reset note values and octaves",  -1, "3B|-|5B(2)",    OP (t.resetNoteValues (0, 1, true)),  "0|-|0" },
        { "pitch +2",                       -1, "0|#|-1|-",      OP (t.pitchNotes (0, 1, 2)),      "2|#|1|-" },
        { "pitch -1 second half",           -1, "0|0|0|0|0",     OP (t.pitchNotes (0.5, 1, -1)),   "0|0|0|-1|-1" },
        // Seed 42, four items: nextInt(4) = 0 swaps items 3 and 0; nextInt(3) = 2 and
        // nextInt(2) = 1 leave them: [a b c d] -> [d b c a].
        { "shuffle note values",            42, "1|-|2|#|3|4",   OP (t.shuffleStepContentOfPattern (0, 1, "noteValues")), "4|-|2|#|3|1" },
        { "shuffle octaves",                42, "0|1B|2B(2)|3B(3)", OP (t.shuffleStepContentOfPattern (0, 1, "octaves")), "0B(3)|1B|2B(2)|3" },
        { "shuffle step effects",           42, "0{r(10)}|1{r(20)}|2{r(30)}|3", OP (t.shuffleStepContentOfPattern (0, 1, "stepEffects")),
          "0|1{r(20)}|2{r(30)}|3{r(10)}" },
        { "shuffle other kind",             42, "1|2|3|4",       OP (t.shuffleStepContentOfPattern (0, 1, "notes")), "1|2|3|4" },
        { "shuffle is case sensitive",      42, "1|2|3|4",       OP (t.shuffleStepContentOfPattern (0, 1, "NoteValues")), "1|2|3|4" },
        { "shuffle one note",               42, "1|-|-",         OP (t.shuffleStepContentOfPattern (0, 1, "noteValues")), "1|-|-" },
    };

    runTable (cases);
}

//==============================================================================
TEST (PatternTransformer, RandomNoteOperations)
{
    // removeSomeNotes never picks a step that starts a bar. A bar is 16 steps at note length 24
    // and 12 at note length 32, so with an amount of 1.0 only steps 0 and 16, or 0 and 12, keep
    // their notes. changeSomeNotes with amount and distance 0 still gives step 0 the effect block
    // and keeps its value, and the string "none" adds no effects. For removeAllNotes,
    // setEverythingToStopSymbols and removeAllExtraData, a first argument of 0.5 on four or five
    // steps starts at step 2. The true, true removeAllNotes row turns notes into stops and drops
    // their effects; the false, false row empties them and keeps the effects.
    const Case cases[] = {
        // k = 4 * 0.5 = 2. Pick nextInt(4) = 0 -> step 0, d = nextInt(3) + 1 = 3, draw 2
        // (0.92) moves down; pick nextInt(3) = 1 of [1 2 3] -> step 2, d = 2, draw 5 (0.55) down.
        { "change some notes",              42, "0|0|0|0",       OP (t.changeSomeNotes (0.0, 0.5, 3, false, "none")), "-3|0|-2|0" },
        // From step 2: picks 2 then 3, up only, d = 3 (draw 1) and 2 (draw 3).
        { "change some notes up, effects",  42, "0|0|0|0",       OP (t.changeSomeNotes (0.5, 1.0, 3, true, "{r(50)}")), "0|0|3{r(50)}|2{r(50)}" },
        { "change some notes n 0",          42, "5|5",           OP (t.changeSomeNotes (0.0, 0.0, 0, false, "{v(100,-1)}")), "5{v(100,-1)}|5" },
        { "change some notes: none",        42, "0|#|-",         OP (t.changeSomeNotes (0.5, 1.0, 3, true, "none")), "0|#|-" },
        { "change some notes: k < 0",       42, "0|0",           OP (t.changeSomeNotes (0.0, -0.5, 3, true, "none")), "0|0" },
        // Candidates 1..4 (step 0 starts a bar); k = 2: nextInt(4) = 0 -> step 1,
        // nextInt(3) = 2 of [2 3 4] -> step 4.
        { "remove some notes to stops",     42, "1|2|3|4|5",     OP (t.removeSomeNotes (0.0, 0.5, true)),  "1|#|3|4|#" },
        { "remove some notes to empty",     42, "1|2|3|4|5",     OP (t.removeSomeNotes (0.0, 0.5, false)), "1|-|3|4|-" },
        { "remove some notes: bar of 16",   42, repeated ("0", 17), OP (t.removeSomeNotes (0.0, 1.0, false)),
          "0|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|0" },
        { "remove some notes: triplet bar", 42, repeated ("0", 13), OP (t.removeSomeNotes (0.0, 1.0, false)),
          "0|-|-|-|-|-|-|-|-|-|-|-|0", 32 },
        { "remove all notes",               -1, "0{r(5)}|1|2{r(5)}|#|3", OP (t.removeAllNotes (0.5, true, true, false)), "0{r(5)}|1|#|#|#" },
        { "remove all notes, keep effects", -1, "0|1{r(5)}|2", OP (t.removeAllNotes (0.0, false, false, false)), "-|-{r(5)}|-" },
        { "everything to stops",            -1, "0|1{r(5)}|2{r(5)}|3", OP (t.setEverythingToStopSymbols (0.5, false)), "0|1{r(5)}|#{r(5)}|#" },
        { "everything to stops, clear",     -1, "0|1{r(5)}|2{r(5)}|-", OP (t.setEverythingToStopSymbols (0.5, true)), "0|1{r(5)}|#|#" },
        { "remove all extra data",          -1, "0{r(5)}|1|#{r(7)}|-{n(50,1)}", OP (t.removeAllExtraData (0.5)), "0{r(5)}|1|#|-" },
        // Empties [1 2 4], k = 2: nextInt(3) = 0 -> step 1, value 3 + nextInt(3) = 5,
        // velocity 0.5 + 0.920766 * 0.25; nextInt(2) = 1 of [2 4] -> step 4, value 3 + 1,
        // velocity 0.5 + 0.549568 * 0.25.
        { "add some notes",                 42, "0|-|-|#|-",     OP (t.addSomeNotes (0.0, 2, 3, 5, false, 0.5, 0.75)), "0|5V(73)|-|#|4V(63)" },
        // Even positions [0 2]; max < min gives min; velocities above 0.98 become 1.0.
        { "add some notes even only",       42, "-|-|-|-",       OP (t.addSomeNotes (0.0, 5, 2, 1, true, 0.98, 1.0)), "2|-|2|-" },
        // range (2, 1) is 2 + nextInt(0), which still takes draw 1: the velocity is draw 2.
        { "add some notes, max < min",      42, "-|-",           OP (t.addSomeNotes (0.0, 1, 2, 1, false, 0, 1)), "2V(92)|-" },
        { "add some notes: n 0",            42, "-|-",           OP (t.addSomeNotes (0.0, 0, 2, 4, false, 1, 1)), "-|-" },
    };

    runTable (cases);
}

// The last removeAllNotes argument decides whether the input transformer's chord change value goes
// back to 0; the notes are emptied either way.
TEST (PatternTransformer, RemoveAllNotesCanResetTheChordChangeAction)
{
    for (const bool reset : { false, true })
    {
        PatternModel pattern ("0|1", nullptr);
        pattern.setActive (1, false);
        // A nonzero starting value, so that a reset to 0 is visible.
        pattern.inputTransformer.setChordChangeValue (1000);

        PatternTransformer (nullptr, &pattern, -1).removeAllNotes (0.0, false, false, reset);

        EXPECT_EQ (wholeString (pattern), "-|-");
        EXPECT_EQ (pattern.inputTransformer.chordChangeValue, reset ? 0 : 1000);
    }
}

//==============================================================================
TEST (PatternTransformer, VelocityOperations)
{
    // A ramp from 1 to 0 over five steps gives 1, 0.75, 0.5, 0.25 and 0, written as truncated
    // percents. A fifth argument of 1 multiplies by the note's own velocity, and stops are left
    // alone. With min 0.5 and max 2, a 0-to-1 ramp maps to 0.5, 1.25 and 2, and the last two end
    // at full velocity. velocityRange maps the lowest velocity to min and the highest to max, so
    // 0.5, 1.0 and 0.75 become 0.25, 0.75 and 0.5. On sixteenths, steps 0 and 8 take the first
    // position factor, 4 and 12 the third, other even steps the second and odd steps the fourth.
    const Case cases[] = {
        { "ramp down",                      -1, "0|0|0|0|0",     OP (t.velocityCurve (0, 1, 0, 1, 0, 0, { 1.0, 0.0 })), "0|0V(75)|0V(50)|0V(25)|0V(0)" },
        { "ramp scaled by velocity",        -1, "0V(50)|0|#|0|0", OP (t.velocityCurve (0, 1, 0, 1, 1, 0, { 1.0, 0.0 })), "0V(50)|0V(75)|#|0V(25)|0V(0)" },
        // Smoothing with 3.14159: at t = 0 the value is 1.8e-12 off, at t = 0.5 it is
        // 6.6e-7 off, which shows in the truncated percent (99 and 49).
        { "smoothed hill",                  -1, "0|0|0|0|0",     OP (t.velocityCurve (0, 1, 0, 1, 0, 1, { 0.0, 1.0, 0.0 })), "0V(0)|0V(50)|0V(99)|0V(49)|0V(0)" },
        { "ramp min and max clamp",         -1, "0|0|0",         OP (t.velocityCurve (0, 1, 0.5, 2, 0, 0, { 0.0, 1.0 })), "0V(50)|0|0" },
        { "range",                          -1, "0V(50)|#|0|0V(75)", OP (t.velocityRange (0, 1, 0.25, 0.75)), "0V(25)|#|0V(75)|0V(50)" },
        { "range, equal velocities",        -1, "0V(50)|0V(50)", OP (t.velocityRange (0, 1, 0.25, 1.5)), "0V(150)|0V(150)" },
        { "range, equal, infinite max",     -1, "0V(50)|0V(50)", OP (t.velocityRange (0, 1, 0.25, HUGE_VAL)), "0|0" },
        { "range, equal, -infinite max",    -1, "0V(50)|0V(50)", OP (t.velocityRange (0, 1, 0.25, -HUGE_VAL)), "0V(0)|0V(0)" },
        { "range, no note",                 -1, "#|-",           OP (t.velocityRange (0, 1, 0.25, 1.5)), "#|-" },
        // Step 0 (1.0): u = 0.0038 <= 0.5, 1 - 0.7016 * 0.5; step 1 (0.5): u = 0.92 <= 1,
        // lowest bit of draw 3 is 0 (down), 0.5 - 0.4121 * 0.25; step 3 (1.0): u = 0.5496
        // > 0.5, unchanged; step 4: u = 0.2365, draw 7 odd (up), 0.5 + 0.9779 * 0.25.
        { "randomize velocity",             42, "0|0V(50)|#|0|0V(50)", OP (t.randomizeVelocity (0.5, 0.5, 1.0, 0.25)), "0V(64)|0V(39)|#|0|0V(74)" },
        { "randomize velocity clamps",       7, "0V(50)",         OP (t.randomizeVelocity (0.0, 0.0, 1.0, 2.0)), "0V(2)" },
        { "randomize velocity chance 0",    42, "0|0V(50)",      OP (t.randomizeVelocity (-1.0, 1.0, -1.0, 1.0)), "0|0V(50)" },
        { "positions, sixteenths",          -1, sixteenNotes, OP (t.changeVelocityAtPositions (0.5, 0.25, 0.75, 0.125, -1)),
          "0V(50)|0V(12)|0V(25)|0V(12)|0V(75)|0V(12)|0V(25)|0V(12)|0V(50)|0V(12)|0V(25)|0V(12)|0V(75)|0V(12)|0V(25)|0V(12)" },
        { "positions, bar start",           -1, repeated ("0V(50)", 17), OP (t.changeVelocityAtPositions (0.8, 0.8, 0.8, 0.8, 100)),
          "0|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0V(40)|0" },
        { "positions, triplets",            -1, repeated ("0", 7), OP (t.changeVelocityAtPositions (0.5, 0.25, 0.75, 0.125, -1)),
          "0V(50)|0V(25)|0V(12)|0V(75)|0V(25)|0V(12)|0V(50)", 32 },
        { "positions, thirty-seconds",      -1, repeated ("0", 9), OP (t.changeVelocityAtPositions (0.5, 0.25, 0.75, 0.125, -1)),
          "0V(50)|0V(12)|0V(12)|0V(12)|0V(25)|0V(12)|0V(12)|0V(12)|0V(75)", 12 },
        { "positions, eighths",             -1, repeated ("0", 5), OP (t.changeVelocityAtPositions (0.5, 0.25, 0.75, 0.125, 0.375)),
          "0V(37)|0V(25)|0V(75)|0V(25)|0V(50)", 48 },
        { "positions clamp at 0.1",         -1, "0|0",           OP (t.changeVelocityAtPositions (0.01, 0.01, 0.01, 0.01, -1)), "0V(10)|0V(10)" },
        { "remove velocity changes",        -1, "0V(50)|#|1V(20)", OP (t.removeVelocityChanges()), "0|#|1" },
        { "sanitize doubles",               -1, "0V(50)|0V(25)|#", OP (t.sanitizeVelocity()),      "0|0V(50)|#" },
        { "sanitize with a full note",      -1, "0|0V(25)",      OP (t.sanitizeVelocity()),        "0|0V(25)" },
        { "sanitize without notes",         -1, "#|-",           OP (t.sanitizeVelocity()),        "#|-" },
        { "remove step effects",            -1, "0{r(5)}|#{r(5)}|-{n(50,1)}", OP (t.removeStepEffects()), "0|#|-" },
    };

    runTable (cases);
}

//==============================================================================
// Operations that draw numbers give the same result for the same seed; with seed -1
// each one has its own system-seeded generator.
TEST (PatternTransformer, FixedSeedRepeatsAndSystemSeedVaries)
{
    // The list mixes whole-pattern calls with area overloads that take start and end fractions
    // first, and it uses randomizeVelocity and changeSomeNotes with two settings each.
    const Operation randomOps[] = {
        OP (t.shuffleStepContentOfPattern (0, 1, "noteValues")),
        OP (t.changeSomeNotes (0.0, 0.5, 5, false, "none")),
        OP (t.removeSomeNotes (0.0, 0.5, true)),
        OP (t.addSomeNotes (0.0, 30, -5, 5, false, 0.1, 1.0)),
        OP (t.randomizeVelocity (0.7, 0.6, 0.7, 0.5)),
        OP (t.randomizeNoteLength (0, 1, 6)),
        OP (t.randomizeVelocity (0, 1, 0.9, 2)),
        OP (t.randomizeStrum (0, 1, -9, 9, false)),
        OP (t.changeSomeNotes (0, 1, 0.5, 5, false, "none")),
        OP (t.removeSomeNotes (0, 1, 0.5, false, false)),
    };

    juce::StringArray tokens;

    // 128 steps where every third is empty and the rest are notes 0 to 6 with velocities of 40 to
    // 89 percent, so each operation has notes, gaps and uneven velocities to work on.
    for (int i = 0; i < 128; ++i)
        tokens.add (i % 3 == 2 ? "-" : juce::String (i % 7) + "V(" + juce::String (40 + i % 50) + ")");

    const auto input = tokens.joinIntoString ("|");

    // Each run reads a fresh active pattern from the same text, so two runs can differ only
    // through the generator.
    auto runOnce = [&input] (const Operation& op, int seed)
    {
        PatternModel pattern (input, nullptr);
        pattern.setActive (1, false);
        PatternTransformer transformer (nullptr, &pattern, seed);
        op (transformer);
        return wholeString (pattern);
    };

    for (size_t i = 0; i < std::size (randomOps); ++i)
    {
        SCOPED_TRACE (i);
        const auto a = runOnce (randomOps[i], 42);
        EXPECT_EQ (a, runOnce (randomOps[i], 42));
        // Each operation must change this input; otherwise the equal results above would prove
        // nothing.
        EXPECT_NE (a, input.toStdString());
        // Two runs with seed -1 draw from separate system seeds and are expected to differ.
        EXPECT_NE (runOnce (randomOps[i], -1), runOnce (randomOps[i], -1));
    }
}

//==============================================================================
TEST (PatternTransformer, ActiveOnlyOperationsLeaveAnInactivePatternAlone)
{
    const char* input = "0{r(5)}|1V(50)|-|#";

    // Every row builds an inactive pattern and expects the input back unchanged. Calls that return
    // a flag must also return false, which is checked inside the operation. Area overloads are
    // listed beside the whole-pattern forms.
    const Case cases[] = {
        { "multiplyLength",                  42, input, OP (EXPECT_FALSE (t.multiplyLength (2))), input, 24, false },
        { "changeSomeNotes",                 42, input, OP (t.changeSomeNotes (0.0, 1.0, 3, false, "{r(9)}")), input, 24, false },
        { "removeSomeNotes",                 42, input, OP (t.removeSomeNotes (0.0, 1.0, true)), input, 24, false },
        { "removeSomeNotes area",            42, input, OP (t.removeSomeNotes (0, 1, 1.0, true, false)), input, 24, false },
        { "removeAllNotes",                  42, input, OP (t.removeAllNotes (0.0, true, true, true)), input, 24, false },
        { "setEverythingToStopSymbols",      42, input, OP (t.setEverythingToStopSymbols (0.0, true)), input, 24, false },
        { "removeAllExtraData",              42, input, OP (t.removeAllExtraData (0.0)), input, 24, false },
        { "addSomeNotes",                    42, input, OP (t.addSomeNotes (0.0, 4, 1, 2, false, 1, 1)), input, 24, false },
        { "addSomeNotes area",               42, input, OP (t.addSomeNotes (0, 1, 4, 1, 2, false, 1, 1)), input, 24, false },
        { "randomizeVelocity",               42, input, OP (t.randomizeVelocity (1.0, 1.0, 1.0, 1.0)), input, 24, false },
        { "multiplyLengthUntilMinimumLength", 42, input, OP (EXPECT_FALSE (t.multiplyLengthUntilMinimumLength (16))), input, 24, false },
        { "multiplyLengthUntilLength",       42, input, OP (EXPECT_FALSE (t.multiplyLengthUntilLength (2))), input, 24, false },
        { "appendPatternFromString",         42, input, OP (EXPECT_FALSE (t.appendPatternFromString ("1|2"))), input, 24, false },
        { "fillAreaWithPatternFromString",   42, input, OP (t.fillAreaWithPatternFromString (0, 1, "7", 1, 0)), input, 24, false },
        { "pastePatternDataStringAtPosition", 42, input, OP (t.pastePatternDataStringAtPosition (0, "7|7", false, true, 0)), input, 24, false },
        { "pitchByUsingPatternDataString",   42, input, OP (t.pitchByUsingPatternDataString ("3", 1)), input, 24, false },
    };

    runTable (cases);
}

//==============================================================================
TEST (PatternTransformer, ChangesReachTheStepListenersButMarkersSendNothing)
{
    // Only step 0 is observed; its note value 3 is what the marker copy below must produce.
    PatternModel pattern ("3|-", nullptr);
    auto& step0 = *pattern.steps[0];
    MessageRecorder recorder (step0);

    PatternTransformer transformer (nullptr, &pattern, -1);
    // Writing the marker sends no message, as the empty recorder shows after delivery.
    transformer.noteValueToMarker (0, 1);
    // Posted messages reach the recorder only at this delivery step.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (step0.marker, 3);
    EXPECT_TRUE (recorder.messages.isEmpty());

    // Pitching by 2 sends one noteValueChange, and removeStopSymbols on a pattern without stops
    // adds none.
    transformer.pitchNotes (0, 1, 2);
    transformer.removeStopSymbols();   // no stop: nothing
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.messages, juce::StringArray ("noteValueChange"));
}

TEST (PatternTransformer, WorksOnAPatternOfAPluginModelPage)
{
    PluginModel model (BuildConfig { "Tonalyx", "0" });
    auto* page = model.getCurrentPage();
    ASSERT_NE (page, nullptr);
    // Takes the page's second pattern id; both lookups are asserted non-null before use.
    auto* pattern = model.getPatternModelForId (page->patternIds[1]);
    ASSERT_NE (pattern, nullptr);

    pattern->setFromPatternString ("0|-|#");
    pattern->setActive (1, false);

    // Traced: 0|-|# doubles to 0|-|#|0|-|#, and pitching by 1 gives 1|-|#|1|-|#. Each note's value
    // 1 is then copied to its marker, and a shift by 1 moves the last stop to the front, giving
    // #|1M(1)|-|#|1M(1)|-.
    PatternTransformer transformer (&model, pattern, 42);
    EXPECT_TRUE (transformer.multiplyLength (2));
    transformer.pitchNotes (0, 1, 1);
    transformer.noteValueToMarker (0, 1);
    transformer.shiftSteps (1, false);

    EXPECT_EQ (wholeString (*pattern), "#|1M(1)|-|#|1M(1)|-");
}
