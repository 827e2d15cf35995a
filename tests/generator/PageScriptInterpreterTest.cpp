// Page scripts run on a small fixture page, with the expected patterns and record fields
// worked out from the language's rules.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PageScriptActions.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderSettings.h"
#include "generator/PageScriptPages.h"
#include "generator/GeneratorFixture.h"
#include "support/DecimalCommaLocale.h"

using pagescripttest::PatternSpec;

namespace
{
// The fixture page. Its active patterns are the targets 1 to 6 (slot 1 is inactive, slot
// 6 untouched); the page's octave shift is -1.
const std::vector<PatternSpec> fixturePatterns {
    { 0, "0|-|1|-", true, 24 },
    { 1, "5|5|5|5", false, 24 },
    { 2, "0|-|-|-|#|0|-", true, 12 },
    { 3, "-|-|0|-", true, 24 },
    { 4, "-|-|-|-", true, 24 },
    { 5, "2|-|4|-|6|-|-|-", true, 24 },
    { 7, "-|-|-|0|-|0", true, 24 },
};

// Expected descriptions of the six active patterns in target order, each written as its steps,
// then "@" and its rate. The inactive slot 1 is skipped, so target 2 is slot 2's pattern, and
// target 6 is slot 7's pattern.
const juce::StringArray fixtureTargets {
    "0|-|1|- @24", "0|-|-|-|#|0|- @12", "-|-|0|- @24", "-|-|-|- @24", "2|-|4|-|6|-|-|- @24", "-|-|-|0|-|0 @24",
};

// Joins `times` copies with "|", so repeated ("0|-|1|-", 2) gives "0|-|1|-|0|-|1|-", which is the
// step list of a four-step pattern grown to eight steps; zero copies give an empty string.
juce::String repeated (const juce::String& text, int times)
{
    juce::StringArray copies;
    for (int i = 0; i < times; ++i)
        copies.add (text);
    return copies.joinIntoString ("|");
}

// One chord change to put on the preset; the test turns each into a ChordChangeInfo whose
// noteMovements list holds only firstMovement.
struct ChordChange
{
    int position;
    int firstMovement;   // the first entry of the list after the chord's notes
};

// Chord changes at 0, 192, 384 and 1152 of a 1536-tick render (96 per quarter).
const std::vector<ChordChange> fourChanges { { 0, 0 }, { 192, 2 }, { 384, -3 }, { 1152, 5 } };

// One script case: what the run starts from, then the values the record and decoded page must
// show. The defaults are those of a run that changes nothing: pitch 0, "fixed 100", "chords", gain
// 1, arp type 0 and a fixed page.
struct Row
{
    std::string id;
    juce::String script;                    // follows the fixture page's data string
    // When false, the script runs without the fixture page's data string in front, and the decoded
    // octave shift is expected to be 0 instead of -1.
    bool withPage = true;
    juce::String presetName { "Keys" };
    // Goes into the record; the SelectJustOne rows show it changes the random draw (Keys0 against
    // Keys2).
    int pageIndex = 0;
    // In ticks at 96 per quarter, so 1536 is sixteen quarters, or 64 steps at rate 24.
    int generationLength = 1536;
    // Written to RenderSettings::hashCodeForChordsAndScale before the run; 0 is the unset case.
    int hash = 0;
    std::vector<ChordChange> changes;
    // If none of the three action lookups finds one of these names, the row is skipped with the
    // missing names as the reason.
    std::vector<const char*> actions;       // the actions the row needs

