/*
 * Tests the view of a single step against the step data it is bound to: where its child controls
 * sit and how they are stacked, how the main, octave, plus and minus buttons and the velocity and
 * strum sliders write to the step, when the step number lights up, and which step changes close
 * the step-effects editor. Each test changes a step either through the model or through a control,
 * then delivers posted messages so that the view hears of the change before anything is checked.
 * Tests that set the held-note count on the model put it back to zero before they end.
 */
#include "ui/patterneditor/StepViewFixture.h"

#include "ui/shared/Palette.h"

using namespace stepviews;

namespace
{
class StepComponentTest : public Fixture
{
protected:
    // The base set-up runs first; every test then has a sequencer over a 16-step pattern.
    void SetUp() override
    {
        Fixture::SetUp();
        makeSequencer();
        pattern().setLength (16);
    }

    // Sets the step from a token and lets the view hear of it.
    void setStep (int index, const juce::String& token)
    {
        step (index).setFromString (token);
        deliver();
    }

    static void clickAndDeliver (juce::Component& c)
    {
        viewharness::click (c);
        deliver();
    }
};

TEST_F (StepComponentTest, LaysOutItsChildrenWithAndWithoutStrum)
{
    struct Bounds { juce::Component* child; juce::Rectangle<int> expected; };
    auto& v = view (0);
    // The expected rectangles are worked out for this size of 51 by 286.
    v.setBounds (0, 0, 51, 286);

    const Bounds fixed[] = {
        { &v.stepLabel, { 0, 3, 51, 10 } },
        { &v.plusButton, { 14, 20, 22, 18 } },
        { &v.minusButton, { 14, 55, 22, 18 } },
        { &v.mainButton, { 0, 35, 51, 24 } },
        { &v.extraDataButton, { 1, 78, 49, 17 } },
        { &v.octButton, { 0, 99, 51, 19 } },
    };

    for (auto b : fixed)
        EXPECT_EQ (b.child->getBounds(), b.expected) << b.child->getName();

    // Without strum: e = int (0.45 * 51) = 22, centred.
    EXPECT_EQ (v.velocitySlider.getBounds(), juce::Rectangle<int> (14, 121, 22, 165));

    // With strum: m = 35, e = 16, x0 = 8.
    v.showStrum = true;
    v.resized();
    EXPECT_EQ (v.velocitySlider.getBounds(), juce::Rectangle<int> (8, 121, 16, 165));
    // Two 16-wide sliders with a gap of 3 make m = 16 + 3 + 16 = 35, so x0 = (51 - 35) / 2 = 8,
    // and the strum slider starts at 8 + 16 + 3 = 27.
    EXPECT_EQ (v.strumSlider.getBounds(), juce::Rectangle<int> (27, 121, 16, 165));

    // Showing strum moves only the sliders; the other children keep their places.
    for (auto b : fixed)
        EXPECT_EQ (b.child->getBounds(), b.expected) << b.child->getName();
}

TEST_F (StepComponentTest, ChildrenAreStackedWithTheMainButtonAboveThePlusAndMinusButtons)
{
    auto& v = view (0);
    const juce::Component* order[] = { &v.plusButton, &v.minusButton, &v.mainButton, &v.extraDataButton,
                                       &v.octButton, &v.stepLabel, &v.velocitySlider, &v.strumSlider };

    ASSERT_EQ (v.getNumChildComponents(), 8);
    // Children added later lie on top, so the main button, at index 2, covers the plus and minus
    // buttons at indices 0 and 1.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (v.getChildComponent (i), order[i]) << i;

    // Where "+" and the main button overlap, a click lands on the main button.
    setStep (0, "0");
    // y = 36 lies inside both the plus button (20 to 37) and the main button (35 to 58).
    EXPECT_EQ (v.getComponentAt (v.plusButton.getBounds().getCentreX(), 36), &v.mainButton);
}

TEST_F (StepComponentTest, MainButtonCyclesEmptyNoteStop)
{
    auto& s = step (0);
    auto& button = view (0).mainButton;
    // The value 5 and velocity 0.3 are set on a step that stays empty, as the "-" text shows, so
    // the closing checks prove that a new note does not keep them.
    s.setNoteValue (5);
    s.setVelocityD (0.3);
    deliver();
    struct Expect { bool empty, stop, note; const char* text; };
    const Expect after[] = { { false, false, true, "0" }, { false, true, false, "#" }, { true, false, false, "-" },
                             { false, false, true, "0" } };

    EXPECT_EQ (button.getButtonText(), "-");

    for (auto e : after)
    {
        clickAndDeliver (button);
        EXPECT_EQ (s.isEmpty, e.empty);
        EXPECT_EQ (s.isStop, e.stop);
        EXPECT_EQ (s.isNote, e.note);
        EXPECT_EQ (button.getButtonText(), e.text);
    }

    // A new note starts at value 0 and full velocity.
    EXPECT_EQ (s.noteValue, 0);
    EXPECT_DOUBLE_EQ (s.velocity, 1.0);
}

TEST_F (StepComponentTest, OctaveButtonActsOnThePressLeftRaisesRightLowers)
{
    struct Case { bool right; int from, to; };
    // Left presses go 0, 1, 2, then wrap to 0, and climb from negative shifts back toward 0; right
    // presses mirror this, so the shift stays between -2 and 2.
    const Case cases[] = {
        { false, 0, 1 }, { false, 1, 2 }, { false, 2, 0 }, { false, -2, -1 }, { false, -1, 0 },
        { true, 0, -1 }, { true, -1, -2 }, { true, -2, 0 }, { true, 2, 1 }, { true, 1, 0 },
    };

    setStep (0, "0");
    auto& button = view (0).octButton;

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.right ? "right " : "left ") + juce::String (c.from));
        step (0).setOctaveShift (c.from);
        deliver();
        const auto mods = c.right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        button.mouseDown (viewharness::mouseEventAt (button, { 5.0f, 5.0f }, mods));
        EXPECT_EQ (step (0).octaveShift, c.to);   // at once, without a release

        static_cast<juce::Component&> (button).mouseUp (viewharness::mouseEventAt (button, { 5.0f, 5.0f }, {}));
        deliver();
        // The release changes nothing more.
        EXPECT_EQ (step (0).octaveShift, c.to);
    }
}

