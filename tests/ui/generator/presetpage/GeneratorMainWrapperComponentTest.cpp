/*
 * Checks the frame around the tile list in its two layouts. The plain layout gives one viewport
 * the whole frame and leaves the side list and the bottom bar out. The Alverine layout puts a
 * 311-wide side viewport of packages at the left, the tile viewport to its right, and a bottom bar
 * below both whose height toggles between 158 and 33. Later tests cover scrolling the side list to
 * the active package, either at once or through a posted message, and how scrolling the tile
 * viewport moves the list's window and its side bar and drives the renders.
 */
#include "ui/generator/GeneratorViewFixture.h"

#include "ui/generator/presetpage/GeneratorMainWrapperComponent.h"

using GeneratorMainWrapperComponentTest = GeneratorViewFixture;

TEST_F (GeneratorMainWrapperComponentTest, PlainLayoutGivesTheTilesTheWholeFrame)
{
    addPackagedPresets (3);
    GeneratorMainWrapperComponent frame (plugin.get());
    frame.setBounds (0, 0, 900, 510);

    EXPECT_EQ (frame.tileViewport->getBounds(), juce::Rectangle<int> (0, 0, 900, 510));
    EXPECT_EQ (frame.tileViewport->getScrollBarThickness(), 9);
    // Shorter than the viewport, the list is made as tall as it.
    EXPECT_EQ (frame.tileList.getBounds(), juce::Rectangle<int> (0, 0, 891, 510));
    // Neither the side viewport nor the bottom bar is added to the frame in this layout.
    EXPECT_EQ (frame.sideViewport->getParentComponent(), nullptr);
    EXPECT_EQ (frame.bottomBar.getParentComponent(), nullptr);
    EXPECT_EQ (frame.getBottomHeight(), 0);

    // The bottom bar's toggle means nothing here.
    frame.actionListenerCallback (ModificatorBottomBarHolder::toggleHeightMessage);
    EXPECT_EQ (frame.getBottomHeight(), 0);
    EXPECT_EQ (frame.tileViewport->getBounds(), juce::Rectangle<int> (0, 0, 900, 510));

    addPackagedPresets (20);
    frame.resized();
    // With 23 presets the content outgrows the viewport, so the list takes its own height: 17 + 95
    // * 23 = 2202.
    EXPECT_EQ (frame.tileList.getHeight(), 17 + 95 * 23);
}