    // Expected
    std::vector<std::pair<int, juce::String>> changedTargets;   // target number -> description
    // The expected pattern list starts empty instead of from fixtureTargets.
    bool noActivePatterns = false;
    // Expected record.isFixed; rows that read the chord changes, the render length or the hash
    // expect false.
    bool fixed = true;
    int pitch = 0;
    juce::String velocity { "fixed 100" };
    juce::String input { "chords" };
    // Expected preset.gainModificator after the run, compared as a float.
    float gain = 1.0f;
    int arpType = 0;
};

// Builds every golden row; ids become test names, so each must be unique and a valid identifier.
std::vector<Row> goldenRows()
{
    std::vector<Row> rows;
    // Appends a default Row and hands back a reference for setting more fields; the reference is
    // only good until the next push_back, so each block finishes with its row before calling add
    // again.
    auto add = [&rows] (const char* id, const juce::String& script) -> Row&
    {
        rows.push_back ({});
        rows.back().id = id;
        rows.back().script = script;
        return rows.back();
    };

    // The text and the result
    { auto& r = add ("EmptyTextGivesANewPage", ""); r.withPage = false; r.noActivePatterns = true; }
    // Same empty text as above, but with the page in front: the data string alone decodes to the
    // fixture patterns unchanged.
    add ("DataStringAloneGivesThePageAgain", "");

    // Targets
    { auto& r = add ("PitchThenTarget", "Pitch: 1 THEN Action target: 1\nIfNoteLength16: Input: sixteenth");
      // Target 1 is slot 0 at rate 24, a sixteenth at 96 per quarter, so IfNoteLength16 passes.
      r.pitch = 1; r.input = "sixteenth"; }
    { auto& r = add ("SecondTargetPlaysThirtySeconds", "Action target: 2\nIfNoteLength32: Input: thirtysecond");
      // Target 2 is slot 2 at rate 12, so IfNoteLength32 passes.
      r.input = "thirtysecond"; }
    { auto& r = add ("TargetsCountActivePatternsOnly", "Action target: 6\nIfMaximumNoteRunLength_=2: Input: sixth");
      // With slot 1 inactive, target 6 is slot 7 ("-|-|-|0|-|0"), whose run condition passes.
      r.input = "sixth"; }
    // Targets 7 and 0 name no pattern, so neither IfMonotonic passes and the input stays "chords".
    add ("TargetBeyondTheActivePatternsIsNone",
         "Action target: 7\nIfMonotonic: Input: seven\nAction target: 0\nIfMonotonic: Input: zero");

    // Conditions and statements
    { auto& r = add ("ConditionsTestTheEarlierTarget", "Action target: 4\nIfEmpty: Pitch: 2 THEN Action target: 1\nIfEmpty: Pitch: 5");
      r.pitch = 2; }
    // Target 1 is not empty, so the failed condition drops "Action target: 4" too; the next line
    // still tests target 1 and fails.
    add ("FailedConditionDropsTheWholeLine", "Action target: 1\nIfEmpty: Pitch: 3 THEN Action target: 4\nIfEmpty: Input: wrong");
    { auto& r = add ("ConditionAfterThenIsNoCondition",
                     "Action target: 4 THEN IfEmpty: Pitch: 9 THEN setTmpVarA: reached\nIfTmpVarAEquals_reached: Input: reached");
      // After THEN, "IfEmpty:" is no condition, and its "Pitch: 9" is not taken either (pitch
      // stays 0), yet setTmpVarA still runs.
      r.input = "reached"; }
    { auto& r = add ("TmpVarsAndLowerCasePlaceholders",
                     "setTmpVarA: 4\nsetTmpVarB: tmpVarA2 THEN setTmpVarC: TmpVarA\nIfTmpVarBEquals_42: IfTmpVarCNotEquals_4: Input: ok");
      // "tmpVarA2" becomes "42", while the capitalised "TmpVarA" is not replaced, so C never
      // equals "4".
      r.input = "ok"; }
    { auto& r = add ("HashCodeUnsetFailsAndUnfixes", "IfHashCodeForChordsAndScaleIsSet: Pitch: 1"); r.fixed = false; }
    { auto& r = add ("HashCodeSetPassesAndUnfixes", "IfHashCodeForChordsAndScaleIsSet: Pitch: 1");
      // With hash 77 the condition passes and sets pitch 1; reading the hash unfixes the page
      // either way.
      r.hash = 77; r.pitch = 1; r.fixed = false; }
    { auto& r = add ("ArpTypeFromKnownNamesOnly", "setArpType: ARP_OCTAVE_CYCLE\nsetArpType: ARP_SOMETHING_ELSE");
      // ARP_OCTAVE_CYCLE sets arp type 1; the unknown name that follows leaves it there.
      r.arpType = 1; }

    // Line settings: the values of "Input:" and "Velocity:" end before a "THEN"
    { auto& r = add ("VelocityFixed50", "Velocity: fixed 50"); r.velocity = "fixed 50"; r.gain = 2.0f; }
    { auto& r = add ("VelocityWithoutFixed", "Velocity: 50"); r.velocity = "50"; }
    { auto& r = add ("InputAndVelocityEndBeforeThen",
                     "Velocity: fixed 85 THEN Action target: 3\nIfMonotonic: Input: bass THEN Action target: 1\nIfMonotonic: Pitch: 4");
      // The velocity "fixed 85" lies in the band that the gain table below maps to 1.15.
      r.velocity = "fixed 85"; r.gain = 1.15f; r.input = "bass"; }

    // The preview gain that a fixed velocity asks for
    struct Gain { const char* velocity; float gain; };
    // Pairs taken from both sides of each band: 99 and up give 1.0, 80 to 98 give 1.15, 65 to 79
    // give 1.45, 40 to 64 give 2.0, and 39 or a non-number give 3.0. "fixed100" without a space
    // gives 1.0.
    for (const auto& g : { Gain { "fixed 127", 1.0f }, Gain { "fixed 99", 1.0f }, Gain { "fixed 98", 1.15f },
                           Gain { "fixed 80", 1.15f }, Gain { "fixed 79", 1.45f }, Gain { "fixed 65", 1.45f },
                           Gain { "fixed 64", 2.0f }, Gain { "fixed 40", 2.0f }, Gain { "fixed 39", 3.0f },
                           Gain { "fixed soft", 3.0f }, Gain { "fixed100", 1.0f } })
    {
        // Added with an empty id, which is filled in from the velocity text on the next line.
        auto& r = add ("", juce::String ("Velocity: ") + g.velocity);
        // Keeps only the letters of "fixed" and "soft" plus digits, so "fixed 79" becomes
        // "VelocityGain_fixed79" and "fixed soft" becomes "VelocityGain_fixedsoft"; spaces would
        // not be valid in a test name.
        r.id = "VelocityGain_" + juce::String (g.velocity).retainCharacters ("fixedsot0123456789").toStdString();
        r.velocity = g.velocity;
        r.gain = g.gain;
    }

    // Conditions on the target's pattern: the line sets the pitch when they pass.
    struct Check { const char* id; int target; const char* condition; bool passes; };
    // Each check selects a target and puts " Pitch: 1" after the condition. For example, target 3
    // "-|-|0|-" has a run of 2, or 4 once its two leading empty steps wrap round. Target 5
    // averages (2+4+6)/3 = 4, so ">3.5" passes and ">4" does not. The empty target 4 counts as
    // average 0.
    const Check checks[] = {
        { "RunAtLeast4", 2, "IfMaximumNoteRunLength_>=4:", true },
        { "RunAbove4", 2, "IfMaximumNoteRunLength_>4:", false },
        { "RunWithoutOperator", 2, "IfMaximumNoteRunLength_4:", false },
        { "RunEquals4", 2, "IfMaximumNoteRunLength_=4:", true },
        { "RunBelow5", 2, "IfMaximumNoteRunLength_<5:", true },
        { "RunBelow4", 2, "IfMaximumNoteRunLength_<4:", false },
        { "RunEmptyStepsAtTheEnd", 3, "IfMaximumNoteRunLength_=2:", true },
        { "RunWrappedIntoTheStart", 3, "IfMaximumNoteRunLength_=4_considerStartingEmptySteps:", true },
        { "RunWrappedNotTheSame", 3, "IfMaximumNoteRunLength_=2_considerStartingEmptySteps:", false },
        { "RunNoteOnTheLastStep", 6, "IfMaximumNoteRunLength_=2:", true },
        { "RunNoteOnTheLastStepWrapped", 6, "IfMaximumNoteRunLength_>=4_considerStartingEmptySteps:", true },
        { "RunOfAnEmptyPattern", 4, "IfMaximumNoteRunLength_=0:", true },
        { "RunWithoutTarget", 9, "IfMaximumNoteRunLength_<1000:", false },
        { "AverageAbove", 5, "IfNoteAverageBiggerThan_3.5:", true },
        { "AverageNotAbove", 5, "IfNoteAverageBiggerThan_4:", false },
        { "AverageOfNoNotes", 4, "IfNoteAverageBiggerThan_-1:", true },
        { "AverageOfNoNotesIsZero", 4, "IfNoteAverageBiggerThan_0:", false },
        { "AverageWithoutColon", 5, "IfNoteAverageBiggerThan_1 Pitch 1", false },
        { "EmptyPattern", 4, "IfEmpty:", true },
        { "NotEmpty", 3, "IfEmpty:", false },
        { "EmptyWithoutTarget", 9, "IfEmpty:", false },
        { "MonotonicWithoutNotes", 4, "IfMonotonic:", true },
        { "MonotonicNotesAllZero", 2, "IfMonotonic:", true },
        { "NotMonotonic", 1, "IfMonotonic:", false },
        { "Sixteenths", 1, "IfNoteLength16:", true },
        { "BothConditionsPass", 3, "IfNoteLength16: IfMonotonic:", true },
        { "SecondConditionFails", 1, "IfNoteLength16: IfMonotonic:", false },
        { "FirstConditionFails", 2, "IfNoteLength16: IfMonotonic:", false },
        { "NotThirtySeconds", 1, "IfNoteLength32:", false },
        { "TmpVarNotEqualsWhileEmpty", 1, "IfTmpVarANotEquals_:", false },
        { "TmpVarEqualsEmpty", 1, "IfTmpVarAEquals_:", true },
        { "TmpVarNoSuchSection", 1, "IfMultiStringSlotContainsSection_:", false },
        { "MultiStringEmpty", 1, "IfMultiStringSlotContainsData_x:", false },
        // No condition word: the line starts with "ifEmpty", so it is no "Pitch:" line either.
        { "ConditionWordsAreCaseSensitive", 4, "ifEmpty:", false },
    };

    for (const auto& c : checks)
    {
        auto& r = add (c.id, "Action target: " + juce::String (c.target) + "\n" + c.condition + " Pitch: 1");
        // A pitch of 1 shows that the condition passed; otherwise the default pitch 0 stays.
        r.pitch = c.passes ? 1 : 0;
    }

    // Tmp var conditions after the variables were set
    struct TmpCheck { const char* id; const char* set; const char* condition; bool passes; };
    // Each case runs its set line first, then tests the condition on the next line.
    const TmpCheck tmpChecks[] = {
        { "TmpVarNotEqualsOnceSet", "setTmpVarA: x", "IfTmpVarANotEquals_:", true },
        { "TmpVarEqualsWithBlanks", "setTmpVarB: two words", "IfTmpVarBEquals_two words:", true },
        { "TmpVarEqualsOtherText", "setTmpVarB: two", "IfTmpVarBEquals_three:", false },
        { "TmpVarNotEqualsSameText", "setTmpVarD: 5", "IfTmpVarDNotEquals_5:", false },
        { "TmpVarSetOnlyWithoutAction", "Action setTmpVarA: x", "IfTmpVarAEquals_x:", false },
        { "TmpVarUnknownNameSetsNothing", "setTmpVarE: x THEN setTmpVarAB: y", "IfTmpVarAEquals_:", true },
    };

    for (const auto& c : tmpChecks)
    {
        // The set statement and the condition go on separate lines, so the condition sees the
        // value already set.
        auto& r = add (c.id, juce::String (c.set) + "\n" + c.condition + " Pitch: 1");
        r.pitch = c.passes ? 1 : 0;
    }

    // SelectJustOne. Seed text "Keys0": hash 72392860, page seed 64511, first draw
    // -949267482 -> 949267482 % 3 = 0; "Keys2": seed 34081, draw 227725376 % 3 = 2;
    // "Pads0": seed 53322, draw -959255629 -> 959255629 % 3 = 1.
    const juce::String block ("SelectJustOne\nPitch: 1\nPitch: 2\n\nPitch: 3\nEndOfSelectJustOne");
    { auto& r = add ("SelectJustOneKeysPage0", block); r.pitch = 1; }
    { auto& r = add ("SelectJustOneKeysPage2", block); r.pageIndex = 2; r.pitch = 3; }
    { auto& r = add ("SelectJustOnePadsPage0", block); r.presetName = "Pads"; r.pitch = 2; }
    { auto& r = add ("EmptyBlockRunsNothing", "SelectJustOne\n   \nEndOfSelectJustOne\nEndOfSelectJustOne Pitch: 5\nPitch: 2");
      // The block holding only blanks runs nothing. The later "EndOfSelectJustOne" lines do
      // nothing here either, not even the "Pitch: 5", so the last line's pitch 2 is what stays.
      r.pitch = 2; }

    // Event positions
    { auto& r = add ("EventPositionPlaceholders",
                     "Action target: 1\nsetEventPosition: 960, 480\n"
                     "setTmpVarA: eventPosition eventPositionRangeStart eventPositionInCurrentSteps "
                     "eventPositionRangeStartInCurrentSteps eventPositionRelative eventPositionRangeStartRelative\n"
                     "IfTmpVarAEquals_960 480 40 20 0.625 0.3125: Input: ok");
      // At rate 24, 960 ticks are 40 steps and 480 are 20; relative to 1536 ticks they are 0.625
      // and 0.3125.
      r.input = "ok"; r.fixed = false; }
    { auto& r = add ("EventPositionWithoutTarget",
                     "setEventPosition: 960, 480\nsetTmpVarA: eventPosition eventPositionRangeStart eventPositionInCurrentSteps eventPositionRelative\n"
                     "IfTmpVarAEquals_960 480 0 0: Input: ok");
      // Without a target, the step-based placeholders give 0.
      r.input = "ok"; r.fixed = false; }
    { auto& r = add ("EventPositionRelativeOfNoLengthIsZero",
                     "Action target: 1\nsetEventPosition: 960\nsetTmpVarA: eventPositionRelative eventPositionInCurrentSteps eventPositionRangeStart\n"
                     "IfTmpVarAEquals_0 40 0: Input: ok");
      // With a render length of 0 the relative position is 0; the range start is 0 when
      // setEventPosition has one value.
      r.generationLength = 0; r.input = "ok"; r.fixed = false; }
    // 0.25 and 0.75 of 1536 ticks as an area of target 5's eight steps: steps 2 to 5.
    { auto& r = add ("RelativeEventPositionsAsAnArea",
                     "Action target: 5\nsetEventPosition: 1152, 384\n"
                     "Action clearArea: eventPositionRangeStartRelative, eventPositionRelative, 0");
      // Clearing that area removes the 4 and the 6, so only the 2 on step 0 stays.
      r.actions = { "clearArea" }; r.fixed = false; r.changedTargets = { { 5, "2|-|-|-|-|-|-|- @24" } }; }
    { auto& r = add ("EventPositionRelativeIsAtMostOne",
                     "Action target: 1\nsetEventPosition: 960\nsetTmpVarA: eventPositionRelative\nIfTmpVarAEquals_1: Input: ok");
      // 960 ticks of a 480-tick render would be 2, which is held at 1.
      r.generationLength = 480; r.input = "ok"; r.fixed = false; }

    // Chord-change events (no target: only the event positions are at work)
    const juce::String collect (": setTmpVarA: tmpVarA eventPosition,eventPositionRangeStart\nIfTmpVarAEquals_");
    // Builds a chord-change row. Each event the condition lets through appends
    // "position,rangeStart" to TmpVarA, and the row passes only if the collected text matches the
    // expected one.
    auto events = [&] (const char* id, const char* arguments, const char* expected) -> Row&
    {
        auto& r = add (id, "IfEventChordChange_(" + juce::String (arguments) + ")" + collect + expected + ": Input: ok");
        r.changes = fourChanges;
        r.input = "ok";
        r.fixed = false;
        return r;
    };
    // Arguments "0, 1, 0" give the changes at 192, 384 and 1152, each paired with the change
    // before it; the change at 0 makes no event.
    events ("ChordChangesFromPosition11On", "0, 1, 0", "192,0 384,192 1152,384");
    // An end of 1.1 reaches past 1536, so the render end comes in as a fourth event after 1152.
    events ("ChordChangesWithTheEndOfTheRender", "0, 1.1, 0", "192,0 384,192 1152,384 1536,1152");
    events ("ChordChangesThreeQuartersApart", "0, 1, 3", "1152,384");
    // The last three arguments test the first movement: 192 moves 2, 384 moves -3 and 1152 moves
    // 5, so only 192 falls in 1 to 3.
    events ("ChordChangesWhoseValuePasses", "0, 1, 0, 0, 1, 3", "192,0");
    // A bound pair of 3, 1 selects the same as 1, 3.
    events ("ChordChangesLowAndHighInAnyOrder", "0, 1, 0, 0, 3, 1", "192,0");
    // Index 1 lies past each one-entry list, and all three events stay.
    events ("ChordChangesIndexBeyondTheList", "0, 1, 0, 1, 50, 60", "192,0 384,192 1152,384");
    // 0.2 to 0.6 of 1536 is 307.2 to 921.6; only 384 falls inside, and its expected pair is
    // "384,0".
    events ("ChordChangesInTheRange", "0.2, 0.6, 0", "384,0");
    // With no chord changes, the only event is the render end at 1536, paired with 0.
    events ("ChordChangesWithoutAnyChordEndEventPasses", "0, 1.1, 0", "1536,0").changes.clear();
    // Keys0 draws 0.7790, 0.4636 and 0.5631 (as unsigned / 2^32): only the second stays.
    { auto& r = events ("ChordChangesHalfProbability", "0, 1, 0", "384,192");
      // The filter line goes in front of the events row's script.
      r.script = "EventFilterProbability: 0.5\n" + r.script; }
    // Keys0 first draw 949267482 % 3 = 0: the first of three events goes.
    { auto& r = events ("ChordChangesAtMostTwo", "0, 1, 0", "384,192 1152,384");
      // As above, the filter line goes before the chord-change line.
      r.script = "EventFilterMaxNumberOfEvents: 2\n" + r.script; }

    { auto& r = add ("ChordChangeLineWithoutEventsIsDropped",
                     "IfEventChordChange_(0, 1, 0): setTmpVarA: ran\nIfTmpVarAEquals_ran: Input: wrong");
      // The condition lets no event through here, so the line runs nothing and TmpVarA stays
      // empty.
      r.changes = { { 0, 0 }, { 10, 0 } }; r.fixed = false; }
    { auto& r = add ("EventFilterMaximumZeroThenReset",
                     "EventFilterMaxNumberOfEvents: 0\nIfEventChordChange_(0, 1, 0): setTmpVarA: tmpVarA eventPosition\n"
                     "EventFilterReset\nIfEventChordChange_(0, 1, 0): setTmpVarB: tmpVarB eventPosition\n"
                     "IfTmpVarAEquals_: IfTmpVarBEquals_192 384 1152: Input: ok");
      // A maximum of 0 lets no event through, so TmpVarA stays empty; after EventFilterReset,
      // TmpVarB collects all three events.
      r.changes = fourChanges; r.input = "ok"; r.fixed = false; }
    { auto& r = add ("EventFilterProbabilityNotANumber",
                     "EventFilterProbability: x\nIfEventChordChange_(0, 1, 0): setTmpVarA: ran\nIfTmpVarAEquals_: Input: ok");
      // With "x" as the probability, no event runs, so TmpVarA stays empty.
      r.changes = fourChanges; r.input = "ok"; r.fixed = false; }
    { auto& r = add ("ChordChangeWithoutClosingIsDropped",
                     "IfEventChordChange_(0, 1, 0) setTmpVarA: ran\nIfEventChordChange_(0, 1): setTmpVarA: ran\nIfTmpVarAEquals_: Input: ok");
      // A line missing the colon, or one with only two arguments, runs nothing.
      r.changes = fourChanges; r.input = "ok"; r.fixed = false; }

    // Reading the render length unfixes the page, whether the action exists or not.
    { auto& r = add ("CurrentRunNumberOfStepsUnfixes", "Action target: 1 THEN Action noOperation: currentRunNumberOfSteps");
      // noOperation is not in this row's actions; reading the placeholder alone is enough to
      // unfix.
      r.fixed = false; }
    { auto& r = add ("NothingFromTheChordsStaysFixed", "Action target: 1\nPitch: 2\nsetTmpVarA: x"); r.pitch = 2; }

    //==========================================================================
    // Rows with actions
    { auto& r = add ("MultiplyLength", "Action target: 1 THEN Action multiplyLength: 2");
      // Doubling the length of "0|-|1|-" repeats its four steps.
      r.actions = { "multiplyLength" }; r.changedTargets = { { 1, "0|-|1|-|0|-|1|- @24" } }; }
    { auto& r = add ("ThenChain", "Action target: 1 THEN Action multiplyLength: 2 THEN Action shiftSteps: 1");
      // shiftSteps 1 then moves the last step of the doubled pattern to the front.
      r.actions = { "multiplyLength", "shiftSteps" }; r.changedTargets = { { 1, "-|0|-|1|-|0|-|1 @24" } }; }
    { auto& r = add ("ActionNeedsItsColon", "Action target: 5 THEN Action tripletize\nAction target: 6 THEN Action tripletize:");
      // Without its colon, the action on target 5 does nothing; with it, target 6 goes from rate
      // 24 to rate 32 and keeps its six steps.
      r.actions = { "tripletize" }; r.changedTargets = { { 6, "-|-|-|0|-|0 @32" } }; }
    { auto& r = add ("TwoConditionsPass", "Action target: 3\nIfNoteLength16: IfMonotonic: Action tripletize:");
      // Both conditions pass on "-|-|0|-", whose four steps become three at rate 32.
      r.actions = { "tripletize" }; r.changedTargets = { { 3, "-|-|0 @32" } }; }
    { auto& r = add ("ConditionWordAfterThenNamesNoAction", "Action target: 3 THEN IfMonotonic: Action tripletize:");
      // With no changed targets expected, the condition word after THEN stops the action.
      r.actions = { "tripletize" }; }
    { auto& r = add ("TripletizeFoldsFourIntoThree", "Action target: 5 THEN Action tripletize:");
      r.actions = { "tripletize" }; r.changedTargets = { { 5, "2|-|4|6|-|- @32" } }; }
    { auto& r = add ("NoTargetNoAction", "Action tripletize:\nAction target: 9 THEN Action tripletize:");
      // Neither line reaches a pattern: the first has no target yet, and target 9 does not exist.
      r.actions = { "tripletize" }; }
    { auto& r = add ("PitchAndOctave", "Pitch: 1 THEN Action target: 1 THEN Action setOctave: 2");
      // setOctave shows in the description as " o2" after the rate.
      r.actions = { "setOctave" }; r.pitch = 1; r.changedTargets = { { 1, "0|-|1|- @24 o2" } }; }
    { auto& r = add ("PatternAsLongAsTheRender", "Action target: 1 THEN Action setPatternLength: currentRunNumberOfSteps");
      r.actions = { "setPatternLength" }; r.fixed = false;
      // 1536 ticks at rate 24 give 64 steps, so the four-step pattern is repeated 16 times.
      r.changedTargets = { { 1, repeated ("0|-|1|-", 16) + " @24" } }; }
    { auto& r = add ("CurrentRunNumberOfStepsAtMost512", "Action target: 1 THEN Action setPatternLength: currentRunNumberOfSteps");
      r.actions = { "setPatternLength" }; r.generationLength = 100000; r.fixed = false;
      // 100000 ticks would be over 4000 steps; the length is held at 512, which is 128 copies.
      r.changedTargets = { { 1, repeated ("0|-|1|-", 128) + " @24" } }; }
    { auto& r = add ("PatternLengthAbove512DoesNothing", "Action target: 1 THEN Action setPatternLength: 513");
      // 513 lies past the 512-step limit, so the pattern stays as it is.
      r.actions = { "setPatternLength" }; }
    { auto& r = add ("ChordChangeCoversTheRender", "Action target: 1\nIfEventChordChange_(0, 1, 0): Action noOperation:");
      r.actions = { "multiplyLengthUntilMinimumLength", "setPatternLength" };
      r.generationLength = 384; r.changes = { { 0, 0 }, { 192, 0 } }; r.fixed = false;
      // A 384-tick render is 16 steps, so the pattern ends up as four copies.
      r.changedTargets = { { 1, repeated ("0|-|1|-", 4) + " @24" } }; }
    { auto& r = add ("EventPositionIntoAnAction", "Action target: 1\nsetEventPosition: 48\nAction shiftSteps: eventPositionInCurrentSteps");
      // 48 ticks is 2 steps, and shifting "0|-|1|-" by 2 gives "1|-|0|-".
      r.actions = { "shiftSteps" }; r.fixed = false; r.changedTargets = { { 1, "1|-|0|- @24" } }; }
    { auto& r = add ("SlotsAreClamped", "Action target: 1 THEN Action copyPatternToSlot: 9\nAction target: 5 THEN Action pastePatternFromSlot: 5");
      // Slots 9 and 5 both land on the same clamped slot, so target 5 gets target 1's pattern.
      r.actions = { "copyPatternToSlot", "pastePatternFromSlot" }; r.changedTargets = { { 5, "0|-|1|- @24" } }; }
    { auto& r = add ("UnusedSlotHoldsItsStart", "Action target: 5 THEN Action pastePatternFromSlot: 3");
      // An unused slot pastes "0|-|-|-".
      r.actions = { "pastePatternFromSlot" }; r.changedTargets = { { 5, "0|-|-|- @24" } }; }
    { auto& r = add ("MultiStringSections",
                     "Action target: 1 THEN Action replaceMultiStringSlotWithString: !!intro 1|1|- !!verse 2|-|2|-\n"
                     "IfMultiStringSlotContainsSection_verse: Action replaceWithPatternFromMultiStringSection: verse\n"
                     "IfMultiStringSlotContainsSection_chorus: Pitch: 1\n"
                     "IfMultiStringSlotContainsData_2|-|2: Input: has data\n"
                     "Action target: 2 THEN Action replaceWithPatternFromMultiStringSection: intro");
      r.actions = { "replaceMultiStringSlotWithString", "replaceWithPatternFromMultiStringSection" };
      // Target 1 takes the verse data, and target 2 takes the intro data while keeping its rate
      // 12. With no chorus section the pitch stays 0, and "2|-|2" is found in the data, which sets
      // the input.
      r.input = "has data"; r.changedTargets = { { 1, "2|-|2|- @24" }, { 2, "1|1|- @12" } }; }
    { auto& r = add ("MarkersKeepOnlyMarkedNotes", "Action target: 5 THEN Action noteValueToMarker: 0, 1 THEN Action keepOnlyMarkedNotes: 4");
      r.actions = { "noteValueToMarker", "keepOnlyMarkedNotes" }; r.changedTargets = { { 5, "#|-|4|-|#|-|-|- @24" } }; }
    { auto& r = add ("RandomSourceFromTheChordsUnfixes", "Action target: 1 THEN Action setRndSource: RND_CHORDS");
      // Choosing the chord random source unfixes the page without changing any pattern.
      r.actions = { "setRndSource" }; r.fixed = false; }

    // The rows are returned by value to both the parameterised suite and the locale test.
    return rows;
}

// Lets gtest print a row parameter by its id.
void PrintTo (const Row& row, std::ostream* os)
{
    *os << row.id;
}

// Runs the row's script on the fixture page and checks the result; a reason when the row
// cannot run yet.
std::string expectRunsAsTheRulesSay (PluginModel& plugin, const Row& row)
{
    // Names of the row's actions that none of the structure, note or marker lookups knows.
    juce::StringArray missing;
    for (auto* action : row.actions)
        if (PageScriptActions::findStructureAction (action) == nullptr && PageScriptActions::findNoteAction (action) == nullptr
            && PageScriptActions::findMarkerAction (action) == nullptr)
            missing.add (action);

    // A non-empty reason means the row never runs; the caller turns it into a skip.
    if (! missing.isEmpty())
        return "needs the action(s) " + missing.joinIntoString (", ").toStdString();

    // Each row gets a fresh preset, so nothing carries over from earlier rows.
    PatchModel preset (&plugin.getRenderModel(), plugin.generatorModel.get());
    preset.name = row.presetName;
    preset.generationLength = row.generationLength;
    preset.generationTimeFormat = 96;

    // Each change becomes a ChordChangeInfo with a single note movement.
    for (const auto& change : row.changes)
    {
        ChordChangeInfo info;
        info.position = change.position;
        info.noteMovements.add (change.firstMovement);
        preset.chordChanges.add (info);
    }

    // The -1 is the page's octave shift that the decoded page must keep.
    const auto page = pagescripttest::makePageDataString (plugin, fixturePatterns, -1);
    PatchPageModel record (&preset, row.pageIndex, row.withPage ? page + "\n" + row.script : row.script);

    RenderSettings settings;
    settings.hashCodeForChordsAndScale = row.hash;
    // Runs the whole script through the record, with the row's hash in the settings.
    record.generateTvlStringEtcFromOriginalScript (plugin.getRenderModel(), &settings);

    // After generating, the record holds no live page model, only its data string.
    EXPECT_EQ (record.pageModel, nullptr);
    const auto decoded = pagescripttest::decodePage (plugin, record.getDataString());
    EXPECT_TRUE (decoded.loaded);
    // Without a decoded page there is nothing left to compare, so the row stops here.
    if (! decoded.loaded)
        return {};

    // Target numbers count from 1, so each changed target replaces entry target - 1 of the
    // expected list.
    auto expectedPatterns = row.noActivePatterns ? juce::StringArray() : fixtureTargets;
    for (const auto& [target, description] : row.changedTargets)
        expectedPatterns.set (target - 1, description);

    // Joined with newlines so that a mismatch shows up pattern by pattern.
    EXPECT_EQ (decoded.activePatterns.joinIntoString ("\n").toStdString(), expectedPatterns.joinIntoString ("\n").toStdString());
    EXPECT_EQ (decoded.arpType, row.arpType);
    EXPECT_EQ (decoded.octaveShift, row.withPage ? -1 : 0);
    EXPECT_EQ (record.isFixed, row.fixed);
    EXPECT_EQ (record.pitch, row.pitch);
    EXPECT_EQ (record.velocity.toStdString(), row.velocity.toStdString());
    EXPECT_EQ (record.input.toStdString(), row.input.toStdString());
    EXPECT_FLOAT_EQ (preset.gainModificator, row.gain);
    // An empty reason tells the caller the row ran.
    return {};
}

class PageScriptGolden : public GeneratorFixture,
                         public ::testing::WithParamInterface<Row>
{
};

TEST_P (PageScriptGolden, RunsAsTheRulesSay)
{
    // A returned reason skips the test, naming the missing actions.
    if (const auto reason = expectRunsAsTheRulesSay (*plugin, GetParam()); ! reason.empty())
        GTEST_SKIP() << reason;
}

// A host may set a locale with a decimal comma; every row gives the same result under it,
// relative event positions included.
class PageScriptGoldenTable : public GeneratorFixture
{
};

TEST_F (PageScriptGoldenTable, RunsTheSameUnderADecimalComma)
{
    // The object stays alive for the whole loop, so every row runs under the decimal comma.
    testenv::DecimalCommaLocale comma;
    // Without the locale the test stops here, since the comparison would prove nothing.
    ASSERT_TRUE (testenv::DecimalCommaLocale::isActive()) << "de_DE.UTF-8 is not installed: run scripts/setup tests";

    // The returned reasons are ignored, so rows still missing actions are passed over quietly.
    for (const auto& row : goldenRows())
    {
        // Failures name the row they came from.
        SCOPED_TRACE (row.id);
        expectRunsAsTheRulesSay (*plugin, row);
    }
}

// Test names come from the row ids.
INSTANTIATE_TEST_SUITE_P (Scripts, PageScriptGolden, ::testing::ValuesIn (goldenRows()),
                          [] (const ::testing::TestParamInfo<Row>& info) { return info.param.id; });
}
