// The step-effects editor as a user reaches it: from a step of the pattern editor or of
// the pages view, inside a real editor window.
#include "ui/frame/EditorFixture.h"
#include "support/MessageRecorder.h"
#include "support/ViewHarness.h"

#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "subprojects/RowButtons.h"
#include "ui/patterneditor/ExtraDataButton.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/patterneditor/StepComponent.h"
#include "ui/patterneditor/StepSequencerComponent.h"

namespace
{
struct NoReceiver : CallBackReceiver
{
    void callback (juce::String) override {}
    void finalize (juce::String) override {}
};

using StepEffectsInEditor = EditorFixture;

TEST_F (StepEffectsInEditor, TheEffectsButtonOfAStepOpensThePanelBelowItInsideTheWindow)
{
    auto& frame = open ({ "Tonalyx", "1" }).fullScreen;
    frame.setSize (1100, 660);
    auto& m = model();
    auto& pattern = *m.getPatternModelForId (m.getCurrentPage()->patternIds[0]);
    pattern.setFromPatternString ("0{r(50)}|1|2|3");
    NoReceiver receiver;
    m.copyPage (m.getCurrentPage(), -1, true);
    ASSERT_TRUE (m.editorHooks.openPatternEditor (pattern, "0{r(50)}|1|2|3", receiver));

    auto& steps = frame.patternPage.stepSequencer;
    struct Case { int view; juce::Point<int> expected; };

    // The sequencer lies at (275, 120) in the frame, view i at (35 + i * 30, 7) inside it:
    // the panel goes 218 below the view's top (345) and, 823 wide, is kept 5 from the
    // frame's right edge (272).
    for (const auto& c : { Case { 0, { 272, 345 } }, Case { 1, { 272, 345 } }, Case { 3, { 272, 345 } } })
    {
        auto* view = steps.getStepView (c.view);
        ASSERT_NE (view, nullptr);
        viewharness::clickButton (view->extraDataButton);

        auto* effects = PatternExtraDataComponent::_instances[&m];
        ASSERT_NE (effects, nullptr);
        EXPECT_TRUE (effects->isVisible()) << c.view;
        EXPECT_EQ (effects->getParentComponent(), &frame);
        EXPECT_EQ (effects->getStepData(), pattern.steps[c.view]);
        EXPECT_EQ (effects->getBackupString(), pattern.steps[c.view]->getExtraDataString());
        EXPECT_EQ (effects->getPosition(), c.expected) << c.view;
        EXPECT_LE (effects->getBottom(), frame.getHeight() - 5);
    }

    // A change of the step other than its effects closes the panel; its own writes do not.
    auto* effects = PatternExtraDataComponent::_instances[&m];
    pattern.steps[3]->setExtraDataValue ("n", { 30, 2 });
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (effects->isVisible());
    pattern.steps[3]->setNoteValue (4);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_FALSE (effects->isVisible());

    frame.patternPage.doCancel();
}
}

namespace
{
// The visible effects button that shows this step, among the visible descendants.
ExtraDataButton* effectsButtonOf (juce::Component& root, const StepData* step)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* button = dynamic_cast<ExtraDataButton*> (child); button != nullptr && button->stepData == step)
            return button;

        if (auto* found = effectsButtonOf (*child, step))
            return found;
    }

    return nullptr;
}

TEST_F (StepEffectsInEditor, InThePagesViewThePanelStaysInsideTheWindowWhereverTheRowIsScrolled)
{
    auto& frame = open ({ "Tonalyx", "0" }).fullScreen;
    frame.setSize (1100, 660);
    auto& m = model();
    auto* page = m.getCurrentPage();
    m.setMainScreenPage (0);   // a first start shows the help page

    // Rows 0 and 2 on; row 2 lies lower, so its panel would leave the window at the bottom.
    for (int slot : { 0, 2 })
    {
        auto& p = *m.getPatternModelForId (page->patternIds[slot]);
        p.setFromPatternString ("0|1|2|3");
        p.setActive (1, true);
    }
    EXPECT_TRUE (testenv::deliverPostedMessages());

    for (int slot : { 0, 2 })
    {
        auto& p = *m.getPatternModelForId (page->patternIds[slot]);
        auto* button = effectsButtonOf (frame, p.steps[0]);
        ASSERT_NE (button, nullptr) << slot;
        viewharness::clickButton (*button);

        auto* effects = PatternExtraDataComponent::_instances[&m];
        ASSERT_TRUE (effects->isVisible());
        EXPECT_EQ (effects->getStepData(), p.steps[0]);

        const auto view = frame.getLocalArea (button->getParentComponent(), button->getParentComponent()->getLocalBounds());
        EXPECT_EQ (effects->getY(), juce::jmin (view.getY() + 218, frame.getHeight() - effects->getHeight() - 5)) << slot;
        EXPECT_TRUE (frame.getLocalBounds().contains (effects->getBounds())) << slot;
    }
}
}
