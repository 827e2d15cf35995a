/*
 * Exercises PatternModel with gtest, building each pattern from a "|"-separated step string with a
 * null page model and checking its fields, the step strings it writes back and the messages it
 * posts. Step and pattern messages are queued and only reach a MessageRecorder or listener after
 * testenv::deliverPostedMessages, so tests call it before comparing what was heard. The
 * anonymous-namespace helpers build numbered token strings and check the default settings shared
 * by construction and by init with settings reset.
 */
#include <gtest/gtest.h>

#include "model/PatternModel.h"
#include "support/MessageRecorder.h"

using testenv::MessageRecorder;

namespace
{
// Writes only steps below the current length, so steps kept beyond it after shortening never show
// up here.
juce::String wholeString (const PatternModel& p)
{
    return p.getPatternStringForArea (0, p.length);
}

// The settings of a new pattern (and of one reset with init), with the given channel.
void expectDefaultSettings (const PatternModel& p, int channel)
{
    EXPECT_EQ (p.weight, 10);
    EXPECT_EQ (p.active, 0);
    EXPECT_EQ (p.startHere, 0);
    EXPECT_EQ (p.inputSource, 0);
    EXPECT_EQ (p.repeat, 0);
    EXPECT_EQ (p.octShift, 0);
    EXPECT_DOUBLE_EQ (p.gate, 1.0);
    EXPECT_EQ (p.mode, 1);
    EXPECT_EQ (p.noteLength, 24);
    EXPECT_EQ (p.channel, channel);
    EXPECT_EQ (p.hasBeenTouched, 0);
}

// Joins count tokens whose values equal their indices, e.g. tokens (3) gives "0|1|2", so a test
// can check a step's noteValue against its index; a count of zero gives an empty string.
juce::String tokens (int count, const juce::String& prefix = {})
{
    juce::StringArray t;
    for (int i = 0; i < count; ++i)
        t.add (prefix + juce::String (i));
    return t.joinIntoString ("|");
}
}

TEST (PatternModel, NewPatternHasItsDefaults)
{
    // The second argument is the page model; with nullptr the pattern stands alone, as the
    // pageModel check below confirms.
    PatternModel p ("0|-|-|-", nullptr);

    EXPECT_EQ (p.length, 4);
    EXPECT_EQ (wholeString (p), "0|-|-|-");
    expectDefaultSettings (p, 1);
    EXPECT_EQ (p.displayStepOffset, 0);
    EXPECT_EQ (p.pageModel, nullptr);
    EXPECT_TRUE (p.chordChangeStep.isNote);
    EXPECT_EQ (p.chordChangeStep.patternModel, &p);

    // Every step in the list, not just those below the length, must know its own position and its
    // owning pattern.
    for (int i = 0; i < p.steps.size(); ++i)
    {
        EXPECT_EQ (p.steps[i]->index, i);
        EXPECT_EQ (p.steps[i]->patternModel, &p);
    }
}

