/*
 * Checks how one step reads a text token, writes it back and reports its changes. A token is a
 * note value, '-' for empty or '#' for a stop, with marks B for octave shift, V for velocity
 * percent, S for strum and M for marker, then a brace block of lettered integer lists. The token
 * table fixes how malformed input is read and the order in which the writer emits marks and
 * effects, and each row is read back again from what was written. Further tests cover setters and
 * their messages, silent steps, the activity light count, copying from another step and very long
 * or huge tokens.
 */
#include <gtest/gtest.h>

#include "model/StepData.h"
#include "support/MessageRecorder.h"

using testenv::MessageRecorder;

namespace
{
// One token, the fields a freshly read step must hold, and the text the writer gives back.
struct TokenCase
{
    const char* token;
    int kind;            // 0 empty, 1 stop, 2 note
    int noteValue;
    int octaveShift;
    // A factor where V(50) reads as 0.5; full velocity 1.0 writes no V mark.
    double velocity;
    int strum;
    int marker;
    const char* written;
};

// The token is trimmed at its ends, but a space inside ends the note number, so "3 V(50)" keeps
// the velocity and loses the 3. Marks may come before the number. Note values clamp to the int
// range, negative velocities are ignored and velocities above 1 are kept. An unknown letter or an
// unclosed block resets the note value to 0. A '-' or '#' stays empty or stop only when the brace
// block follows at once. B alone means octave 1, and the writer omits defaults, so B(1) writes as
// B.
const TokenCase tokenCases[] = {
    // token                 kind note  oct  velocity        strum marker written
    { "",                    2,   0,    0,   1.0,            0,    0,     "0" },
    { "-5",                  2,   -5,   0,   1.0,            0,    0,     "-5" },
    { "##",                  2,   0,    0,   1.0,            0,    0,     "0" },
    { "3 V(50)",             2,   0,    0,   0.5,            0,    0,     "0V(50)" },
    { " 3V(50) ",            2,   3,    0,   0.5,            0,    0,     "3V(50)" },
    { "V(50)3",              2,   3,    0,   0.5,            0,    0,     "3V(50)" },
    { "0V()",                2,   0,    0,   0.0,            0,    0,     "0V(0)" },
    { "0V(-10)",             2,   0,    0,   1.0,            0,    0,     "0" },
    { "0V(150)",             2,   0,    0,   1.5,            0,    0,     "0V(150)" },
    { "0V(300)",             2,   0,    0,   3.0,            0,    0,     "0V(300)" },
    { "0V(92)",              2,   0,    0,   0.92,           0,    0,     "0V(92)" },
    { "0V3V7",               2,   0,    0,   100.0 / 127.0,  0,    0,     "0V(78)" },
    { "0V1",                 2,   0,    0,   14.0 / 127.0,   0,    0,     "0V(11)" },
    { "0V9",                 2,   0,    0,   1.0,            0,    0,     "0" },
    { "2B(3)",               2,   2,    3,   1.0,            0,    0,     "2B(3)" },
    { "2B",                  2,   2,    1,   1.0,            0,    0,     "2B" },
    { "2B(-2)",              2,   2,    -2,  1.0,            0,    0,     "2B(-2)" },
    { "2B(1)",               2,   2,    1,   1.0,            0,    0,     "2B" },
    { "2B(x)",               2,   0,    1,   1.0,            0,    0,     "0B" },
    { "-1BV(89)",            2,   -1,   1,   0.89,           0,    0,     "-1BV(89)" },
    { "0V(62)S(-4)",         2,   0,    0,   0.62,           -4,   0,     "0V(62)S(-4)" },
    { "1S(2)M(3)B(2)V(40)",  2,   1,    2,   0.4,            2,    3,     "1B(2)V(40)S(2)M(3)" },
    { "4S(x)",               2,   4,    0,   1.0,            0,    0,     "4" },
    { "0V(50",               2,   0,    0,   1.0,            0,    0,     "0" },
    { "7Q",                  2,   0,    0,   1.0,            0,    0,     "0" },
    { "B(",                  2,   0,    1,   1.0,            0,    0,     "0B" },
    { "{",                   2,   0,    0,   1.0,            0,    0,     "0" },
    { "99999999999",         2,   2147483647, 0, 1.0,        0,    0,     "2147483647" },
    { "-99999999999",        2,   -2147483647 - 1, 0, 1.0,   0,    0,     "-2147483648" },
    { "-",                   0,   0,    0,   1.0,            0,    0,     "-" },
    { "#",                   1,   0,    0,   1.0,            0,    0,     "#" },
    { "- {r(50)}",           2,   0,    0,   1.0,            0,    0,     "0{r(50)}" },
    { "-{r(50)}",            0,   0,    0,   1.0,            0,    0,     "-{r(50)}" },
    { "#{-(55)}",            1,   0,    0,   1.0,            0,    0,     "#{-(55)}" },
    { "-{-(55)}",            0,   0,    0,   1.0,            0,    0,     "-{-(55)}" },
    { "-{#(49)}",            0,   0,    0,   1.0,            0,    0,     "-{#(49)}" },
    { "0{n(57,1)}",          2,   0,    0,   1.0,            0,    0,     "0{n(57,1)}" },
    { "0{n(50,2)#(51)}",     2,   0,    0,   1.0,            0,    0,     "0{n(50,2)#(51)}" },
    { "0{ n( 50 , x ) }",    2,   0,    0,   1.0,            0,    0,     "0{n(50,0)}" },
    { "0{n(50,,2)}",         2,   0,    0,   1.0,            0,    0,     "0{n(50,0,2)}" },
    { "1{r(0)}",             2,   1,    0,   1.0,            0,    0,     "1" },
    { "1{q(50)}",            2,   1,    0,   1.0,            0,    0,     "1" },
    { "1{r()}",              2,   1,    0,   1.0,            0,    0,     "1" },
    { "1{r(50)",             2,   0,    0,   1.0,            0,    0,     "0" },
    // The writer's order: slots n, o, p, r, then "-", "#", s (newest first), then a, v, m.
    { "0{v(100,-1)s(100,102)n(55,1)}", 2, 0, 0, 1.0, 0, 0, "0{n(55,1)s(100,102)v(100,-1)}" },
    { "0{m(1,2)a(3,4)v(5,6)s(7,8)#(9)-(10)r(11)p(12,1,2,3,4)o(13,1)n(14,1)}", 2, 0, 0, 1.0, 0, 0,
      "0{n(14,1)o(13,1)p(12,1,2,3,4)r(11)-(10)#(9)s(7,8)a(3,4)v(5,6)m(1,2)}" },
};
}

