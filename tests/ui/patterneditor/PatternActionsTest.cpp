// The "Actions..." menu of the pattern page editor: its items, and what each action does
// to the whole pattern.
#include "ui/patterneditor/PatternPageFixture.h"

#include "ui/patterneditor/PatternActions.h"

#include <map>
#include <set>

using namespace patternpage;
using RecordedItem = RecordingUserInteraction::MenuItem;

namespace
{
struct PatternActionsTest : Fixture
{
    // "Reset" goes back to this opening text, as the first deterministic case expects.
    PatternActionsTest() { editor->openingPatternString = "0|1|2|3"; }

    // Binds the pattern with this text, runs the action and returns the pattern's text.
    juce::String run (const juce::String& action, const juce::String& before)
    {
        // bind returns the bound pattern, so its text can be read back after the action.
        auto& p = bind (before);
        editor->performAction (action);
        return textOf (p);
    }
};

// Twelve steps: a note, a stop n steps later, the rest empty.
juce::String noteWithStopAt (int n)
{
    // For example, n = 3 gives "0|-|-|#|-|…" with 12 tokens. n = 12 puts no stop within the twelve
    // steps, so the note runs to the end.
    juce::StringArray tokens;
    for (int i = 0; i < 12; ++i)
        tokens.add (i == 0 ? "0" : i == n ? "#" : "-");
    return tokens.joinIntoString ("|");
}

// One line per entry: "[header]", "---", "label", and "> submenu" followed by its items indented.
void describe (const std::vector<RecordedItem>& items, juce::StringArray& lines, const juce::String& indent = {})
{
    // Submenus recurse with two more spaces of indent, which gives the nested lines of the golden
    // list below.
    for (const auto& item : items)
    {
        if (item.separator)
            lines.add (indent + "---");
        else if (item.sectionHeader)
            lines.add (indent + "[" + item.text + "]");
        else if (! item.subMenu.empty())
        {
            lines.add (indent + "> " + item.text);
            describe (item.subMenu, lines, indent + "  ");
        }
        else
            lines.add (indent + item.text);
    }
}

// These actions use random numbers, so no fixed result can be stated. They count as covered up
// front and are checked in their own tests.
const char* const randomActions[] = {
    "Randomize velocity: S", "Randomize velocity: M", "Randomize velocity: L", "Randomize velocity: XL",
    "Shuffle note values", "Shuffle octaves", "Shuffle step effects of notes",
};
}

//==============================================================================
// The menu

TEST_F (PatternActionsTest, TheMenuListsTheActionsInSectionsAndSubmenus)
{
    // A pattern is bound first because without one the button shows no menu. The recorded UI is
    // told to dismiss, so opening the menu runs nothing.
    bind ("0|1");
    ui.dismissMenu();
    viewharness::click (editor->actionsButton);
    ASSERT_EQ (ui.menus.size(), 1);

    juce::StringArray lines;
    describe (ui.menus[0].items, lines);

    const juce::StringArray golden {
        "[Resets etc.]",
        "Reset to original pattern", "Clear area", "Remove Step FX", "Reset velocity",
        "---",
        "[Note stops and note length]",
        "Remove all stop symbols", "Remove unneeded stop symbols",
        "> Set minimum note length",
        "  Set minimum note length: 1", "  Set minimum note length: 2", "  Set minimum note length: 3",
        "  Set minimum note length: 4", "  Set minimum note length: 5", "  Set minimum note length: 6",
        "  Set minimum note length: 7", "  Set minimum note length: 8", "  Set minimum note length: 9",
        "  Set minimum note length: 10",
        "> Set maximum note length",
        "  Set maximum note length: 1", "  Set maximum note length: 2", "  Set maximum note length: 3",
        "  Set maximum note length: 4", "  Set maximum note length: 5", "  Set maximum note length: 6",
        "  Set maximum note length: 7", "  Set maximum note length: 8", "  Set maximum note length: 9",
        "  Set maximum note length: 10",
        "---",
        "[Pattern transformation]",
        "Shift steps +1", "Shift steps -1", "Stretch x2", "Shrink x2", "Reverse pattern",
        "---",
        "[Velocity transformation]",
        "Accent beats", "Accent offbeats", "Accent downbeats", "Accent backbeats",
        "Ramp up velocity", "Ramp down velocity",
        "> Randomize velocity",
        "  Randomize velocity: S", "  Randomize velocity: M", "  Randomize velocity: L", "  Randomize velocity: XL",
        "> Scale velocity",
        "  Scale velocity: Set minimum to 10%", "  Scale velocity: Set minimum to 20%", "  Scale velocity: Set minimum to 30%",
        "  Scale velocity: Set minimum to 40%", "  Scale velocity: Set minimum to 50%", "  Scale velocity: Set minimum to 60%",
        "  Scale velocity: Set minimum to 70%", "  Scale velocity: Set minimum to 80%", "  Scale velocity: Set minimum to 90%",
        "---",
        "[Note transformations]",
        "Pitch notes +1", "Pitch notes -1", "Reset notes to 0", "Invert notes and stops",
        "Shuffle note values", "Shuffle octaves", "Shuffle step effects of notes",
    };

    // Comparing the joined text makes a failure show the whole menu side by side.
    EXPECT_EQ (lines.joinIntoString ("\n"), golden.joinIntoString ("\n"));
    EXPECT_EQ (ui.menus[0].target, editor.get());
    // 57 is the number of leaf items in the golden list: 4 + 2 + 10 + 10 + 5 + 6 + 4 + 9 + 7.
    EXPECT_EQ (PatternActions::all().size(), 57u);

    // Labels and action texts differ in two items only.
    std::map<juce::String, juce::String> renamed;
    // The label is what the menu shows, and the text is what performAction takes.
    for (const auto& action : PatternActions::all())
        if (action.label != action.text)
            renamed[action.label] = action.text;

    EXPECT_EQ (renamed, (std::map<juce::String, juce::String> { { "Reset to original pattern", "Reset" }, { "Reset notes to 0", "Reset notes" } }));
}