TEST_F (GeneratorMainWrapperComponentTest, AlverineLayoutHasTheSideListAndTheBottomBarThatFolds)
{
    useAlverine();
    addPackagedPresets (30, 6);
    GeneratorMainWrapperComponent frame (plugin.get());
    frame.setBounds (0, 0, 675, 469);

    struct Step { int bottom; };
    // The bar starts unfolded at 158. Each toggle switches it between 158 and 33, and the two
    // viewports above it shrink or grow to 469 less the bar's height.
    for (const auto& step : { Step { 158 }, Step { 33 }, Step { 158 } })
    {
        SCOPED_TRACE (step.bottom);
        EXPECT_EQ (frame.bottomBar.getBounds(), juce::Rectangle<int> (0, 469 - step.bottom, 675, step.bottom));
        EXPECT_EQ (frame.sideViewport->getBounds(), juce::Rectangle<int> (0, 0, 311, 469 - step.bottom));
        EXPECT_EQ (frame.tileViewport->getBounds(), juce::Rectangle<int> (311, 0, 364, 469 - step.bottom));
        // The tile list is the tile viewport's 364 less its 9-pixel scroll bar.
        EXPECT_EQ (frame.tileList.getWidth(), 364 - 9);
        // The package list is 20 plus 110 for each of six package rows (96 high with 14 between),
        // and the bar's height does not change it.
        EXPECT_EQ (frame.packageList.getBounds(), juce::Rectangle<int> (0, 0, 311, 20 + 6 * (96 + 14)));
        frame.actionListenerCallback (ModificatorBottomBarHolder::toggleHeightMessage);
    }

    // The frame hears the bar itself.
    frame.bottomBar.sendActionMessage (ModificatorBottomBarHolder::toggleHeightMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // The three toggles in the loop leave the bar at 33, and the message from the bar brings it
    // back to 158.
    EXPECT_EQ (frame.bottomBar.getHeight(), 158);   // folded after the table, unfolded again

    EXPECT_TRUE (frame.sideViewport->isVisible());
    EXPECT_EQ (frame.sideViewport->getParentComponent(), &frame);
    // In Alverine the tiles are placed at x 30 inside the frame as well.
    EXPECT_EQ (frame.tileList.tiles[0]->getX(), 30);
}

TEST_F (GeneratorMainWrapperComponentTest, TheSideListScrollsToTheFocusedPackageLessEighty)
{
    useAlverine();
    addPackagedPresets (8, 8);   // covers at y 20, 130, 240, 350, ...
    GeneratorMainWrapperComponent frame (plugin.get());
    frame.setBounds (0, 0, 675, 469);
    auto& browser = *gen().packageBrowserModel;

    struct Case { juce::String active; int viewY; };
    // Each expected y is the package's top less 80, but never below 0: Pack 3 at 350 gives 270,
    // Pack 2 at 240 gives 160, and Pack 0 at 20 would give -60 so it gets 0. A name that no
    // package has also scrolls to 0.
    const Case cases[] = { { "Pack 0", 0 }, { "Pack 3", 270 }, { "Pack 2", 160 }, { "No such package", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.active);
        // Every case starts at 123, so the expected position shows the scroll was made in that
        // case and not left over from the one before.
        frame.sideViewport->setViewPosition (0, 123);
        gen().activePackageName = c.active;
        frame.performSidebarScrollToFocused();
        EXPECT_EQ (frame.sideViewport->getViewPositionY(), c.viewY);
        // The browser takes the active name as its focus even when no package has that name, and
        // flags exactly the package with that name, if there is one.
        EXPECT_EQ (browser.focusedPackageName, c.active);
        for (auto* p : browser.packages)
            EXPECT_EQ (p->isFocused, p->name == c.active) << p->name;
        // The scroll is done at once, so nothing is left queued.
        EXPECT_FALSE (frame.scrollSidebarPending);
    }
}

TEST_F (GeneratorMainWrapperComponentTest, TheMaybeScrollMovesOnlyToAListedVisiblePackageOutOfView)
{
    useAlverine();
    addPackagedPresets (8, 8);
    GeneratorMainWrapperComponent frame (plugin.get());
    frame.setBounds (0, 0, 675, 469);   // the side list's view is 311 high
    auto& browser = *gen().packageBrowserModel;

    struct Case { juce::String active; bool hidden; int from, to; };
    const Case cases[] = {
        { "Pack 5", false, 0, 490 },         // y 570, out of view: scrolled to 570 - 80
        { "Pack 1", false, 0, 0 },           // in view: stays
        { "Pack 1", false, 200, 200 },       // 130..226 overlaps 200..511: stays
        { "Pack 0", false, 300, 0 },         // above the view: max (0, 20 - 80)
        { "Pack 6", true, 0, 0 },            // filtered out of the list
        { "Unknown", false, 0, 0 },
        { "", false, 100, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.active + (c.hidden ? " hidden" : ""));

        for (auto* p : browser.packages)
            p->isVisible = ! (c.hidden && p->name == c.active);

        frame.resized();
        frame.sideViewport->setViewPosition (0, c.from);
        gen().activePackageName = c.active;
        frame.requestMaybeScrollSidebarToActivePackageIfOffscreenAndVisible();
        EXPECT_EQ (frame.sideViewport->getViewPositionY(), c.from) << "posted, not done at once";
        // Delivering the message runs the check. It scrolls only when the package is listed,
        // visible and outside the 311-high view, and then uses the same top less 80, never below
        // 0.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (frame.sideViewport->getViewPositionY(), c.to);
    }
}

TEST_F (GeneratorMainWrapperComponentTest, ScrollingTheTilesPinsTheWindowAndRendersWhatCameIntoView)
{
    auto presets = addPackagedPresets (20);
    GeneratorMainWrapperComponent frame (plugin.get());
    frame.setBounds (0, 0, 900, 510);
    settleRenders();
    // The window is 660 high, more than the frame's 510, so tiles 0 to 6 show and get rendered.
    EXPECT_EQ (showingIndices (presets), (juce::Array<int> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (log.total(), 7);

    // Moving the viewport starts the list's window at the view position and moves the side bar so
    // it stays 7 pixels below that top: 950 + 7 = 957.
    frame.tileViewport->setViewPosition (0, 950);
    EXPECT_EQ (frame.tileList.visibleTop, 950);
    EXPECT_EQ (frame.tileList.visibleHeight, 660);
    EXPECT_EQ (frame.tileList.sideBar.getPosition(), juce::Point<int> (1, 957));
    // Tile 9 (y 872) reaches in with its bottom at 957; tile 17 (y 1632) lies below 1610.
    // The first run made its first preset the active one, which always shows.
    ASSERT_EQ (gen().activePatchModel, presets[0]);
    EXPECT_EQ (showingIndices (presets), (juce::Array<int> { 0, 9, 10, 11, 12, 13, 14, 15, 16 }));
    settleRenders();
    // Preset 0 was rendered already, so tiles 9 to 16 add eight renders to the first seven, for
    // 15.
    EXPECT_EQ (log.total(), 15);

    frame.tileViewport->setViewPosition (0, 0);
    // Tiles 0 to 6 are rendered already, so going back to the top asks for nothing.
    EXPECT_FALSE (executor().isRequestPending());
    settleRenders();
    EXPECT_EQ (log.total(), 15);

    // A layout keeps the view where it was, within the content.
    frame.tileViewport->setViewPosition (0, 400);
    // Resizing to 1100 wide moves the tiles to x 603, but the view stays at 400, which the
    // 2202-high content still allows.
    frame.setBounds (0, 0, 1100, 660);
    EXPECT_EQ (frame.tileViewport->getViewPositionY(), 400);
    EXPECT_EQ (frame.tileList.tiles[0]->getX(), 1100 - 9 - 488);   // the list leaves room for the scroll bar
    frame.tileList.actionListenerCallback (GeneratorModel::clearListMessage);
    gen().patchModels.removeRange (3, 17);
    frame.tileList.actionListenerCallback (GeneratorModel::recreateListMessage);
    // Removing 14 of the 20 models leaves six. Their 587 pixels fit in the 660-high view, so the
    // list has no room to scroll and the next layout brings the view back to 0.
    frame.resized();
    EXPECT_EQ (frame.tileViewport->getViewPositionY(), 0);
}