// Each token is read into a fresh empty step and checked field by field; stopNonChordNotes must
// stay false, since no token sets it.
TEST (StepData, ReadsAndWritesStepTokens)
{
    // In the effect rows, spaces inside the block are skipped and a missing or unreadable value
    // reads as 0. An entry whose letter is unknown, whose list is empty or whose first value is 0
    // is not written. An unclosed block loses its effects and resets the note to 0.
    for (const auto& c : tokenCases)
    {
        StepData step ("-", 0, nullptr, false);
        step.setFromString (c.token);

        SCOPED_TRACE (c.token);
        EXPECT_EQ (step.isEmpty, c.kind == 0);
        EXPECT_EQ (step.isStop, c.kind == 1);
        EXPECT_EQ (step.isNote, c.kind == 2);
        EXPECT_FALSE (step.stopNonChordNotes);
        EXPECT_EQ (step.stepType, c.kind);
        EXPECT_EQ (step.noteValue, c.noteValue);
        EXPECT_EQ (step.octaveShift, c.octaveShift);
        EXPECT_DOUBLE_EQ (step.velocity, c.velocity);
        EXPECT_EQ (step.strum, c.strum);
        EXPECT_EQ (step.marker, c.marker);
        EXPECT_EQ (step.getString(), juce::String (c.written));

        // What the writer writes reads back to the same step (within slot 5 of the
        // effects map the newest key comes first, so "-", "#" and s may change places).
        StepData again (step.getString(), 1, nullptr, false);
        EXPECT_EQ (again.stepType, step.stepType);
        EXPECT_EQ (again.noteValue, step.noteValue);
        EXPECT_EQ (again.octaveShift, step.octaveShift);
        EXPECT_EQ (again.strum, step.strum);
        EXPECT_EQ (again.marker, step.marker);
        // The expectation keeps only the entries the writer emits, since the re-read step can hold
        // only those.
        StepEffects written;
        written.copyWrittenEntriesFrom (step.extraData, step.extraDataKeys);
        EXPECT_EQ (again.extraData, written);
        EXPECT_EQ (again.getString().length(), step.getString().length());
    }
}

