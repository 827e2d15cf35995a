#include "ui/generator/alverine/AlverineFrameFixture.h"

#include "ui/generator/GeneratorViewWrapperComponent.h"
#include "ui/shared/Palette.h"

using testenv::MessageRecorder;

using AlverineMainComponentHolderTest = AlverineFrameFixture;

TEST_F (AlverineMainComponentHolderTest, HoldsTheViewAndBothBarsInThatOrder)
{
    AlverineMainComponentHolder frame (plugin.get());

    ASSERT_NE (frame.generatorView, nullptr);
    ASSERT_EQ (frame.getNumChildComponents(), 3);
    EXPECT_EQ (frame.getChildComponent (0), frame.generatorView.get());
    EXPECT_EQ (frame.getChildComponent (1), &frame.sideBarComponent);
    EXPECT_EQ (frame.getChildComponent (2), &frame.topBarComponent);

    for (auto* child : frame.getChildren())
        EXPECT_TRUE (child->isVisible());
}

TEST_F (AlverineMainComponentHolderTest, LaysOutTopBarSideBarAndViewForEachSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> top, side, view;
    };

    const Case cases[] = {
        { 900, 510, { 0, 0, 900, 41 }, { 0, 41, 225, 469 }, { 225, 41, 675, 469 } },
        { 1200, 800, { 0, 0, 1200, 41 }, { 0, 41, 225, 759 }, { 225, 41, 975, 759 } },
        // Narrower than the side bar: the view gets no width.
        { 200, 510, { 0, 0, 200, 41 }, { 0, 41, 200, 469 }, { 200, 41, 0, 469 } },
        // Lower than the top bar: nothing below it gets any height.
        { 900, 30, { 0, 0, 900, 30 }, { 0, 30, 225, 0 }, { 225, 30, 675, 0 } },
    };

    AlverineMainComponentHolder frame (plugin.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        frame.setSize (c.width, c.height);

        EXPECT_EQ (frame.topBarComponent.getBounds(), c.top);
        EXPECT_EQ (frame.sideBarComponent.getBounds(), c.side);
        EXPECT_EQ (frame.generatorView->getBounds(), c.view);
    }
}

TEST_F (AlverineMainComponentHolderTest, AnUnwritableSettingsFolderLeavesTheFrameEmptyAndDeaf)
{
    struct Case
    {
        bool writable;
        bool uiOpened;
    };

    for (const auto c : { Case { true, true }, Case { false, false } })
    {
        SCOPED_TRACE (c.writable ? "writable" : "not writable");
        plugin->settingsFolderNotWritable = ! c.writable;
        plugin->uiHasBeenOpened = false;

        AlverineMainComponentHolder frame (plugin.get());
        EXPECT_EQ (frame.generatorView != nullptr, c.writable);
        EXPECT_EQ (frame.getNumChildComponents(), c.writable ? 3 : 0);

        // The layout skips the missing view.
        frame.setSize (900, 510);
        EXPECT_EQ (frame.sideBarComponent.getBounds(), juce::Rectangle<int> (0, 41, 225, 469));

        // The full-screen component has the model say it was laid out: the frame tells the
        // model that the editor shows, and the generator scrolls to its active preset.
        MessageRecorder generatorMessages (gen());
        plugin->fullScreenWasLaidOut();
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (plugin->uiHasBeenOpened, c.uiOpened);
        EXPECT_EQ (generatorMessages.count (GeneratorModel::scrollToCurrentPatchMessage), c.uiOpened ? 1 : 0);

        // Any other message of the model is not taken for it.
        plugin->uiHasBeenOpened = false;
        plugin->sendActionMessage (PluginModel::repaintEverythingMessage);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_FALSE (plugin->uiHasBeenOpened);
    }
}

TEST_F (AlverineMainComponentHolderTest, PaintsTheBarsInTheirColoursAroundTheView)
{
    AlverineMainComponentHolder frame (plugin.get());
    frame.setSize (900, 510);
    showPage (0);

    const auto image = viewharness::paintComponent (frame);
    const auto at = [&image] (int x, int y) { return image.getPixelAt (x, y); };

    // Side bar: its ground, and its right edge a lighter line over the full height.
    for (const int y : { 45, 300, 509 })
    {
        EXPECT_EQ (at (10, y), Palette::AlverineFrame::sideBarBackground) << "y " << y;
        EXPECT_EQ (at (224, y), Palette::AlverineFrame::sideBarEdge) << "y " << y;
    }

    // Top bar: a gradient from its top colour downwards, ending in a line across the width.
    for (const int x : { 0, 450, 899 })
    {
        EXPECT_TRUE (viewharness::sameColour (at (x, 0), Palette::AlverineFrame::topBarTop)) << "x " << x;
        EXPECT_EQ (at (x, 40), Palette::AlverineFrame::topBarLine) << "x " << x;
        EXPECT_LT (at (x, 2).getBrightness(), at (x, 38).getBrightness()) << "x " << x;
        EXPECT_TRUE (viewharness::sameColour (at (x, 39), Palette::AlverineFrame::topBarBottom, 3)) << "x " << x;
    }

    // The view fills the rest: nothing of the bars' colours there.
    EXPECT_NE (at (500, 300), Palette::AlverineFrame::sideBarBackground);
    EXPECT_NE (at (500, 300), Palette::AlverineFrame::topBarLine);
}
