/*
 * Tests the pages view. PageBodyComponent lays out a page bar (trigger type box and page CFX
 * button) above one PatternComponent row per pattern slot. PageComponent places a header strip
 * along the bottom and a scrolling viewport over the body above it. Tests either change the page
 * model and call deliver() so that posted messages reach the bar and rows, or drive a control
 * synchronously and read the model. Transformation editing runs through the fixture's scripted
 * dialogs, with openTransformEditor returning the last editor opened.
 */
#include "ui/pages/PagesViewFixture.h"

#include "ui/pages/PageComponent.h"
#include "ui/shared/Palette.h"

using namespace viewharness;

namespace
{
using R = juce::Rectangle<int>;
}

TEST_F (PagesViewTest, PageBarAndRowsFillTheBodyInPageOrder)
{
    // Only the body is built here, without a header or viewport, so its layout can be checked on
    // its own.
    PageBodyComponent body (&page());
    // The height 5660 equals 50 + 30 * 187: the 50-pixel bar plus thirty rows at the 187-pixel
    // pitch that the loop checks.
    body.setSize (1092, 5660);

    EXPECT_EQ (body.triggerTypeBox.getBounds(), R (80, 11, 170, 28));
    EXPECT_EQ (body.pageCfxButton.getBounds(), R (260, 11, 100, 28));
    ASSERT_EQ (body.rows.size(), PageModel::numPatterns);

    const auto patterns = page().getPatternModels();

    for (int i = 0; i < body.rows.size(); ++i)
    {
        // Rows start below the bar and are 1089 wide inside the 1092-wide body. For example, row 2
        // sits at y 50 + 2 * 187 = 424.
        EXPECT_EQ (body.rows[i]->getBounds(), R (0, 50 + i * 187, 1089, 187)) << i;
        EXPECT_EQ (body.rows[i]->getPatternModel(), patterns[i]) << i;
        EXPECT_TRUE (body.rows[i]->isVisible());
    }

    // Only the first row has nothing above it to link to.
    pattern (0).setActive (1, false);
    // Both patterns are switched on first, because the link button is checked on active rows. Row
    // 0 keeps it hidden even so.
    pattern (1).setActive (1, false);
    deliver();
    EXPECT_FALSE (body.rows[0]->inputSourceButton.isVisible());
    EXPECT_TRUE (body.rows[1]->inputSourceButton.isVisible());

    // Tolerance 1 at (30, 30), a point inside the bar that no control covers.
    EXPECT_TRUE (sameColour (paintComponent (body).getPixelAt (30, 30), Palette::pagesBodyBackground, 1));
}

TEST_F (PagesViewTest, TriggerTypeBoxEditsThePageAndEveryPatternHearsOfIt)
{
    PageBodyComponent body (&page());
    body.setSize (1092, 5660);

    juce::StringArray texts;
    for (int i = 0; i < body.triggerTypeBox.getNumItems(); ++i)
        texts.add (body.triggerTypeBox.getItemText (i) + "=" + juce::String (body.triggerTypeBox.getItemId (i)));
    // Item ids are one more than the trigger type: id 1 is type 0, and selecting id 3 below stores
    // type 2.
    EXPECT_EQ (texts.joinIntoString (", "), "Single notes=1, Chords (Restart)=2, Chords (Sequence)=3");

    body.triggerTypeBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (page().patternTriggerType, 2);
    deliver();
    // Recorders are created after the first change has been delivered, so they count only the
    // later change to 0. Slots 0, 14 and 29 sample the first, middle and last rows.
    std::vector<std::unique_ptr<testenv::MessageRecorder>> recorders;
    for (int slot : { 0, 14, 29 })
        recorders.push_back (std::make_unique<testenv::MessageRecorder> (pattern (slot)));

    page().setPatternTriggerType (0);
    deliver();
    EXPECT_EQ (body.triggerTypeBox.getSelectedId(), 1);
    // Trigger type 0 hides the page CFX button. Type 1, set below, shows it again.
    EXPECT_FALSE (body.pageCfxButton.isVisible());

    for (auto& recorder : recorders)
        EXPECT_EQ (recorder->count ("patternTriggerTypeChange"), 1);

    // The rows have followed: single notes, and no CFX.
    EXPECT_EQ (body.rows[29]->modeBox.getItemText (0), "Input note");
    // Pattern 3 is switched on so that its mode box and CFX button can be seen at all.
    pattern (3).setActive (1, false);
    deliver();
    EXPECT_TRUE (body.rows[3]->modeBox.isVisible());
    EXPECT_FALSE (body.rows[3]->cfxButton.isVisible());

    page().setPatternTriggerType (1);
    deliver();
    EXPECT_TRUE (body.pageCfxButton.isVisible());
    EXPECT_TRUE (body.rows[3]->cfxButton.isVisible());
    // Under a chord trigger type the first mode item becomes the plural "Input notes".
    EXPECT_EQ (body.rows[29]->modeBox.getItemText (0), "Input notes");
}