// The second and fourth constructor arguments become index and silent; a '-' token leaves the
// defaults in place.
TEST (StepData, ConstructorReadsTheTokenUnlessItIsEmpty)
{
    StepData empty ("-", 7, nullptr, true);
    EXPECT_TRUE (empty.isEmpty);
    EXPECT_EQ (empty.index, 7);
    EXPECT_TRUE (empty.silent);
    EXPECT_DOUBLE_EQ (empty.velocity, 1.0);
    EXPECT_TRUE (empty.extraData.isEmpty());

    StepData note ("-1BV(89){n(55,1)}", 2, nullptr, false);
    EXPECT_TRUE (note.isNote);
    EXPECT_EQ (note.getString(), "-1BV(89){n(55,1)}");
    EXPECT_EQ (note.extraData.getValue ('n', 0), 55);
    EXPECT_EQ (note.extraData.getValue ('n', 1), 1);
}

// Reading '-' or '#' switches only the kind. Note value, octave, velocity, strum and marker remain
// from the earlier note but are not written for an empty step or a stop.
TEST (StepData, ReadingEmptyOrStopKeepsTheNoteFields)
{
    for (const char* token : { "-", "#" })
    {
        StepData step ("3B(2)V(40)S(1)M(5){n(50,1)}", 0, nullptr, false);
        step.setFromString (token);

        SCOPED_TRACE (token);
        EXPECT_EQ (step.noteValue, 3);
        EXPECT_EQ (step.octaveShift, 2);
        EXPECT_DOUBLE_EQ (step.velocity, 0.4);
        EXPECT_EQ (step.strum, 1);
        EXPECT_EQ (step.marker, 5);
        EXPECT_TRUE (step.extraData.isEmpty()); // a token without a block clears the effects
        EXPECT_EQ (step.getString(), juce::String (token));
    }
}

// setAsNote resets note value, octave, strum and velocity but keeps the marker and effects,
// whereas reading a token with no M mark sets the marker to 0.
TEST (StepData, MarkerSurvivesSetAsNoteButNotReading)
{
    StepData step ("2B(3)V(40)S(2)M(4){r(50)}", 0, nullptr, false);

    step.setAsNote();
    EXPECT_EQ (step.noteValue, 0);
    EXPECT_EQ (step.octaveShift, 0);
    EXPECT_EQ (step.strum, 0);
    EXPECT_DOUBLE_EQ (step.velocity, 1.0);
    EXPECT_EQ (step.marker, 4);
    EXPECT_EQ (step.getString(), "0M(4){r(50)}");

    step.setFromString ("1");
    EXPECT_EQ (step.marker, 0);
}

// setAsStop and setAsEmpty change only the kind and keep the effects and note fields.
// setAsStopNonChordNotes clears all three kind flags, sets its own flag, shares stepType 1 with a
// stop and writes as '-'.
TEST (StepData, KindSettersKeepTheOtherFields)
{
    StepData step ("5V(40){r(20)}", 0, nullptr, false);

    step.setAsStop();
    EXPECT_EQ (step.getString(), "#{r(20)}");
    EXPECT_EQ (step.stepType, 1);
    step.setAsEmpty();
    EXPECT_EQ (step.getString(), "-{r(20)}");
    EXPECT_EQ (step.stepType, 0);
    EXPECT_EQ (step.noteValue, 5);
    EXPECT_DOUBLE_EQ (step.velocity, 0.4);

    step.setAsStopNonChordNotes();
    EXPECT_FALSE (step.isEmpty || step.isStop || step.isNote);
    EXPECT_TRUE (step.stopNonChordNotes);
    EXPECT_EQ (step.stepType, 1);
    EXPECT_EQ (step.getString(), "-{r(20)}");
}

// The percent is velocity * 100 truncated: 0.5699999 writes 56, and 1.005 truncates to 100, which
// is written without a mark. Negative values are written, 1e12 stops at the int maximum and NaN
// writes 0.
TEST (StepData, VelocityIsWrittenTruncated)
{
    const std::pair<double, const char*> cases[] = {
        { 0.569, "0V(56)" }, { 0.5699999, "0V(56)" }, { 1.0, "0" }, { 1.005, "0" }, { 0.0, "0V(0)" }, { 2.5, "0V(250)" },
        { -0.5, "0V(-50)" }, { 1.0e12, "0V(2147483647)" }, { std::nan (""), "0V(0)" },
    };

    for (const auto& c : cases)
    {
        StepData step ("0", 0, nullptr, false);
        step.setVelocityD (c.first);
        EXPECT_EQ (step.getString(), juce::String (c.second)) << c.first;
    }
}