TEST_F (PatternActionsTest, ChoosingAnItemRunsItsAction)
{
    auto& p = bind ("0|-|-|-");
    // The opening text is set equal to the bound pattern, so "Reset to original pattern" brings
    // back the starting text.
    editor->openingPatternString = "0|-|-|-";
    auto& effects = showStepEffectsEditor();

    // Each row is the text after that item, applied to the result of the rows before it.
    for (const auto& [item, after] : { std::pair<const char*, const char*> { "Shift steps +1", "-|0|-|-" },
                                       { "Pitch notes +1", "-|1|-|-" },
                                       { "Reset to original pattern", "0|-|-|-" } })
    {
        // The step-effects editor is shown again each time, so the check below proves that
        // choosing an item hides it.
        effects.setVisible (true);
        // The item is chosen before the click, so the recorded UI answers the menu the click
        // opens.
        ui.chooseMenuItem (item);
        viewharness::click (editor->actionsButton);
        deliver();
        EXPECT_EQ (textOf (p), after) << item;
        EXPECT_FALSE (effects.isVisible()) << item;
    }

    // Dismissed: nothing happens, and the step-effects editor stays.
    effects.setVisible (true);
    // Dismissing the menu must leave both the pattern and the effects editor as they were.
    ui.dismissMenu();
    viewharness::click (editor->actionsButton);
    deliver();
    EXPECT_EQ (textOf (p), "0|-|-|-");
    EXPECT_TRUE (effects.isVisible());
}

TEST_F (PatternActionsTest, WithoutAPatternActionsShowsNothing)
{
    viewharness::click (editor->actionsButton);
    deliver();
    EXPECT_TRUE (ui.menus.isEmpty());
    // No menu was opened at all, not even one left unanswered.
    EXPECT_EQ (ui.unansweredMenus, 0);
}

TEST_F (PatternActionsTest, AnUnknownTextChangesNothingButStillHidesAndRefreshes)
{
    // None of these is an action text. "Reset to original pattern" is only a label, and case and a
    // trailing space also count.
    for (const auto* text : { "Shift steps +2", "shift steps +1", "Reset to original pattern", "", "Reset velocity " })
    {
        auto& p = bind ("0V(50)|1|#");
        auto& effects = showStepEffectsEditor();
        p.length = 2;   // changed behind the editor's back: only a refresh shows it

        editor->performAction (text);

        // The length is restored so textOf shows all three steps. The slider reading 2 shows the
        // editor refreshed even though nothing changed.
        p.length = 3;
        EXPECT_EQ (textOf (p), "0V(50)|1|#") << text;
        EXPECT_FALSE (effects.isVisible()) << text;
        EXPECT_EQ (editor->lengthSlider.getValue(), 2.0) << text;
    }
}

//==============================================================================
// What the actions do

