/*
 * Checks the step sequencer through the shared fixture. It covers how the sequencer lays out its
 * paging buttons and sixteen step views for a given size, and which steps it shows and binds from
 * the pattern's length and display offset. It also covers how paging, label grouping and the strum
 * switch reach the views, and what the sequencer paints. Further tests cover a missing, late,
 * replaced or destroyed pattern and the generator flavour. Most tests shape the pattern, call
 * makeSequencer, and then read back bounds, labels, pointers and visibility. Changes that travel
 * as posted messages are checked only after deliver().
 */
#include "ui/patterneditor/StepViewFixture.h"

#include "ui/shared/Palette.h"

using namespace stepviews;

namespace
{
class StepSequencerComponentTest : public Fixture
{
protected:
    // The step numbers of the visible views, "1 2 3".
    juce::String shownSteps()
    {
        juce::StringArray numbers;
        for (int i = 0; i < sequencer->getNumStepViews(); ++i)
            if (view (i).isVisible())
                numbers.add (view (i).stepLabel.getText());
        return numbers.joinIntoString (" ");
    }

    // Builds the expected label run for count consecutive steps; numbersFrom (33, 3) gives "33 34
    // 35".
    juce::String numbersFrom (int first, int count)
    {
        juce::StringArray numbers;
        for (int i = 0; i < count; ++i)
            numbers.add (juce::String (first + i));
        return numbers.joinIntoString (" ");
    }
};

TEST_F (StepSequencerComponentTest, PlacesPagingButtonsAndSixteenViewsOnAnEvenPitch)
{
    struct Case { int width, height, pitch; };

    // Each case gives a size and the pitch the layout must use, and all three pitches are even.
    // Views start 10 px past the 25 px previous button, sit 7 px below the top, are one pixel
    // narrower than the pitch and 14 px shorter than the component. At 900 x 300, view 15 is at x
    // 35 + 15 * 52 = 815, 51 wide and 286 high.
    for (auto c : { Case { 900, 300, 52 }, Case { 1000, 250, 58 }, Case { 337, 200, 16 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        makeSequencer (c.width, c.height);

        EXPECT_EQ (sequencer->previousButton.getBounds(), juce::Rectangle<int> (0, 0, 25, c.height));
        EXPECT_EQ (sequencer->nextButton.getBounds(), juce::Rectangle<int> (c.width - 25, 0, 25, c.height));
        ASSERT_EQ (sequencer->getNumStepViews(), 16);

        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (view (i).getBounds(), juce::Rectangle<int> (35 + i * c.pitch, 7, c.pitch - 1, c.height - 14)) << i;
    }
}

TEST_F (StepSequencerComponentTest, ShowsTheStepsOfTheLengthFromTheOffsetAndOnlyTheUsefulPagingButtons)
{
    struct Case { int length, offset; const char* shown; bool previous, next; };
    makeSequencer();

    // A null shown means sixteen numbers from offset + 1. Previous shows when the offset is above
    // zero, and next when offset + 16 is below the length. For 17 steps at offset 0, 16 < 17 shows
    // next; at offset 16, 32 is not below 17. For 512 steps at 496, 512 is not below 512.
    const Case cases[] = {
        { 5, 0, "1 2 3 4 5", false, false },
        { 16, 0, nullptr, false, false },
        { 17, 0, nullptr, false, true },
        { 17, 16, "17", true, false },
        { 40, 32, "33 34 35 36 37 38 39 40", true, false },
        { 512, 480, nullptr, true, true },
        { 512, 496, nullptr, true, false },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE ("length " + juce::String (c.length) + ", offset " + juce::String (c.offset));
        pattern().setLength (c.length);
        pattern().setDisplayStepOffset (c.offset);
        // The views are read right after this call with no deliver(), so the refresh it causes has
        // to happen at once.
        sequencer->pageHasChanged();

        const auto expected = c.shown != nullptr ? juce::String (c.shown) : numbersFrom (c.offset + 1, 16);
        EXPECT_EQ (shownSteps(), expected);
        EXPECT_EQ (sequencer->previousButton.isVisible(), c.previous);
        EXPECT_EQ (sequencer->nextButton.isVisible(), c.next);

        // The views are bound to those very steps.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (view (i).stepData, &step (c.offset + i)) << i;
    }
}

TEST_F (StepSequencerComponentTest, PagingButtonsMoveTheDisplayOffsetBySixteen)
{
    makeSequencer();
    pattern().setLength (64);

    // triggerClick posts the click asynchronously, so the offset moves only when deliver() runs
    // the queue.
    sequencer->nextButton.triggerClick();
    deliver();
    EXPECT_EQ (pattern().displayStepOffset, 16);

    // The three queued clicks take the offset from 16 to 32, then 16, then 0, run in order by one
    // deliver().
    sequencer->nextButton.triggerClick();
    sequencer->previousButton.triggerClick();
    sequencer->previousButton.triggerClick();
    deliver();
    EXPECT_EQ (pattern().displayStepOffset, 0);
}

TEST_F (StepSequencerComponentTest, WithoutAPatternHasNoViewsShowsBothButtonsAndTheyDoNothing)
{
    // Built without a pattern, and none of the calls below may create a view.
    StepSequencerComponent empty;
    empty.setSize (900, 300);

    EXPECT_EQ (empty.getNumStepViews(), 0);
    EXPECT_TRUE (empty.previousButton.isVisible());
    EXPECT_TRUE (empty.nextButton.isVisible());

    viewharness::clickButton (empty.nextButton);
    empty.setShowStrum (true);
    empty.setLabelGrouping (3);
    empty.pageHasChanged();
    empty.setDisplayFromModel();
    EXPECT_EQ (empty.getNumStepViews(), 0);
}

TEST_F (StepSequencerComponentTest, BindingAPatternCreatesTheViewsOnceAndLaysThemOut)
{
    StepSequencerComponent later;
    later.setSize (900, 300);

    // The second pattern, 20 steps shown from 16, so views 0 to 3 carry steps 17 to 20 and view 4
    // onward is hidden. Binding after setSize still lays the views out at the 52 px pitch.
    auto& second = *page().getPatternModels()[1];
    second.setLength (20);
    second.setDisplayStepOffset (16);
    later.bindPattern (&second);

    ASSERT_EQ (later.getNumStepViews(), 16);
    EXPECT_EQ (later.getStepView (15)->getBounds(), juce::Rectangle<int> (35 + 15 * 52, 7, 51, 286));
    EXPECT_EQ (later.getStepView (0)->stepData, second.steps[16]);
    EXPECT_EQ (later.getStepView (0)->stepLabel.getText(), "17");
    EXPECT_TRUE (later.getStepView (3)->isVisible());
    EXPECT_FALSE (later.getStepView (4)->isVisible());

    // Rebinding keeps the same view objects and only points them at the new pattern's steps.
    auto* firstView = later.getStepView (0);
    later.bindPattern (&pattern());
    EXPECT_EQ (later.getStepView (0), firstView);
    EXPECT_EQ (firstView->stepData, &step (0));
}

TEST_F (StepSequencerComponentTest, APatternPagedBeforeConstructionIsShownAtItsOffset)
{
    pattern().setLength (48);
    pattern().setDisplayStepOffset (32);
    makeSequencer();

    EXPECT_EQ (view (0).stepData, &step (32));
    EXPECT_EQ (shownSteps(), numbersFrom (33, 16));
}

TEST_F (StepSequencerComponentTest, LabelGroupingMakesEveryNthNumberBoldAndOpaque)
{
    makeSequencer();
    pattern().setLength (16);

    struct Case { int grouping; const char* strong; };

    // Grouping 4 comes back last to show that a new grouping undoes the old bold. With 3, label 4
    // is bold; back at 4, it is not.
    for (auto c : { Case { 4, "1 5 9 13" }, Case { 3, "1 4 7 10 13 16" }, Case { 4, "1 5 9 13" } })
    {
        SCOPED_TRACE (c.grouping);
        sequencer->setLabelGrouping (c.grouping);

        juce::StringArray strong;
        for (int i = 0; i < 16; ++i)
        {
            auto& label = view (i).stepLabel;
            const bool bold = label.getFont().isBold();
            EXPECT_EQ (view (i).labelGrouping, c.grouping);
            EXPECT_NEAR (label.getAlpha(), bold ? 1.0f : 0.7f, 0.01f) << i;
            if (bold)
                strong.add (label.getText());
        }

        EXPECT_EQ (strong.joinIntoString (" "), c.strong);
    }
}

TEST_F (StepSequencerComponentTest, ShowStrumShowsTheStrumSliderOfNotesAndRelaysTheView)
{
    makeSequencer();
    step (0).setAsNote();
    deliver();
    auto& v = view (0);
    ASSERT_TRUE (v.velocitySlider.isVisible());
    EXPECT_FALSE (v.strumSlider.isVisible());
    // Kept so the test can show that the strum switch moves the velocity slider and that switching
    // it off restores the exact bounds.
    const auto narrowVelocity = v.velocitySlider.getBounds();

    sequencer->setShowStrum (true);
    EXPECT_TRUE (v.showStrum);
    EXPECT_TRUE (v.strumSlider.isVisible());
    EXPECT_FALSE (view (1).strumSlider.isVisible());   // an empty step shows no sliders
    EXPECT_NE (v.velocitySlider.getBounds(), narrowVelocity);

    sequencer->setShowStrum (false);
    EXPECT_FALSE (v.strumSlider.isVisible());
    EXPECT_EQ (v.velocitySlider.getBounds(), narrowVelocity);
}

TEST_F (StepSequencerComponentTest, PaintsARoundedPanelWithAnOutline)
{
    makeSequencer();
    const auto image = viewharness::paintComponent (*sequencer);

    // Between "<" and the first view, and on the top edge between two views.
    EXPECT_EQ (image.getPixelAt (30, 150), Palette::stepSequencerPanel);
    // Views start at y 7, so y 4 at x 450 lies in the panel above every view, while rows 0 and 299
    // belong to the outline.
    EXPECT_EQ (image.getPixelAt (450, 0), Palette::stepSequencerOutline);
    EXPECT_EQ (image.getPixelAt (450, 4), Palette::stepSequencerPanel);
    EXPECT_EQ (image.getPixelAt (450, 299), Palette::stepSequencerOutline);
    // The corners are round.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255);
}

TEST_F (StepSequencerComponentTest, APressOnTheBackgroundHidesTheEffectsEditor)
{
    makeSequencer();
    openEffectsEditor();

    // (30, 150) falls between the previous button and the first view, so the press lands on the
    // sequencer itself. The second press is in view 2's own coordinates.
    viewharness::click (*sequencer, { 30.0f, 150.0f });
    EXPECT_FALSE (effectsEditorVisible());

    openEffectsEditor();
    viewharness::click (view (2), { 2.0f, 200.0f });
    EXPECT_FALSE (effectsEditorVisible());
}

TEST_F (StepSequencerComponentTest, InTheGeneratorFlavourTheViewsAreNotRefreshed)
{
    // Config "2" builds the generator flavour. The step is set to "5" before the views exist, yet
    // view 0 shows "-" and no label, and a later change stays unshown even after deliver().
    makeModel ({ "Tonalyx", "2" });
    step (0).setFromString ("5");
    makeSequencer();

    ASSERT_EQ (sequencer->getNumStepViews(), 16);
    EXPECT_EQ (view (0).stepData, &step (0));
    EXPECT_EQ (view (0).mainButton.getButtonText(), "-");
    EXPECT_EQ (view (0).stepLabel.getText(), "");
    EXPECT_TRUE (sequencer->previousButton.isVisible());
    EXPECT_TRUE (sequencer->nextButton.isVisible());

    step (0).setNoteValue (7);
    deliver();
    EXPECT_EQ (view (0).mainButton.getButtonText(), "-");
}
}

TEST_F (StepSequencerComponentTest, LetsGoOfTheStepsOfAPatternThatGoes)
{
    auto scratch = std::make_unique<PatternModel> ("0|1|2", nullptr);
    StepSequencerComponent steps (scratch.get());
    steps.setSize (900, 300);
    ASSERT_EQ (steps.getNumStepViews(), 16);
    ASSERT_EQ (steps.getStepView (0)->stepData, scratch->steps[0]);

    // Destroying the pattern must clear the sequencer's pointer and every view's step pointer,
    // without any message delivery.
    scratch.reset();

    EXPECT_EQ (steps.patternModel, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (steps.getStepView (i)->stepData, nullptr) << i;

    // A new pattern binds as usual afterwards.
    PatternModel next ("#|0", nullptr);
    steps.bindPattern (&next);
    EXPECT_EQ (steps.getStepView (1)->stepData, next.steps[1]);
    EXPECT_EQ (steps.getStepView (0)->mainButton.getButtonText(), "#");
}