TEST_F (StepComponentTest, OctaveButtonShowsTheShiftAndFollowsTheBoundStep)
{
    struct Case { const char* token; const char* text; };

    // The last case shows that a shift of 0 brings back the plain "Oct" text.
    for (auto c : { Case { "0", "Oct" }, Case { "0B", "O1" }, Case { "0B(-2)", "O-2" }, Case { "0", "Oct" } })
    {
        setStep (0, c.token);
        EXPECT_EQ (view (0).octButton.getButtonText(), c.text) << c.token;
    }

    // After a page change the button acts on the new step.
    pattern().setLength (32);
    // With a display offset of 16, view 0 shows step 16.
    pattern().setDisplayStepOffset (16);
    sequencer->pageHasChanged();
    step (16).setAsNote();
    deliver();
    auto& button = view (0).octButton;
    button.mouseDown (viewharness::mouseEventAt (button, { 5.0f, 5.0f }));
    EXPECT_EQ (step (16).octaveShift, 1);
    EXPECT_EQ (step (0).octaveShift, 0);
}

TEST_F (StepComponentTest, VelocitySliderShowsHundredthsAndWritesThemBack)
{
    struct Case { double velocity; int shown; };
    auto& slider = view (0).velocitySlider;

    // Values are truncated, not rounded: 0.555 gives 55.5, shown as 55, and 0.999 gives 99.9,
    // shown as 99.
    for (auto c : { Case { 0.555, 55 }, Case { 1.0, 100 }, Case { 0.01, 1 }, Case { 0.999, 99 } })
    {
        setStep (0, "0");
        step (0).setVelocityD (c.velocity);
        deliver();
        EXPECT_EQ (slider.getValue(), c.shown) << c.velocity;
        // Showing the value writes nothing back.
        EXPECT_DOUBLE_EQ (step (0).velocity, c.velocity);
    }

    // Writing back divides by 100, so 42 becomes 0.42.
    slider.setValue (42.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (step (0).velocity, 0.42);
}

TEST_F (StepComponentTest, StrumSliderWritesTheStrumAndGoesBackToZeroOnADoubleClickOrAltClick)
{
    setStep (0, "0");
    auto& v = view (0);
    // The strum slider exists only with showStrum set, and it is given a size and a display here
    // so that mouse events can reach it.
    v.showStrum = true;
    v.setBounds (0, 0, 51, 286);
    v.setDisplayFromModel();
    auto& slider = v.strumSlider;

    slider.setValue (-7.0, juce::sendNotificationSync);
    EXPECT_EQ (step (0).strum, -7);

    step (0).setStrum (4);
    deliver();
    EXPECT_EQ (slider.getValue(), 4.0);

    static_cast<juce::Component&> (slider).mouseDoubleClick (viewharness::mouseEventAt (slider, { 5.0f, 5.0f }));
    EXPECT_EQ (step (0).strum, 0);

    slider.setValue (6.0, juce::sendNotificationSync);
    ASSERT_EQ (step (0).strum, 6);
    // A left press with alt held resets the strum to 0, just as the double-click did.
    static_cast<juce::Component&> (slider).mouseDown (viewharness::mouseEventAt (slider, { 5.0f, 5.0f },
                                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                                     | juce::ModifierKeys::altModifier)));
    EXPECT_EQ (step (0).strum, 0);
}