TEST (PatternModel, ReadsPatternStrings)
{
    // One row per input string: the expected length, mode, note length, input source and step
    // string after reading it.
    struct Case
    {
        const char* text;
        int length;
        int mode;
        int noteLength;
        int inputSource;
        const char* steps;
    };

    // Every row starts from "5|#|5|#" with mode 3 and note length 16.
    const Case cases[] = {
        { "0|-|-|-",                       4, 3, 16, 0,  "0|-|-|-" },
        { "0|-|",                          3, 3, 16, 0,  "0|-|0" },
        { " 1|2 ",                         2, 3, 16, 0,  "1|2" },
        { "MODE_FULL_CHORD 0|-|1|-",       4, 2, 16, 0,  "0|-|1|-" },
        { "MODE_FULL_CHORD|0|-|1|-",       5, 2, 16, 0,  "0|0|-|1|-" },
        { "mode_input 0|-",                2, 1, 16, 0,  "0|-" },
        { "Mode_Full_Chord 0",             1, 2, 16, 0,  "0" },
        { "MODE_FULL_CHORD MODE_INPUT 0",  1, 2, 16, 0,  "0" },
        { "SET_AS_CHILD 0|1",              2, 3, 16, -1, "0|1" },
        { "LENGTH_THIRTYSECOND 0|1",       2, 3, 12, 0,  "0|1" },
        { "[[ticksPerStep12]] 0|-",        2, 3, 12, 0,  "0|-" },
        { "[[ticksPerStep24]] 0|-",        2, 3, 24, 0,  "0|-" },
        { "[[TICKSPERSTEP12]] 0|-",        2, 3, 12, 0,  "0|-" },
        { "[[ticksPerStep48]] 0|-",        2, 3, 48, 0,  "0|-" },
        { "[[ticksPerStep384]] 0",         1, 3, 384, 0, "0" },
        { "[[ticksPerStep0]] 0|-",         2, 3, 24, 0,  "0|-" },
        { "[[ticksPerStep-8]] 0|-",        2, 3, 24, 0,  "0|-" },
        { "[[ticksPerStep99999]] 0|-",     2, 3, 24, 0,  "0|-" },
        { "[[somethingElse]] 0|-",         2, 3, 16, 0,  "0|-" },
        { "[[a]] [[ticksPerStep12]] 3|4",  2, 3, 12, 0,  "3|4" },
        { "0|-|[[ticksPerStep12]]",        1, 3, 12, 0,  "5" },
        { "",                              1, 3, 16, 0,  "5" },
        { "   ",                           1, 3, 16, 0,  "5" },
        { "x|B(|{|}|V(|1{r(50)",           6, 3, 16, 0,  "0|0B|0|0|0|0" },
    };

    // The table shows the reading rules: keywords match case-insensitively and are removed, an
    // empty token reads as note 0, a keyword glued to the steps with "|" leaves such an empty
    // token, with two mode keywords mode 2 results, a ticksPerStep value of 0, negative or 99999
    // sets the note length to 24 rather than keeping 16, unknown bracket parts are dropped, and
    // blank text, or a bracket part after the steps, leaves one step with its old value 5.
    for (const auto& c : cases)
    {
        // Mode 3 and note length 16 differ from the defaults, so a row that leaves them alone is
        // told apart from one that resets them.
        PatternModel p ("5|#|5|#", nullptr);
        p.setMode (3);
        p.setNoteLength (16);
        p.setFromPatternString (c.text);

        SCOPED_TRACE (c.text);
        EXPECT_EQ (p.length, c.length);
        EXPECT_EQ (p.mode, c.mode);
        EXPECT_EQ (p.noteLength, c.noteLength);
        EXPECT_EQ (p.inputSource, c.inputSource);
        EXPECT_EQ (wholeString (p), juce::String (c.steps));
    }
}

TEST (PatternModel, StripsKeywordsWithoutApplying)
{
    PatternModel p ("0", nullptr);

    // With false the keywords are cut out but not applied, so inputSource and noteLength keep
    // their defaults; the space before the steps stays in the returned string.
    EXPECT_EQ (p.removeDataPartFromPatternStringAndReturnMainString ("SET_AS_CHILD LENGTH_THIRTYSECOND [[ticksPerStep12]] 0|1", false),
               " 0|1");
    EXPECT_EQ (p.inputSource, 0);
    EXPECT_EQ (p.noteLength, 24);

    // With true a keyword is found even inside a token, case-insensitively, and applied, so the
    // input source becomes -1 while "1" stays as the second step.
    EXPECT_EQ (p.removeDataPartFromPatternStringAndReturnMainString ("0|set_as_child1", true), "0|1");
    EXPECT_EQ (p.inputSource, -1);
}