// What a velocity mark reads, the writer writes again: no percent is lost on each save.
TEST (StepData, VelocityPercentReadsBackAsWritten)
{
    // Reading V(29) gives 0.29, and 0.29 * 100 in doubles is 28.999..., which plain truncation
    // would write as 28; every percent up to 300 is checked.
    for (int percent = 0; percent <= 300; ++percent)
    {
        const auto token = "0V(" + juce::String (percent) + ")";
        StepData step (token, 0, nullptr, false);
        EXPECT_EQ (step.getString(), percent == 100 ? juce::String ("0") : token);
    }
}

TEST (StepData, SetExtraDataValueStoresReplacesAndRemoves)
{
    StepData step ("0", 0, nullptr, false);
    MessageRecorder rec (step);

    step.setExtraDataValue ("v", { 100, 101 });
    step.setExtraDataValue ("n", { 55, 1 });
    EXPECT_EQ (step.getExtraDataString(), "{n(55,1)v(100,101)}");

    step.setExtraDataValue ("n", { 55, 1 });        // equal: nothing
    step.setExtraDataValue ("v", { 80, 101 });      // replaced in place
    EXPECT_EQ (step.getExtraDataString(), "{n(55,1)v(80,101)}");

    step.setExtraDataValue ("n", { 0, 1 });          // first value 0 removes the key
    EXPECT_FALSE (step.extraData.contains ('n'));
    step.setExtraDataValue ("o", { 0 });             // not present: still a message
    step.setExtraDataValue ("r", {});                // stored but never written
    EXPECT_TRUE (step.extraData.contains ('r'));
    step.setExtraDataValue ("r", {});                // equal: nothing
    EXPECT_EQ (step.getExtraDataString(), "{v(80,101)}");

    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Six messages: the two first stores, the replacement of v, the removal of n, the absent o and
    // the empty r. The two equal calls send none.
    EXPECT_EQ (rec.count ("extradataChange"), 6);

    step.clearExtraDataValues();
    step.clearExtraDataValues();                     // nothing left: no message
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (rec.count ("extradataChange"), 7);
    EXPECT_EQ (step.getExtraDataString(), "");
}

TEST (StepData, EffectsEditorListsAreStoredAsGiven)
{
    // Lists as the effects editor writes them: chance, then values (item id minus 1000).
    StepData step ("0", 0, nullptr, false);
    step.setExtraDataValue ("n", { 40, 101 });
    step.setExtraDataValue ("o", { 100, -1 });
    step.setExtraDataValue ("m", { 25, 67 });
    step.setExtraDataValue ("p", { 50, 30, 4, 2, 1 });
    step.setExtraDataValue ("#", { 10 });

    EXPECT_EQ (step.getString(), "0{n(40,101)o(100,-1)p(50,30,4,2,1)#(10)m(25,67)}");

    StepData copy (step.getString(), 0, nullptr, false);
    EXPECT_EQ (copy.extraData, step.extraData);
    EXPECT_EQ (copy.extraData.getValue ('p', 4), 1);
    // A fallback is returned for an index past the list, and an absent key has 0 values.
    EXPECT_EQ (copy.extraData.getValue ('p', 5, -9), -9);
    EXPECT_EQ (copy.extraData.getNumValues ('x'), 0);
}

TEST (StepData, ReadingSendsTheMessagesOfWhatChanged)
{
    StepData step ("0{r(50)}", 0, nullptr, false);
    MessageRecorder rec (step);

    // Kind, octave, velocity and note value each send one message in this order, clearing r sends
    // extradataChange, and completeChange comes last. Strum and marker stay at 0 and send nothing.
    step.setFromString ("3BV(50)");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (rec.messages, juce::StringArray ({ "setNoteChange", "octaveShiftChange", "velocityChange",
                                                   "noteValueChange", "extradataChange", "completeChange" }));

    rec.messages.clear();
    // Going empty keeps the note fields, so only the kind and the two-entry block send messages
    // before completeChange.
    step.setFromString ("-{r(50)n(40,1)}");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (rec.messages, juce::StringArray ({ "setEmptyChange", "extradataChange", "extradataChange",
                                                   "completeChange" }));
}