TEST_F (PatternActionsTest, DeterministicActions)
{
    struct Case
    {
        juce::String action, before, after;
    };

    // Worked examples: "Accent beats" puts steps 0 and 4 at full, 50 at 80 % becomes 40, and 10 at
    // 80 % is held at 10. "Ramp up" over four steps gives 10, 40, 70, 100, skipping the stop.
    std::vector<Case> cases {
        { "Reset", "5|5", "0|1|2|3" },
        { "Clear area", "0{r(10)}|#|1V(50)", "-{r(10)}|-|-" },
        { "Remove Step FX", "0{r(10)}|#{r(30)}|1", "0|#|1" },
        { "Reset velocity", "0V(50)|#|1V(20)", "0|#|1" },
        { "Remove all stop symbols", "#|0|#{r(5)}", "-|0|-{r(5)}" },
        { "Remove unneeded stop symbols", "#|-|#|0|#|#", "#|-|-|0|#|-" },
        { "Shift steps +1", "0|1|2|3", "3|0|1|2" },
        { "Shift steps -1", "0|1|2|3", "1|2|3|0" },
        { "Stretch x2", "0|#|1", "0|-|#|-|1|-" },
        // Each pair keeps its first note, else its stop; the odd fifth step goes.
        { "Shrink x2", "-|0|#|-|1", "0|#" },
        { "Reverse pattern", "0|1B|#|-", "-|#|1B|0" },
        // Quarter-note steps to full velocity, all other notes to 80 %, but not below 10 %.
        { "Accent beats", "0V(20)|0V(10)|0V(50)|-|0V(50)", "0|0V(10)|0V(40)|-|0" },
        { "Accent offbeats", "0V(50)|0V(50)|0V(50)|0V(50)", "0V(40)|0V(40)|0|0V(40)" },
        { "Accent downbeats", "0V(50)|0V(50)|-|0V(50)", "0|0V(40)|-|0V(40)" },
        { "Accent backbeats", "0V(50)|-|0V(50)|-|0V(50)|-|0V(50)|-", "0V(40)|-|0V(40)|-|0|-|0V(40)|-" },
        { "Ramp up velocity", "0|0|#|0", "0V(10)|0V(40)|#|0" },
        { "Ramp down velocity", "0|0|#|0", "0|0V(70)|#|0V(10)" },
        // One step: the ramp's start, not an undefined number.
        { "Ramp up velocity", "0V(50)", "0V(10)" },
        { "Ramp down velocity", "0V(50)", "0" },
        { "Pitch notes +1", "0|#|-1|-", "1|#|0|-" },
        { "Pitch notes -1", "0|5", "-1|4" },
        { "Reset notes", "3B|-|5B(2)", "0B|-|0B(2)" },
        { "Invert notes and stops", "-|0|#", "0|#|0" },
    };

    // Minimum length grows a one-step note to n steps. Maximum length cuts a note that runs the
    // whole pattern down to n. With n = 1 the minimum case is unchanged.
    for (int n = 1; n <= 10; ++n)
    {
        const auto suffix = ": " + juce::String (n);
        cases.push_back ({ "Set minimum note length" + suffix, noteWithStopAt (1), noteWithStopAt (n) });
        cases.push_back ({ "Set maximum note length" + suffix, noteWithStopAt (12), noteWithStopAt (n) });
    }

    // The quietest note goes to the minimum, the loudest to full, the others linearly between.
    for (int percent = 10; percent <= 90; percent += 10)
        cases.push_back ({ "Scale velocity: Set minimum to " + juce::String (percent) + "%", "0V(20)|0V(60)|0",
                           "0V(" + juce::String (percent) + ")|0V(" + juce::String (50 + percent / 2) + ")|0" });

    std::set<juce::String> covered (std::begin (randomActions), std::end (randomActions));

    for (const auto& c : cases)
    {
        EXPECT_EQ (run (c.action, c.before), c.after) << c.action << " on " << c.before;
        covered.insert (c.action);
    }

    // Any action in the list with no case here, and not in randomActions, fails this check.
    for (const auto& action : PatternActions::all())
        EXPECT_EQ (covered.count (action.text), 1u) << action.text << " is not tested";
}

// 300 steps stretched to 600 exceed the longest pattern, so only the first half of the stretched
// steps is kept.
TEST_F (PatternActionsTest, StretchingALongPatternKeepsWhatFitsIntoTheLongestPattern)
{
    juce::StringArray tokens;
    for (int i = 0; i < 300; ++i)
        tokens.add (juce::String (i % 7));

    auto& p = bind (tokens.joinIntoString ("|"));
    editor->performAction ("Stretch x2");

    ASSERT_EQ (p.length, PatternModel::maxLength);
    for (int i = 0; i < p.length; ++i)
        EXPECT_EQ (p.steps[i]->getString(), i % 2 == 0 ? juce::String ((i / 2) % 7) : juce::String ("-")) << i;

    // The slider is expected to show 512, the same value as maxLength.
    EXPECT_EQ (editor->lengthSlider.getValue(), 512.0);
}