TEST (PatternModel, AtMost512StepsAreRead)
{
    PatternModel p ("0", nullptr);
    // Of the 600 tokens only the first 512 are read.
    p.setFromPatternString (tokens (600));

    EXPECT_EQ (p.length, 512);
    EXPECT_EQ (p.steps.size(), 512);
    EXPECT_EQ (p.steps[511]->noteValue, 511);
    // An area reaching past the last step is cut at the end, so only two steps are written.
    EXPECT_EQ (p.getPatternStringForArea (510, 100), "510|511");

    // The step list never grows past the longest pattern.
    p.extendStepDataMemoryIfNeeded (5000);
    EXPECT_EQ (p.steps.size(), 512);
}

TEST (PatternModel, SetLengthRepeatsEmptiesAndLimits)
{
    {
        PatternModel p ("0|1|2|-", nullptr);
        // 8 is a multiple of the old length 4, so the four steps are repeated.
        p.setLength (8);
        EXPECT_EQ (wholeString (p), "0|1|2|-|0|1|2|-");
    }
    {
        PatternModel p ("0|1{r(50)}|2|-", nullptr);
        // 6 is not a multiple of 4, so the new steps 4 and 5 are empty; at 12 the six steps repeat
        // with their braced extra data.
        p.setLength (6);
        EXPECT_EQ (wholeString (p), "0|1{r(50)}|2|-|-|-");
        p.setLength (12);   // a multiple of 6
        EXPECT_EQ (wholeString (p), "0|1{r(50)}|2|-|-|-|0|1{r(50)}|2|-|-|-");
    }
    {
        PatternModel p ("7", nullptr);
        p.setLength (4);    // a pattern of length 1 never repeats its step
        EXPECT_EQ (wholeString (p), "7|-|-|-");
    }
    {
        PatternModel p ("0|1|2|3|4{r(5)}|#|6V(20)|7{n(50,1)}", nullptr);
        auto* step7 = p.steps[7];
        // Records what step 7 posts: it is emptied and its extra data cleared by the shortening,
        // and growing to 7 leaves it alone.
        MessageRecorder rec (*step7);

        p.setLength (4);
        EXPECT_EQ (wholeString (p), "0|1|2|3");
        // Cut steps lose their extra data and are marked empty.
        EXPECT_TRUE (p.steps[4]->extraData.isEmpty());
        EXPECT_TRUE (p.steps[7]->isEmpty);
        EXPECT_EQ (p.steps[6]->noteValue, 6);    // other fields are kept

        p.setLength (7);    // not a multiple: the old steps come back empty
        EXPECT_EQ (wholeString (p), "0|1|2|3|-|-|-");
        EXPECT_EQ (p.steps[7], step7);           // step objects are reused

        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (rec.messages, juce::StringArray ({ "setEmptyChange", "extradataChange" }));
    }

    // Each pair is a requested length and the expected result: anything below 1 becomes 1 and
    // anything above 512 becomes 512.
    const std::pair<int, int> limits[] = { { 0, 1 }, { -3, 1 }, { 512, 512 }, { 513, 512 }, { 100000, 512 } };

    for (const auto& l : limits)
    {
        PatternModel p ("0|1", nullptr);
        p.setLength (l.first);
        EXPECT_EQ (p.length, l.second) << l.first;
        // The step list must hold at least length steps, also after clamping.
        EXPECT_GE (p.steps.size(), p.length);
    }
}

TEST (PatternModel, ShorteningStepsEmptiesThemInReverseOrder)
{
    PatternModel p ("0|1|2|3|4|5|6|7", nullptr);
    juce::Array<int> order;

    // Records the index of each step whose setEmptyChange message arrives, giving the order in
    // which shortening empties steps.
    struct Listener : juce::ActionListener
    {
        Listener (juce::Array<int>& o, int i) : out (o), index (i) {}
        void actionListenerCallback (const juce::String& m) override { if (m == "setEmptyChange") out.add (index); }
        juce::Array<int>& out;
        int index;
    };

    juce::OwnedArray<Listener> listeners;
    for (int i = 0; i < 8; ++i)
        p.steps[i]->addActionListener (listeners.add (new Listener (order, i)));

    // Shortening from 8 to 4 empties steps 4 to 7, starting from the last.
    p.setLength (4);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (order, juce::Array<int> ({ 7, 6, 5, 4 }));

    // The listeners live in an array declared after p, so they are destroyed before the steps that
    // hold them and must be removed first.
    for (int i = 0; i < 8; ++i)
        p.steps[i]->removeActionListener (listeners[i]);
}