TEST_F (StepComponentTest, PlusAndMinusChangeTheNoteValueWithoutBounds)
{
    setStep (0, "3");
    auto& v = view (0);

    // Plus goes from 3 to 4, then five presses of minus go down to -1, so the value does not stop
    // at 0.
    clickAndDeliver (v.plusButton);
    EXPECT_EQ (step (0).noteValue, 4);
    EXPECT_EQ (v.mainButton.getButtonText(), "4");

    for (int i = 0; i < 5; ++i)
        clickAndDeliver (v.minusButton);
    EXPECT_EQ (step (0).noteValue, -1);
    EXPECT_EQ (v.mainButton.getButtonText(), "-1");
}

TEST_F (StepComponentTest, NoteControlsShowOnlyForNotesAndStrumOnlyWhenAsked)
{
    struct Case { const char* token; bool strum; bool note, strumShown; };
    // Note controls follow whether the step is a note; the strum slider needs both a note and
    // showStrum.
    const Case cases[] = {
        { "-", false, false, false }, { "#", false, false, false }, { "0", false, true, false },
        { "0", true, true, true }, { "#", true, false, false }, { "-", true, false, false },
    };

    auto& v = view (0);

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.token) + (c.strum ? " with strum" : ""));
        v.showStrum = c.strum;
        setStep (0, c.token);
        v.setDisplayFromModel();

        for (auto* child : std::initializer_list<juce::Component*> { &v.plusButton, &v.minusButton, &v.octButton, &v.velocitySlider })
            EXPECT_EQ (child->isVisible(), c.note) << child->getName();
        EXPECT_EQ (v.strumSlider.isVisible(), c.strumShown);
        EXPECT_TRUE (v.mainButton.isVisible());
        EXPECT_TRUE (v.extraDataButton.isVisible());
        EXPECT_TRUE (v.stepLabel.isVisible());
    }
}