TEST (StepData, SettersSendOnlyOnChange)
{
    StepData step ("0", 0, nullptr, false);
    MessageRecorder rec (step);

    // Each setter is called first with the value the step already holds, which must send nothing,
    // then with a new one.
    step.setNoteValue (0);
    step.setNoteValue (4);
    step.setOctaveShift (0);
    step.setOctaveShift (-1);
    step.setVelocityD (1.0);
    step.setVelocityD (0.3);
    step.setStrum (0);
    step.setStrum (3);
    step.setAsNote();
    step.setAsNote();   // kind setters always send
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (rec.messages, juce::StringArray ({ "noteValueChange", "octaveShiftChange", "velocityChange",
                                                   "strumChange", "setNoteChange", "setNoteChange" }));
}

// A silent step sends nothing for reading, setters, the activity light or clearing, yet its fields
// still change.
TEST (StepData, SilentStepSendsNothing)
{
    StepData step ("0", 0, nullptr, true);
    MessageRecorder rec (step);

    step.setFromString ("3V(20){r(5)}");
    step.setNoteValue (9);
    step.setActivityLight (1);
    step.clearExtraDataValues();
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_TRUE (rec.messages.isEmpty());
    EXPECT_EQ (step.noteValue, 9);
}

TEST (StepData, ActivityLightCountsAndNeverGoesBelowZero)
{
    StepData step ("0", 0, nullptr, false);
    MessageRecorder rec (step);

    step.setActivityLight (0);
    EXPECT_EQ (step.activityLight.load(), 0);
    step.setActivityLight (1);
    step.setActivityLight (1);
    EXPECT_EQ (step.activityLight.load(), 2);
    step.setActivityLight (0);
    step.setActivityLight (0);
    step.setActivityLight (0);
    EXPECT_EQ (step.activityLight.load(), 0);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    // All six calls send a message, the two made at zero included, unlike the value setters. The
    // count rises on 1 and falls on 0, never below 0.
    EXPECT_EQ (rec.count ("activityLight"), 6);
}

TEST (StepData, CopyTakesFieldsAndOnlyTheWrittenEffects)
{
    StepData source ("-3B(-1)V(70)S(2)M(6){n(40,1)q(50)r(20)}", 0, nullptr, false);
    StepData target ("#{v(100,3)}", 1, nullptr, false);
    MessageRecorder rec (target);

    // Kind, note fields and marker are copied, while the target keeps its own index. Only written
    // effects come over: the unknown q is dropped and the target's v is cleared.
    target.copyDataFromOtherModel (&source);

    EXPECT_TRUE (target.isNote);
    EXPECT_EQ (target.stepType, 2);
    EXPECT_EQ (target.marker, 6);
    EXPECT_EQ (target.index, 1);
    EXPECT_EQ (target.getString(), "-3B(-1)V(70)S(2)M(6){n(40,1)r(20)}");
    EXPECT_FALSE (target.extraData.contains ('q'));
    EXPECT_FALSE (target.extraData.contains ('v'));

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (rec.count ("extradataChange"), 3);   // clearing, then n and r
    EXPECT_EQ (rec.messages.size(), 3);

    target.copyDataFromOtherModel (nullptr);
    EXPECT_EQ (target.noteValue, -3);
}

TEST (StepData, HostileTokensGiveDefinedSteps)
{
    // Long and repetitive texts are read in linear time and give plain results.
    juce::String manyMarks;
    for (int i = 0; i < 20000; ++i)
        manyMarks << "V1";

    StepData a (manyMarks + "5", 0, nullptr, false);
    EXPECT_EQ (a.noteValue, 5);
    EXPECT_DOUBLE_EQ (a.velocity, 14.0 / 127.0);

    // Entries with the same letter replace each other, so only the last remains: i = 4999 gives
    // n(4999 % 100 + 1, 4999) = n(100,4999).
    juce::String manyEffects ("0{");
    for (int i = 0; i < 5000; ++i)
        manyEffects << "n(" << (i % 100 + 1) << "," << i << ")";
    manyEffects << "}";

    StepData b (manyEffects, 0, nullptr, false);
    EXPECT_EQ (b.extraData.size(), 1);
    EXPECT_EQ (b.getString(), "0{n(100,4999)}");

    // Oversized numbers give a finite velocity and a strum clamped to the int minimum, and that
    // step's text reads back to the same text.
    StepData c ("0V(99999999999999)S(-99999999999999)", 0, nullptr, false);
    EXPECT_TRUE (std::isfinite (c.velocity));
    EXPECT_GT (c.velocity, 1.0e7);
    EXPECT_EQ (c.strum, -2147483647 - 1);
    StepData d (c.getString(), 0, nullptr, false);
    EXPECT_EQ (d.getString(), c.getString());
}