TEST (PatternModel, DisplayOffsetFollowsTheLength)
{
    PatternModel p (tokens (64), nullptr);
    MessageRecorder rec (p);

    p.setDisplayStepOffset (32);
    EXPECT_EQ (p.displayStepOffset, 32);
    // After shortening to 20 the offset 32 lies past the end, so it moves to 16, the last multiple
    // of 16 below the length; at length 16 that is 0.
    p.setLength (20);
    EXPECT_EQ (p.displayStepOffset, 16);
    p.setLength (16);
    EXPECT_EQ (p.displayStepOffset, 0);

    p.setDisplayStepOffset (20);     // not a multiple of 16
    EXPECT_EQ (p.displayStepOffset, 0);
    // The offset is clamped to 496, the start of the last 16-step page within the 512-step limit,
    // even though the length is only 16.
    p.setDisplayStepOffset (600);
    EXPECT_EQ (p.displayStepOffset, 496);
    p.setDisplayStepOffset (-5);
    EXPECT_EQ (p.displayStepOffset, 0);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Five changes: 32, 16, 0, 496 and 0; setting 20 posts nothing because the offset stays 0.
    EXPECT_EQ (rec.count ("displayStepOffsetChange"), 5);
    EXPECT_EQ (rec.count ("lengthChange"), 2);
}

TEST (PatternModel, WritesAreasAndMarkedSteps)
{
    PatternModel p ("0M(2)|-|5M(2)|3V(50)M(1)", nullptr);

    // A start past the end is clamped to the last step rather than wrapped, and a negative start
    // to step 0.
    EXPECT_EQ (p.getPatternStringForArea (10, 4), "3V(50)M(1)");
    EXPECT_EQ (p.getPatternStringForArea (0, 0), "");
    // A length of zero or below writes nothing.
    EXPECT_EQ (p.getPatternStringForArea (1, -4), "");
    EXPECT_EQ (p.getPatternStringForArea (1, 2), "-|5M(2)");
    // The largest int length is cut at the last step.
    EXPECT_EQ (p.getPatternStringForArea (2, 2147483647), "5M(2)|3V(50)M(1)");
    EXPECT_EQ (p.getPatternStringForArea (-5, 1), "0M(2)");

    // Only steps whose M() marker is in the given set are written; all others come out as "-", so
    // an empty set blanks the whole pattern.
    EXPECT_EQ (p.getPatternStringForMarkedSteps ({}), "-|-|-|-");
    EXPECT_EQ (p.getPatternStringForMarkedSteps ({ 2 }), "0M(2)|-|5M(2)|-");
    EXPECT_EQ (p.getPatternStringForMarkedSteps ({ 1, 0 }), "-|-|-|3V(50)M(1)");
}

TEST (PatternModel, ReadsTokensFromAPosition)
{
    PatternModel p ("0|1|2|3", nullptr);

    // Tokens are written from position 2 onward, and "7" is dropped because it would land past the
    // length.
    p.setToPositionFromPatternString (2, "5|6|7", true);
    EXPECT_EQ (wholeString (p), "0|1|5|6");

    // At -1 the first token falls before step 0 and is dropped; the rest land at steps 0 and 1.
    p.setToPositionFromPatternString (-1, "8|9|#", true);
    EXPECT_EQ (wholeString (p), "9|#|5|6");

    // A start past the length writes nothing.
    p.setToPositionFromPatternString (10, "4", true);
    EXPECT_EQ (wholeString (p), "9|#|5|6");

    // With false the keyword is stripped but not applied, and reading never changes the length.
    p.setToPositionFromPatternString (0, "SET_AS_CHILD 2", false);
    EXPECT_EQ (wholeString (p), "2|#|5|6");
    EXPECT_EQ (p.inputSource, 0);
    EXPECT_EQ (p.length, 4);
}