TEST_F (PagesViewTest, PageCfxEditsThePagesTransformationUnlessCancelled)
{
    PageBodyComponent body (&page());
    // Type 2 is set so that the first editor opened below offers the chord-change box.
    page().setPatternTriggerType (2);
    deliver();
    EXPECT_FALSE (body.pageCfxButton.getToggleState());

    // The toggle is off until the page's transformation is set, and follows it after delivery.
    page().inputTransformer.setValuesFromString ("6,0,0,0,0,0,0_");
    deliver();
    EXPECT_TRUE (body.pageCfxButton.getToggleState());

    clickButton (body.pageCfxButton);
    auto* editor = openTransformEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (editor->chordChangeBox, nullptr);
    clickButton (editor->resetButton);
    clickButton (editor->cancelButton);
    deliver();
    // Cancel discards the editor's reset, so the page keeps its original string.
    EXPECT_EQ (page().inputTransformer.dataString, "6,0,0,0,0,0,0_");

    // No deliver() is needed before the click: the editor opened next already reflects type 1 and
    // has no chord-change box.
    page().setPatternTriggerType (1);
    clickButton (body.pageCfxButton);
    editor = openTransformEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->chordChangeBox, nullptr);
    clickButton (editor->resetButton);
    clickButton (editor->okButton);
    deliver();
    // OK commits the reset: the string becomes empty and the toggle turns off.
    EXPECT_TRUE (page().inputTransformer.dataString.isEmpty());
    EXPECT_FALSE (body.pageCfxButton.getToggleState());
}

TEST_F (PagesViewTest, PageBarRefreshesWhenThePageAsksForIt)
{
    PageBodyComponent body (&page());
    page().patternTriggerType = 0;   // set behind the bar's back, as loading a page does
    deliver();
    // The box still shows id 2, which is type 1, because a direct assignment sends no message.
    EXPECT_EQ (body.triggerTypeBox.getSelectedId(), 2);

    // This message makes the bar reread the page, so id 1 (type 0) appears.
    page().sendActionMessage ("pageModelSetDisplayFromModel");
    deliver();
    EXPECT_EQ (body.triggerTypeBox.getSelectedId(), 1);
}

TEST_F (PagesViewTest, PageBarOfTheGeneratorFlavourIgnoresThePage)
{
    makeModel ({ "Tonalyx", "2" });
    PageBodyComponent body (&page());
    testenv::MessageRecorder recorder (pattern (5));

    page().setPatternTriggerType (0);
    deliver();
    // Selected id 0 means nothing is selected, and the recorder shows that no change was forwarded
    // to the patterns.
    EXPECT_EQ (body.triggerTypeBox.getSelectedId(), 0);
    EXPECT_EQ (recorder.count ("patternTriggerTypeChange"), 0);
}