TEST_F (StepComponentTest, StepNumberIsLitOnlyWhileTheStepSoundsAndInputNotesAreHeld)
{
    struct Case { int activity, heldNotes; bool lit; };
    // Only the cases where both the activity and the held-note count are non-zero light the step.
    const Case cases[] = { { 0, 0, false }, { 1, 0, false }, { 0, 2, false }, { 1, 1, true }, { 2, 3, true } };

    // Step 2 is not the start of a group, so only lighting makes it bold.
    auto& v = view (2);
    v.setBounds (0, 0, 51, 286);

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.activity) + " / " + juce::String (c.heldNotes));
        step (2).activityLight = c.activity;
        model->heldNotes.numHeld = c.heldNotes;
        v.displayStepLabel();

        auto& label = v.stepLabel;
        // The label is one-based, so step index 2 shows "3".
        EXPECT_EQ (label.getText(), "3");
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), c.lit ? Palette::stepLabelLit : juce::Colour());
        EXPECT_EQ (label.getFont().isBold(), c.lit);
        // An unlit label is drawn at 0.7 alpha and has no background colour.
        EXPECT_NEAR (label.getAlpha(), c.lit ? 1.0f : 0.7f, 0.01f);

        // A corner of the label, away from the digit, holds the light's faint white.
        const auto image = viewharness::paintComponent (label);
        const auto corner = image.getPixelAt (1, 1);
        EXPECT_EQ (corner.getAlpha(), c.lit ? 0x17 : 0);
        if (c.lit)
            EXPECT_TRUE (viewharness::sameColour (corner, juce::Colours::white, 8));
    }

    model->heldNotes.numHeld = 0;
}

TEST_F (StepComponentTest, ActivityMessagesRelabelTheStepAndKeepTheEffectsEditorOpen)
{
    model->heldNotes.numHeld = 1;
    // The step-effects editor is opened first, so the test can check that a change of activity
    // light leaves it visible.
    openEffectsEditor();

    step (2).setActivityLight (1);
    deliver();
    EXPECT_TRUE (view (2).stepLabel.getFont().isBold());
    EXPECT_TRUE (effectsEditorVisible());

    step (2).setActivityLight (0);
    deliver();
    EXPECT_FALSE (view (2).stepLabel.getFont().isBold());
    model->heldNotes.numHeld = 0;
}

TEST_F (StepComponentTest, AnyStepChangeButItsEffectsHidesTheEffectsEditor)
{
    setStep (0, "0");

    struct Case { const char* what; std::function<void (StepData&)> change; bool staysOpen; };
    // Only changes to a step's effect data keep the editor open; any other change to the step
    // hides it.
    const Case cases[] = {
        { "effect", [] (StepData& s) { s.setExtraDataValue ("r", { 50 }); }, true },
        { "effects cleared", [] (StepData& s) { s.clearExtraDataValues(); }, true },
        { "note value", [] (StepData& s) { s.setNoteValue (3); }, false },
        { "velocity", [] (StepData& s) { s.setVelocityD (0.5); }, false },
        { "strum", [] (StepData& s) { s.setStrum (2); }, false },
        { "octave", [] (StepData& s) { s.setOctaveShift (1); }, false },
        { "stop", [] (StepData& s) { s.setAsStop(); }, false },
        { "token", [] (StepData& s) { s.setFromString ("5"); }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The editor is opened again on each pass, because the previous case may have hidden it.
        openEffectsEditor();
        c.change (step (0));
        deliver();
        EXPECT_EQ (effectsEditorVisible(), c.staysOpen);
    }

    // The view was refreshed either way.
    EXPECT_EQ (view (0).mainButton.getButtonText(), "5");
}

TEST_F (StepComponentTest, AStepNoLongerShownNoLongerHidesTheEditor)
{
    pattern().setLength (32);
    pattern().setDisplayStepOffset (16);
    sequencer->pageHasChanged();

    openEffectsEditor();
    // Step 0 is not shown once the offset is 16, so changing it neither hides the editor nor
    // alters view 0; changing step 16, which view 0 does show, hides it.
    step (0).setNoteValue (9);
    deliver();
    EXPECT_TRUE (effectsEditorVisible());
    EXPECT_EQ (view (0).mainButton.getButtonText(), "-");

    step (16).setNoteValue (9);
    deliver();
    EXPECT_FALSE (effectsEditorVisible());
}

TEST_F (StepComponentTest, MutedPageStepsChangeWithoutTellingTheView)
{
    // With the page muted, a step change does not reach the view; it catches up only when the
    // sequencer redisplays from the model.
    page().muted = true;
    step (0).setAsNote();
    deliver();
    EXPECT_EQ (view (0).mainButton.getButtonText(), "-");

    page().muted = false;
    sequencer->setDisplayFromModel();
    EXPECT_EQ (view (0).mainButton.getButtonText(), "0");
}
}