TEST (PatternModel, OverwritesNotesOrStops)
{
    // The two flags choose whether note tokens and stop tokens of the source overwrite the steps;
    // a "-" token never overwrites, and an empty token counts as note 0.
    const struct { bool notes, stops; const char* result; } cases[] = {
        { true,  false, "5|#|1|0|0" },
        { false, true,  "0|#|#|-|4" },
        { true,  true,  "5|#|#|0|0" },
        { false, false, "0|#|1|-|4" },
    };

    for (const auto& c : cases)
    {
        PatternModel p ("0|#|1|-|4", nullptr);
        p.overwriteStepsWithCertainAspectsOfAnotherPatternString ("MODE_FULL_CHORD 5 | - |#|", c.notes, c.stops);
        EXPECT_EQ (wholeString (p), juce::String (c.result)) << c.notes << c.stops;
        // The mode keyword in the source is ignored, so mode keeps its default 1.
        EXPECT_EQ (p.mode, 1);
    }
}

TEST (PatternModel, StepForIndexWrapsAndRemembersNotes)
{
    PatternModel p ("0|2BV(40)S(3){n(50,1)}|#|-", nullptr);

    // Index 5 wraps to step 1 in a four-step pattern; with the flag false the chord change step
    // keeps its default "0".
    EXPECT_EQ (p.getStepDataForStep (5, false), p.steps[1]);
    EXPECT_EQ (p.chordChangeStep.getString(), "0");

    // With the flag true the returned note step is copied into the chord change step, extra data
    // included.
    EXPECT_EQ (p.getStepDataForStep (5, true), p.steps[1]);
    EXPECT_EQ (p.chordChangeStep.getString(), p.steps[1]->getString());

    // Stops and empty steps are not remembered.
    EXPECT_EQ (p.getStepDataForStep (6, true), p.steps[2]);
    EXPECT_EQ (p.chordChangeStep.getString(), "2BV(40)S(3){n(50,1)}");

    // -1 wraps to the last step.
    EXPECT_EQ (p.getStepDataForStep (-1, false), p.steps[3]);
}

TEST (PatternModel, ChordChangeStepFollowsThePatternsAction)
{
    // Maps each chordChangeValue to what the chord change step must hold: 1000 a stop, 1001 note
    // 0, 1003 an empty step that stops non-chord notes, and 1002, 1004 and 0 the remembered step.
    const struct { int action; const char* written; bool stopNonChordNotes; } cases[] = {
        { 1000, "#", false },
        { 1001, "0", false },
        { 1003, "-", true },
        { 1002, "3V(50)", false },
        { 1004, "3V(50)", false },
        { 0,    "3V(50)", false },
    };

    for (const auto& c : cases)
    {
        PatternModel p ("3V(50){r(20)}", nullptr);
        // Remembers step 0 in the chord change step first.
        p.getStepDataForStep (0, true);
        // Clearing the copied extra data makes the remembered step write as "3V(50)", so it is
        // told apart from the fresh note "0".
        p.chordChangeStep.extraData.clear();
        p.inputTransformer.chordChangeValue = c.action;

        auto* step = p.getStepDataForSpecialChordChanges();
        // The method returns the pattern's own chord change step, not a separate object.
        EXPECT_EQ (step, &p.chordChangeStep);
        EXPECT_EQ (step->getString(), juce::String (c.written)) << c.action;
        EXPECT_EQ (step->stopNonChordNotes, c.stopNonChordNotes) << c.action;
    }
}