TEST_F (PagesViewTest, HeaderAlongTheBottomAndTheBodyScrolledAboveIt)
{
    struct Case
    {
        int w, h;
        R header, viewport;
    };
    // The header keeps 50 pixels at the bottom and the viewport takes what remains. When the view
    // is only 40 high, the header takes all of it and the viewport is 0 high.
    const Case cases[] { { 1100, 610, { 0, 560, 1100, 50 }, { 0, 0, 1100, 560 } },
                         { 1300, 300, { 0, 250, 1300, 50 }, { 0, 0, 1300, 250 } },
                         { 1100, 40, { 0, 0, 1100, 40 }, { 0, 0, 1100, 0 } } };

    PageComponent view (&page());

    for (const auto& c : cases)
    {
        view.setSize (c.w, c.h);
        EXPECT_EQ (view.header.getBounds(), c.header) << c.w << "x" << c.h;
        EXPECT_EQ (view.viewport.getBounds(), c.viewport) << c.w << "x" << c.h;
        // The body is sized from the 1100 width less the scroll bar thickness, even when the view
        // is 1300 wide. It keeps its full 5660 height in every case.
        EXPECT_EQ (view.body.getBounds(), R (0, 0, 1100 - view.viewport.getScrollBarThickness(), 5660));
        EXPECT_EQ (view.viewport.getViewedComponent(), &view.body);
    }

    // The body leaves room for the vertical bar, so no horizontal one is needed.
    view.setSize (1100, 610);
    // The vertical bar is shown because 5660 is far taller than the 560-pixel viewport.
    EXPECT_TRUE (view.viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (view.viewport.getHorizontalScrollBar().isVisible());

    EXPECT_EQ (view.header.getPageModel(), &page());
    auto* presetList = findChildNamed (view.header, "presetList");
    // In the page view the preset list is either absent or hidden.
    EXPECT_TRUE (presetList == nullptr || ! presetList->isVisible());

    // Beyond the body's width the view's own background shows.
    view.setSize (1300, 610);
    // At x 1200 the 1300-wide view extends past the body, which is about 1100 wide, so the window
    // background shows there.
    EXPECT_TRUE (sameColour (paintComponent (view).getPixelAt (1200, 300), windowBackground(), 2));
}

TEST_F (PagesViewTest, APageViewFollowsAnotherPageAsAWhole)
{
    // Page 4 is made to differ from page 0 in a pattern's weight and in its trigger type, so the
    // rebinding can be seen in the row and the bar.
    pattern (1, 0).setActive (1, false);
    pattern (1, 4).setWeight (41);
    page (4).setPatternTriggerType (0);
    PageComponent view (&page (0));
    view.setSize (1100, 610);

    // One call rebinds the header, the body and every row to page 4.
    view.setPageModel (&page (4));
    deliver();
    EXPECT_EQ (view.getPageModel(), &page (4));
    EXPECT_EQ (view.header.getPageModel(), &page (4));
    EXPECT_EQ (view.body.getPageModel(), &page (4));
    EXPECT_EQ (view.body.triggerTypeBox.getSelectedId(), 1);

    const auto patterns = page (4).getPatternModels();
    for (int i = 0; i < view.body.rows.size(); ++i)
        EXPECT_EQ (view.body.rows[i]->getPatternModel(), patterns[i]) << i;

    auto& row = *view.body.rows[1];
    EXPECT_EQ (row.weightSlider.getValue(), 41.0);
    EXPECT_FALSE (row.modeBox.isVisible());   // the new pattern is off
    // The row colour follows the id of the new pattern, not the slot or the old pattern.
    EXPECT_EQ (row.getRowColour(), PatternComponent::rowColourFor (patterns[1]->id));

    // The old page and its patterns no longer reach the view.
    testenv::MessageRecorder newPatternMessages (pattern (1, 4));
    // Changes to page 0 and its pattern after the rebinding must move nothing in the view.
    pattern (1, 0).setWeight (12);
    page (0).setPatternTriggerType (2);
    deliver();
    EXPECT_EQ (row.weightSlider.getValue(), 41.0);
    EXPECT_EQ (view.body.triggerTypeBox.getSelectedId(), 1);
    // Page 0's trigger change is not forwarded to page 4's patterns.
    EXPECT_EQ (newPatternMessages.count ("patternTriggerTypeChange"), 0);

    pattern (1, 4).setWeight (17);
    deliver();
    EXPECT_EQ (row.weightSlider.getValue(), 17.0);
}
