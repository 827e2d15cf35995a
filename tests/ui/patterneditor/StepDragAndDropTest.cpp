/*
 * Tests dragging a step view's main button or effects button onto another step view of the
 * sequencer. The drop helper replays the framework's enter-and-drop sequence with Command held or
 * not, then delivers posted messages, so each test checks both the step models and the refreshed
 * views. A main-button drop moves the whole step, leaving the source as '-', or copies it with
 * Command. An effects-button drop moves or copies only the effects. Drops of the wrong kind, drops
 * onto the same button and drops involving an unbound button change nothing.
 */
#include "ui/patterneditor/StepViewFixture.h"

using namespace stepviews;

namespace
{
class StepDragAndDropTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        makeSequencer();
    }

    MainButton& mainButton (int index) { return view (index).mainButton; }
    ExtraDataButton& effectsButton (int index) { return view (index).extraDataButton; }

    // Drops the source button on the target as the framework does at the end of a drag.
    template <typename Button>
    static void drop (Button& source, Button& target, bool command)
    {
        // Command stays held through enter and drop and is released when mods leaves scope; the
        // drop reads it to choose a copy over a move.
        ScopedModifiers mods (ScopedModifiers::command (command));
        const auto details = dragOf (source, Button::dragDescription);
        // A failed ASSERT_TRUE returns only from this helper; the calling test keeps running and
        // still reports its own checks.
        ASSERT_TRUE (target.isInterestedInDragSource (details));
        target.itemDragEnter (details);
        EXPECT_TRUE (target.isDragOver);
        target.itemDropped (details);
        EXPECT_FALSE (target.isDragOver);
        // The views learn of model changes through posted messages, so these are delivered before
        // any caller reads button texts or sliders.
        deliver();
    }
};

TEST_F (StepDragAndDropTest, EachButtonTakesOnlyItsOwnKindOfDrag)
{
    struct Case { const char* description; bool main, effects; };
    // Only each button kind's exact description is accepted; the same name without underscores and
    // the empty string are refused by both buttons.
    const Case cases[] = { { "_mainButton_", true, false }, { "_extraDataButton_", false, true },
                           { "mainButton", false, false }, { "", false, false } };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto details = dragOf (mainButton (1), c.description);
        EXPECT_EQ (mainButton (0).isInterestedInDragSource (details), c.main);
        EXPECT_EQ (effectsButton (0).isInterestedInDragSource (details), c.effects);
    }
}

TEST_F (StepDragAndDropTest, StepDropMovesTheStepOrCopiesItWithCommand)
{
    struct Case { bool command; const char* sourceAfter; };
    const auto sourceToken = juce::String ("7B(-2)V(50){r(50)}");

    // A move leaves the source as '-' with its effects cleared; a copy leaves it equal to the
    // target.
    for (auto c : { Case { false, "-" }, Case { true, "7B(-2)V(50){r(50)}" } })
    {
        SCOPED_TRACE (c.command ? "Command" : "no Command");
        step (1).setFromString (sourceToken);
        step (1).setStrum (3);
        step (4).setFromString ("2{n(30,1)}");
        deliver();
        // Read back after setStrum, so the expected string includes whatever the strum adds to the
        // step.
        const auto expected = step (1).getString();

        drop (mainButton (1), mainButton (4), c.command);

        EXPECT_EQ (step (4).getString(), expected);
        EXPECT_EQ (step (1).getString(), c.command ? expected : juce::String (c.sourceAfter));
        EXPECT_EQ (step (1).getExtraDataString().isEmpty(), ! c.command);

        // Both views show what their steps hold now.
        EXPECT_EQ (mainButton (4).getButtonText(), "7");
        // The octave, velocity and strum reach the target's own controls, not only its main text;
        // the strum of 3 came from setStrum alone.
        EXPECT_EQ (view (4).octButton.getButtonText(), "O-2");
        EXPECT_EQ (view (4).velocitySlider.getValue(), 50.0);
        EXPECT_EQ (view (4).strumSlider.getValue(), 3.0);
        EXPECT_EQ (effectsButton (4).lastExtraDataString, "{r(50)}");
        EXPECT_EQ (mainButton (1).getButtonText(), c.command ? "7" : "-");
    }
}

TEST_F (StepDragAndDropTest, StepDropTellsTheTargetViewOnlyUnderTheNotificationRule)
{
    // completeChanges is how many completeChange messages step 2 gets: one normally, none while
    // the page is muted.
    struct Case { bool muted; int completeChanges; };

    for (auto c : { Case { false, 1 }, Case { true, 0 } })
    {
        SCOPED_TRACE (c.muted ? "muted" : "not muted");
        step (1).setFromString ("5");
        step (2).setFromString ("-");
        deliver();
        page().muted = c.muted;
        // Recording starts after the setup changes are delivered, so only the drop's messages are
        // counted.
        testenv::MessageRecorder recorder (step (2));
        drop (mainButton (1), mainButton (2), true);
        // Unmuted at once, so the next case and the teardown see a normal page; the copy itself
        // happens in both cases.
        page().muted = false;

        EXPECT_EQ (recorder.count ("completeChange"), c.completeChanges);
        EXPECT_EQ (step (2).getString(), "5");
    }
}