TEST (PatternModel, SettersSendTheirMessagesOnChange)
{
    PatternModel p ("0", nullptr);
    MessageRecorder rec (p);

    // Setting weight 10, its default, posts nothing; only real changes are announced.
    p.setWeight (10);
    p.setWeight (3);
    p.setStartHere (1);
    p.setRepeat (-2);
    p.setOctShift (1);
    p.setMode (5);
    p.setNoteLength (48);
    p.setGate (0.5);
    // Channel changes post no message, so neither call appears in the expected list.
    p.setChannel (3);
    p.setChannel (3);
    p.setInputSource (-1);
    p.setActive (1, false);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (rec.messages, juce::StringArray ({ "weightChange", "startHereChange", "repeatChange", "octShiftChange",
                                                   "modeChange", "noteLengthChange", "gateChange", "inputSourceChange",
                                                   "inputSourceChange", "activeChange" }));
    EXPECT_EQ (p.channel, 3);
    // setActive with touch false changes active without marking the pattern touched.
    EXPECT_EQ (p.hasBeenTouched, 0);
}

TEST (PatternModel, TouchMarksOnlyAChangedActiveFlag)
{
    PatternModel p ("0", nullptr);
    p.setActive (1, false);
    // Setting the same value again with touch true changes nothing, so the pattern is not marked
    // touched.
    p.setActive (1, true);
    EXPECT_EQ (p.hasBeenTouched, 0);

    // Only a real change with touch true sets hasBeenTouched.
    p.setActive (0, true);
    EXPECT_EQ (p.hasBeenTouched, 1);
}

TEST (PatternModel, StepLengthOfZeroIsRefused)
{
    PatternModel p ("0", nullptr);

    // Zero and negative tick counts are refused and the note length stays 24; 1 is the smallest
    // value accepted.
    for (int ticks : { 0, -24, -1 })
    {
        p.setNoteLength (ticks);
        EXPECT_EQ (p.noteLength, 24) << ticks;
    }

    p.setNoteLength (1);
    EXPECT_EQ (p.noteLength, 1);
}

TEST (PatternModel, InitResetsStepsAndOptionallySettings)
{
    PatternModel p ("1|2|3|4|5|6|7|8{r(50)}", nullptr);
    p.setWeight (3);
    p.setActive (1, true);
    p.setStartHere (1);
    p.setInputSource (-1);
    p.setRepeat (2);
    p.setOctShift (-1);
    p.setGate (0.3);
    p.setMode (4);
    p.setNoteLength (12);
    p.setChannel (9);
    p.setDisplayStepOffset (0);
    p.chordChangeStep.setAsStop();

    // With the first flag true the settings survive, hasBeenTouched included, while the steps are
    // reset to "0|-|-|-", steps past the new length are emptied and cleared, and the chord change
    // step is a note again.
    p.init (true, true);
    EXPECT_EQ (wholeString (p), "0|-|-|-");
    EXPECT_TRUE (p.steps[7]->isEmpty);
    EXPECT_TRUE (p.steps[7]->extraData.isEmpty());
    EXPECT_TRUE (p.chordChangeStep.isNote);
    EXPECT_EQ (p.weight, 3);
    EXPECT_EQ (p.mode, 4);
    EXPECT_EQ (p.hasBeenTouched, 1);

    // With the first flag false every setting returns to its default except the channel, which
    // needs the second flag.
    p.init (false, false);
    expectDefaultSettings (p, 9);

    p.init (false, true);
    EXPECT_EQ (p.channel, 1);
}

