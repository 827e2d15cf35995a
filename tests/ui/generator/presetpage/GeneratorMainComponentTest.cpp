/*
 * Checks how GeneratorMainComponent stacks one tile per preset in a single column, hides filtered
 * presets and closes the gaps, and keeps its side bar on top. Tiles sit 95 pixels apart from y 17,
 * each 85 high with a 10-pixel gap, so tile i spans 17 + 95 i to 102 + 95 i, and most expected
 * numbers below follow from that. Later tests call setVisibleWindow and then
 * flagVisiblePatchesAndGenerate to decide which presets show and which get rendered. The last test
 * sends the clear and recreate messages that rebuild the tiles.
 */
#include "ui/generator/GeneratorViewFixture.h"

#include "ui/generator/presetpage/GeneratorMainComponent.h"

using GeneratorMainComponentTest = GeneratorViewFixture;

namespace
{
// Collects the y of each visible tile in tile order, so a hidden tile drops out and closed gaps
// show up as steady 95-pixel steps.
juce::Array<int> visibleTileYs (GeneratorMainComponent& list)
{
    juce::Array<int> ys;

    for (auto* tile : list.tiles)
        if (tile->isVisible())
            ys.add (tile->getY());

    return ys;
}
}

TEST_F (GeneratorMainComponentTest, TilesStandInOneColumnAndCloseUpWhenTheFilterHidesSome)
{
    auto presets = addPackagedPresets (5);
    GeneratorMainComponent list (plugin.get());
    list.setBounds (0, 0, 900, 2000);

    ASSERT_EQ (list.tiles.size(), 5);
    EXPECT_EQ (visibleTileYs (list), (juce::Array<int> { 17, 112, 207, 302, 397 }));

    // Every tile is 472 by 85 at x 412, which for a 900-wide list is 900 less 488.
    for (auto* tile : list.tiles)
        EXPECT_EQ (tile->getBounds().withY (0), juce::Rectangle<int> (412, 0, 472, 85));

    presets[1]->setIsCurrentlyAvailable (false);
    presets[3]->setIsCurrentlyAvailable (false);
    // The filter message makes the list read availability again: tiles 1 and 3 are hidden and the
    // three left over take the first three slots.
    list.actionListenerCallback (GeneratorModel::filterPatchesMessage);

    EXPECT_FALSE (list.tiles[1]->isVisible());
    EXPECT_FALSE (list.tiles[3]->isVisible());
    EXPECT_EQ (visibleTileYs (list), (juce::Array<int> { 17, 112, 207 }));
    // Only visible tiles keep an entry in the y map.
    EXPECT_EQ (list.tileYByComponent.size(), 3u);
    // The side bar lies above the tiles, at the list's left edge.
    EXPECT_EQ (list.getChildren().getLast(), &list.sideBar);
    // The side bar is inset one pixel from the left and seven from the top, and is 17 shorter than
    // the uiHeight variable.
    EXPECT_EQ (list.sideBar.getBounds(), juce::Rectangle<int> (1, 7, 377, plugin->getIntVariable ("uiHeight", 0) - 17));
}

TEST_F (GeneratorMainComponentTest, TileColumnStandsByTheListWidthOrAtThirtyForAlverine)
{
    struct Case { bool alverine; int width; int x; };
    // The cases expect x to be the width less 488, but never below 410: 900 gives 412, 1100 gives
    // 612, and 700 would give 212 so it gets 410. Alverine puts x at 30 whatever the width.
    const Case cases[] = { { false, 900, 412 }, { false, 700, 410 }, { false, 1100, 612 }, { true, 900, 30 }, { true, 500, 30 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.alverine ? " alverine" : ""));

        // The identity is switched only at the first Alverine case, and the cases are ordered so
        // every plain one runs before it.
        if (c.alverine && ! plugin->isAlverineIdentity)
            useAlverine();

        // Clearing the models first keeps each case at exactly two presets.
        gen().patchModels.clear();
        addPackagedPresets (2);
        GeneratorMainComponent list (plugin.get());
        list.setBounds (0, 0, c.width, 1000);
        EXPECT_EQ (list.tiles[0]->getX(), c.x);
        EXPECT_EQ (list.tiles[1]->getPosition(), juce::Point<int> (c.x, 112));

        if (c.alverine)
            EXPECT_EQ (list.sideBar.getWidth(), 0);
    }
}