TEST_F (PatternActionsTest, ResetGoesBackToThePatternTheOpenerLoaded)
{
    // Not to the pattern before the last action, nor to what an earlier opening left.
    auto& p = bind ("0|1|2|3");
    editor->performAction ("Shift steps +1");
    editor->performAction ("Pitch notes +1");
    // Reset reads the opening text when it runs, not when the pattern was bound.
    editor->openingPatternString = "7|#|7";
    editor->performAction ("Reset");
    EXPECT_EQ (textOf (p), "7|#|7");
    // The slider follows the three-step length that the reset brings back.
    EXPECT_EQ (editor->lengthSlider.getValue(), 3.0);
}

TEST_F (PatternActionsTest, ShufflesKeepWhatTheyMoveAround)
{
    struct Case
    {
        const char* action;
        // moved reads the property the shuffle may reorder, and kept reads one it must leave in
        // place.
        std::function<juce::String (const StepData&)> moved, kept;
    };

    const auto noteValue = [] (const StepData& s) { return juce::String (s.noteValue); };
    const auto octave = [] (const StepData& s) { return juce::String (s.octaveShift); };
    const auto effects = [] (const StepData& s) { return s.getExtraDataString(); };

    const Case cases[] = {
        { "Shuffle note values", noteValue, octave },
        { "Shuffle octaves", octave, noteValue },
        { "Shuffle step effects of notes", effects, noteValue },
    };

    // The pattern mixes notes with and without octave shifts, effects on notes, and stops, one of
    // which carries an effect.
    const juce::String before ("0{r(10)}|1B|#|2B(2){v(20,1)}|-|3{n(30,1)}|4B(-1)|5|#{r(40)}|6B");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        bool orderChanged = false;

        // One shuffle can come out in the original order, so several rounds are run and at least
        // one must change the order.
        for (int round = 0; round < 20; ++round)
        {
            auto& p = bind (before);
            juce::StringArray movedBefore, keptBefore, kinds;

            for (int i = 0; i < p.length; ++i)
            {
                kinds.add (juce::String (p.steps[i]->stepType));
                if (p.steps[i]->isNote)
                {
                    movedBefore.add (c.moved (*p.steps[i]));
                    keptBefore.add (c.kept (*p.steps[i]));
                }
            }

            editor->performAction (c.action);

            juce::StringArray movedAfter, keptAfter, kindsAfter;
            for (int i = 0; i < p.length; ++i)
            {
                kindsAfter.add (juce::String (p.steps[i]->stepType));
                if (p.steps[i]->isNote)
                {
                    movedAfter.add (c.moved (*p.steps[i]));
                    keptAfter.add (c.kept (*p.steps[i]));
                }
            }

            // The kind of each step and the kept property of each note stay in place. The moved
            // values keep the same multiset, which is compared after sorting both lists.
            EXPECT_EQ (kindsAfter, kinds);
            EXPECT_EQ (keptAfter, keptBefore);
            orderChanged = orderChanged || movedAfter != movedBefore;
            movedBefore.sort (false);
            movedAfter.sort (false);
            EXPECT_EQ (movedAfter, movedBefore);
            // The effects of stops stay where they are.
            EXPECT_EQ (p.steps[8]->getString(), "#{r(40)}");
        }

        EXPECT_TRUE (orderChanged);
    }
}

TEST_F (PatternActionsTest, RandomizedVelocitiesEndWithTheLoudestNoteFull)
{
    // After randomizing, the loudest note is scaled to full. In the last check, 50 and 25 become
    // 100 and 50.
    for (const auto* action : { "Randomize velocity: S", "Randomize velocity: M", "Randomize velocity: L", "Randomize velocity: XL" })
    {
        SCOPED_TRACE (action);
        bool changed = false;

        for (int round = 0; round < 10; ++round)
        {
            auto& p = bind ("0V(50)|#|0|0V(25)|-|0V(80)|0");
            p.setActive (1, false);
            editor->performAction (action);

            double loudest = 0.0;
            for (int i = 0; i < p.length; ++i)
                if (p.steps[i]->isNote)
                {
                    // Every note's velocity must end between 0.02 and full.
                    EXPECT_GE (p.steps[i]->velocity, 0.02);
                    EXPECT_LE (p.steps[i]->velocity, 1.0);
                    loudest = juce::jmax (loudest, p.steps[i]->velocity);
                }

            EXPECT_DOUBLE_EQ (loudest, 1.0);
            // The stop at step 1 must come through unchanged.
            EXPECT_EQ (p.steps[1]->getString(), "#");
            changed = changed || textOf (p) != "0V(50)|#|0|0V(25)|-|0V(80)|0";
            p.setActive (0, false);
        }

        EXPECT_TRUE (changed);

        // An inactive pattern is only brought to full scale.
        EXPECT_EQ (run (action, "0V(50)|0V(25)|#"), "0|0V(50)|#");
    }
}