TEST (PatternModel, Queries)
{
    PatternModel p ("0|1|-|#|2|-", nullptr);

    // Counts notes from step fraction times length onward: 0.5 × 6 starts at step 3, where only
    // the "2" is a note, and 0.99 × 6 at step 5; fractions below 0 count from step 0 and fractions
    // past 1 count nothing.
    EXPECT_EQ (p.getAmountOfNotes (0.0), 3);
    EXPECT_EQ (p.getAmountOfNotes (0.5), 1);     // from step 3
    EXPECT_EQ (p.getAmountOfNotes (0.99), 0);    // from step 5
    EXPECT_EQ (p.getAmountOfNotes (-2.0), 3);
    EXPECT_EQ (p.getAmountOfNotes (7.0), 0);
    EXPECT_TRUE (p.containsStopSymbols());

    // A step set to stop non-chord notes is not a stop symbol.
    p.steps[3]->setAsStopNonChordNotes();
    EXPECT_FALSE (p.containsStopSymbols());

    p.setFromPatternString ("0|#");
    p.setLength (1);
    EXPECT_FALSE (p.containsStopSymbols());      // only steps below the length count
}

TEST (PatternModel, NeedsAScale)
{
    // In this table modes 3 and 8 need a scale and modes 1 and 2 do not; an m() extra whose second
    // value is 31, 35, 65 or 86 needs one, while 36, 64 or no second value does not.
    const struct { const char* text; int mode; bool expected; } cases[] = {
        { "0",                1, false },
        { "0",                2, false },
        { "0",                3, true },
        { "0",                8, true },
        { "0{m(50,31)}",      1, true },
        { "0{m(50,35)}",      1, true },
        { "0{m(50,36)}",      1, false },
        { "0{m(50,64)}",      1, false },
        { "0{m(50,65)}",      1, true },
        { "0{m(50,86)}",      1, true },
        { "0{m(50)}",         1, false },
        { "0|-{m(50,62)}",    2, true },
    };

    for (const auto& c : cases)
    {
        PatternModel p (c.text, nullptr);
        p.setMode (c.mode);
        EXPECT_EQ (p.needsAScale(), c.expected) << c.text << " mode " << c.mode;
    }

    PatternModel cut ("0|-{m(50,62)}", nullptr);
    cut.setLength (1);
    // Step 1 holds the m() extra that needs a scale, but it lies beyond length 1 and is ignored.
    EXPECT_FALSE (cut.needsAScale());
}

TEST (PatternModel, StepPointersStayValid)
{
    PatternModel p (tokens (40), nullptr);
    // Keeps the raw pointer to check that step objects survive shrinking and regrowing.
    auto* step30 = p.steps[30];

    p.setFromPatternString ("0|1");
    p.setFromPatternString (tokens (300));
    p.setFromPatternString ("0");

    // The same object is still at index 30 with its index intact, and it is empty because the last
    // read only filled step 0.
    EXPECT_EQ (p.steps[30], step30);
    EXPECT_EQ (step30->index, 30);
    EXPECT_TRUE (step30->isEmpty);
}

TEST (PatternModel, ContentListenersHearOfWholeRewritesAndOfTheEnd)
{
    // Writes the pattern string at each callback, which shows the content just before the change.
    struct Recorder : PatternModel::ContentListener
    {
        juce::StringArray heard;
        void patternContentWillBeReplaced (PatternModel& p) override { heard.add ("replace " + p.getPatternStringForArea (0, p.length)); }
        void patternWillBeDeleted (PatternModel& p) override { heard.add ("delete " + p.getPatternStringForArea (0, p.length)); }
    } recorder;

    auto pattern = std::make_unique<PatternModel> ("0|#", nullptr);
    pattern->addContentListener (&recorder);

    // Changes of single steps and of the length are not whole rewrites.
    pattern->steps[0]->setNoteValue (3);
    // Neither a step's setter nor setLength counts as a whole rewrite.
    pattern->setLength (3);
    EXPECT_TRUE (recorder.heard.isEmpty());

    pattern->setFromPatternString ("1|2");   // told before the steps change
    // init also counts as a whole rewrite; the recorded string is still "1|2".
    pattern->init (false, true);
    // Destroying the pattern calls patternWillBeDeleted with the content left by init; the
    // recorder, declared first, outlives it.
    pattern.reset();

    EXPECT_EQ (recorder.heard.joinIntoString (", "), "replace 3|#|-, replace 1|2, delete 0|-|-|-");
}