TEST_F (GeneratorMainComponentTest, PresetsShowWhileTheirTilesAreInTheWindowOrTheyAreActive)
{
    auto presets = addPackagedPresets (12);
    GeneratorMainComponent list (plugin.get());
    list.setBounds (0, 0, 900, 17 + 95 * 12);

    struct Case { int top, height; int active; juce::Array<int> showing; };
    // A tile shows when it overlaps the window from top to top + height, with strict edges: in a
    // 0..660 window tile 6 spans 587..672 and shows, while tile 7 starts at 682 and does not.
    const Case cases[] = {
        { 0, 660, -1, { 0, 1, 2, 3, 4, 5, 6 } },           // 587 shows, 682 does not
        { 112, 660, -1, { 1, 2, 3, 4, 5, 6, 7 } },         // top edge on the window's top: seen by its bottom
        { 102, 660, -1, { 1, 2, 3, 4, 5, 6, 7 } },         // tile 0's bottom at exactly the top is not inside
        { 101, 660, -1, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 0, 660, 10, { 0, 1, 2, 3, 4, 5, 6, 10 } },       // the active preset shows wherever it is
        { 500, 200, -1, { 5, 6, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.top) + "+" + juce::String (c.height) + " active " + juce::String (c.active));
        // A null active model means no preset is made to show regardless of the window.
        gen().activePatchModel = c.active >= 0 ? presets[c.active] : nullptr;
        // In the last case the window is 500..700: tile 4 ends at 482 and misses it, and tile 7
        // starts at 682 and reaches in, which gives tiles 5 to 7.
        list.setVisibleWindow (c.top, c.height);
        list.flagVisiblePatchesAndGenerate (false);
        EXPECT_EQ (showingIndices (presets), c.showing);
    }

    // Filtered out, the active preset still shows; the others close up.
    gen().activePatchModel = presets[0];
    presets[0]->setIsCurrentlyAvailable (false);
    list.setVisibleWindow (0, 660);
    list.actionListenerCallback (GeneratorModel::filterPatchesMessage);
    // Tiles 1 to 7 fill the seven slots from 17 to 587, and preset 0 is added because it is the
    // active one.
    EXPECT_EQ (showingIndices (presets), (juce::Array<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ (list.tiles[1]->getY(), 17);
}

TEST_F (GeneratorMainComponentTest, OnlyShowingPresetsThatAreNotRenderedAreRenderedInTheBackground)
{
    auto presets = addPackagedPresets (12);
    GeneratorMainComponent list (plugin.get());
    list.setBounds (0, 0, 900, 17 + 95 * 12);
    settleRenders();

    for (int i = 0; i < presets.size(); ++i)
        EXPECT_EQ (presets[i]->isDataGenerated.load(), i < 7) << i;

    const int rendersOfTheFirstScreen = log.total();
    EXPECT_EQ (rendersOfTheFirstScreen, 7);

    // Scrolled down: the tiles that came into view are rendered, and only they.
    list.setVisibleWindow (500, 660);
    list.flagVisiblePatchesAndGenerate (true);
    settleRenders();
    // The window 500..1160 covers tiles 5 to 11. Tiles 5 and 6 are done already, so 7 to 11 add
    // five renders, for a total of 12.
    EXPECT_EQ (log.total(), 12);

    // Back to the top: everything there is rendered, nothing new is asked for.
    list.setVisibleWindow (0, 660);
    list.flagVisiblePatchesAndGenerate (false);
    // Tiles 0 to 6 are rendered already, so flagging them again queues nothing.
    EXPECT_FALSE (executor().isRequestPending());
    settleRenders();
    EXPECT_EQ (log.total(), 12);
}

TEST_F (GeneratorMainComponentTest, ClearingAndRecreatingTheListLeavesOneTilePerPreset)
{
    auto presets = addPackagedPresets (4);
    GeneratorMainComponent list (plugin.get());
    list.setBounds (0, 0, 900, 800);
    // Counts the children that are not tiles, the side bar among them, so the checks below can
    // tell tiles from the rest.
    const int otherChildren = list.getNumChildComponents() - list.tiles.size();

    // Clearing removes each tile as a child and drops its y entry.
    list.actionListenerCallback (GeneratorModel::clearListMessage);
    EXPECT_EQ (list.tiles.size(), 0);
    EXPECT_TRUE (list.tileYByComponent.empty());
    EXPECT_EQ (list.getNumChildComponents(), otherChildren);

    addPackagedPresets (2);
    // Recreating builds a tile for every model in model order, the four old presets and the two
    // new ones alike.
    list.actionListenerCallback (GeneratorModel::recreateListMessage);
    ASSERT_EQ (list.tiles.size(), 6);
    EXPECT_EQ (list.getNumChildComponents(), otherChildren + 6);

    for (int i = 0; i < gen().patchModels.size(); ++i)
        EXPECT_EQ (list.tiles[i]->getPatchModel(), gen().patchModels[i]);

    // They take their places at the next layout, under the side bar.
    list.resized();
    EXPECT_EQ (visibleTileYs (list), (juce::Array<int> { 17, 112, 207, 302, 397, 492 }));
    // The side bar stays the last child, so it is still painted above tiles that were added after
    // it.
    EXPECT_EQ (list.getChildren().getLast(), &list.sideBar);
}