TEST_F (StepDragAndDropTest, AStepMoveHidesTheEffectsEditor)
{
    step (1).setFromString ("3");
    deliver();
    openEffectsEditor();

    drop (mainButton (1), mainButton (2), false);
    EXPECT_FALSE (effectsEditorVisible());
}

TEST_F (StepDragAndDropTest, EffectsDropReplacesTheTargetsEffectsAndMovesOrCopies)
{
    struct Case { bool command; const char* sourceAfter; };

    for (auto c : { Case { false, "" }, Case { true, "{r(50)#(20)}" } })
    {
        SCOPED_TRACE (c.command ? "Command" : "no Command");
        step (0).setFromString ("4{r(50)#(20)}");
        // The target's own effects are replaced as a whole rather than merged with the source's,
        // and the target stays a stop.
        step (3).setFromString ("#{n(30,1)v(10,2)}");
        deliver();
        const auto text = step (0).getExtraDataString();
        openEffectsEditor();

        drop (effectsButton (0), effectsButton (3), c.command);

        EXPECT_EQ (step (3).getExtraDataString(), text);
        EXPECT_EQ (step (0).getExtraDataString(), c.command ? text : juce::String (c.sourceAfter));
        // Only the effects travel.
        EXPECT_TRUE (step (3).isStop);
        EXPECT_TRUE (step (0).isNote);
        EXPECT_EQ (step (0).noteValue, 4);
        EXPECT_FALSE (effectsEditorVisible());

        // After delivery each effects button shows its step's new effects text; a moved-from
        // source shows an empty string.
        EXPECT_EQ (effectsButton (3).lastExtraDataString, text);
        EXPECT_EQ (effectsButton (0).lastExtraDataString, c.command ? text : juce::String());
    }
}

TEST_F (StepDragAndDropTest, DropsWithoutASourceStepOrOnThemselvesChangeNothing)
{
    step (0).setFromString ("4{r(50)}");
    step (1).setFromString ("-{n(30,1)}");
    deliver();
    const auto before = pattern().getPatternStringForArea (0, 16);

    // Built on the model but never bound to a step, so a drop through them has no source step or
    // no target step.
    MainButton unboundMain (model.get());
    ExtraDataButton unboundEffects (model.get());

    drop (mainButton (0), mainButton (0), false);
    drop (effectsButton (0), effectsButton (0), false);
    drop (unboundMain, mainButton (1), false);
    drop (unboundEffects, effectsButton (1), false);
    // Without a step here, nothing is taken from the source either.
    drop (effectsButton (0), unboundEffects, false);
    drop (mainButton (0), unboundMain, false);

    EXPECT_EQ (pattern().getPatternStringForArea (0, 16), before);
}

TEST_F (StepDragAndDropTest, ADropOfTheOtherKindIsIgnored)
{
    step (0).setFromString ("4{r(50)}");
    deliver();
    const auto before = pattern().getPatternStringForArea (0, 16);

    // Each drop carries the target's own description but a source of the other button kind, and
    // skips the interest check, so itemDropped itself must refuse the wrong source type.
    ScopedModifiers mods (ScopedModifiers::command (false));
    mainButton (1).itemDropped (dragOf (effectsButton (0), MainButton::dragDescription));
    effectsButton (1).itemDropped (dragOf (mainButton (0), ExtraDataButton::dragDescription));
    deliver();
    EXPECT_EQ (pattern().getPatternStringForArea (0, 16), before);
}

TEST_F (StepDragAndDropTest, LeavingATargetClearsItsMarkAndAnEffectsTargetAlsoHidesTheEditor)
{
    const auto stepDrag = dragOf (mainButton (1), MainButton::dragDescription);
    const auto effectsDrag = dragOf (effectsButton (1), ExtraDataButton::dragDescription);

    openEffectsEditor();
    mainButton (0).itemDragEnter (stepDrag);
    EXPECT_TRUE (mainButton (0).isDragOver);
    mainButton (0).itemDragExit (stepDrag);
    EXPECT_FALSE (mainButton (0).isDragOver);
    EXPECT_TRUE (effectsEditorVisible());

    // Entering an effects target leaves the editor open; only leaving it hides the editor.
    effectsButton (0).itemDragEnter (effectsDrag);
    EXPECT_TRUE (effectsButton (0).isDragOver);
    EXPECT_TRUE (effectsEditorVisible());
    effectsButton (0).itemDragExit (effectsDrag);
    EXPECT_FALSE (effectsButton (0).isDragOver);
    EXPECT_FALSE (effectsEditorVisible());
}

TEST_F (StepDragAndDropTest, APressAndReleaseWithoutADragIsAClick)
{
    auto& button = mainButton (5);
    // The sequencer must be the drag container found for its buttons, or no drag could start from
    // them.
    EXPECT_EQ (juce::DragAndDropContainer::findParentDragContainerFor (&button), sequencer.get());

    viewharness::click (button);
    deliver();
    EXPECT_TRUE (step (5).isNote);

    // A press and a drag event that has not moved start nothing and change nothing.
    static_cast<juce::Component&> (button).mouseDrag (viewharness::mouseEventAt (button, { 3.0f, 3.0f }));
    EXPECT_FALSE (sequencer->isDragAndDropActive());
    EXPECT_TRUE (step (5).isNote);
}
}
