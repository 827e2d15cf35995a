/*
 * Tests of the wrapper view that shows one of four generator pages over a background picked by
 * product and page. Each test builds the fixture's model, adds packaged presets, sizes the view to
 * 900 x 510 and calls actionListenerCallback directly with the generator's message identifiers, so
 * the result can be checked at once without pumping the message loop. The checks cover which page
 * is viewed, the tile scroll position, painted pixels and the sidebar-scroll flags. The last test
 * holds one render on a latch to show that a page switch asked for during a run waits for that run
 * to end.
 */
#include "ui/generator/GeneratorViewFixture.h"

#include "ui/generator/GeneratorViewWrapperComponent.h"

using GeneratorViewWrapperComponentTest = GeneratorViewFixture;
using testenv::MessageRecorder;

// Page index 0 shows the chooser, 1 the chord editor and 2 the presets; every other value,
// including 3, 7 and -1, falls back to the package browser. Index 2 appears twice to show that
// switching back to a page works.
TEST_F (GeneratorViewWrapperComponentTest, ShowsThePageTheGeneratorNames)
{
    addPackagedPresets (3);
    GeneratorViewWrapperComponent view (plugin.get());
    view.setBounds (0, 0, 900, 510);

    struct Case { int index; juce::Component* page; };
    const Case cases[] = {
        { 2, &view.presetPage }, { 0, &view.chooserPage }, { 1, &view.editorPage },
        { 3, &view.packageBrowser }, { 2, &view.presetPage }, { 7, &view.packageBrowser }, { -1, &view.packageBrowser },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        // The setter runs first, as the generator would run it, and the field is then forced so
        // that the view reads exactly the case's index.
        gen().setCurrentPageIndex (c.index);
        gen().currentPageIndex = c.index;   // also values the generator would not store
        view.actionListenerCallback (GeneratorModel::pageIndexMessage);
        EXPECT_EQ (view.getViewedComponent(), c.page);

        // The others stay in place, hidden; every page has the view's size.
        for (auto* page : { static_cast<juce::Component*> (&view.chooserPage), static_cast<juce::Component*> (&view.editorPage), static_cast<juce::Component*> (&view.presetPage),
                            static_cast<juce::Component*> (&view.packageBrowser) })
        {
            // The pages differ only in visibility: all stay children of the view and all keep the
            // full bounds.
            EXPECT_EQ (page->isVisible(), page == c.page);
            EXPECT_NE (page->getParentComponent(), nullptr);
            EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 900, 510));
        }
    }
}

// The name is "bg", the product, a page word and "_png": page 0 gives Choose, page 2 gives Main,
// and every other index (1, 3, 9) gives Edit.
TEST_F (GeneratorViewWrapperComponentTest, BackgroundPicturesAreNamedByProductAndPage)
{
    struct Case { const char* product; int page; const char* name; };
    const Case cases[] = {
        { "Tonalyx", 0, "bgTonalyxChoose_png" }, { "Tonalyx", 1, "bgTonalyxEdit_png" }, { "Tonalyx", 2, "bgTonalyxMain_png" },
        { "Tonalyx", 3, "bgTonalyxEdit_png" }, { "Alverine", 9, "bgAlverineEdit_png" }, { "Alverine", 2, "bgAlverineMain_png" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GeneratorViewWrapperComponent::backgroundResourceName (c.product, c.page), c.name);
}

TEST_F (GeneratorViewWrapperComponentTest, TilesPaintInTheirColumnOverTheBackground)
{
    // A known opaque tile colour at full alpha lets the tiles be found in the image by a colour
    // match with tolerance 24.
    plugin->variables.setColour ("cPatchBackground", juce::Colour (0xff2060a0));
    plugin->variables.setDouble ("patchBackgroundAlpha", 1.0);
    addPackagedPresets (3);
    gen().currentPageIndex = 2;
    GeneratorViewWrapperComponent view (plugin.get());
    view.setBounds (0, 0, 900, 510);
    // x 600 falls inside the tile column and x 400 between the side bar and the column. Tiles sit
    // at y 17, 112 and 207, each 85 high, so y 107 lies in the gap after the first tile, y 400
    // lies below the third, and y 60 lies inside the first.
    const auto image = viewharness::paintComponent (view);
    // The background changes only from top to bottom: in the gaps between tiles and below
    // them it is what it is between the side bar and the column.
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (600, 107), image.getPixelAt (400, 107)));
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (600, 400), image.getPixelAt (400, 400))) << "only three tiles";
    EXPECT_FALSE (viewharness::sameColour (image.getPixelAt (600, 60), image.getPixelAt (400, 60)));
    // Within each tile, its background colour shows somewhere along its left part.
    for (int y : { 17, 112, 207 })
    {
        // The box is one tile's area. Its ink must start no further left than 412 and end above
        // the tile's bottom edge, y + 85.
        const auto ink = viewharness::inkOf (image, { 412, y, 472, 85 },
                                             [] (juce::Colour c) { return viewharness::sameColour (c, juce::Colour (0xff2060a0), 24); });
        EXPECT_GT (ink.pixels, 0) << y;
        EXPECT_GE (ink.left, 412);
        EXPECT_LT (ink.bottom, y + 85);
    }
}

// The expected offsets match the active tile's y (17 plus 95 for each tile before it) less 37,
// floored at 0: tile 10 sits at 967 and gives 930, and tile 0 at 17 gives 0.
TEST_F (GeneratorViewWrapperComponentTest, RepeatedPageMessagesScrollToTheActivePresetAgain)
{
    auto presets = addPackagedPresets (20);
    gen().currentPageIndex = 2;
    GeneratorViewWrapperComponent view (plugin.get());
    view.setBounds (0, 0, 900, 510);
    auto& tiles = *view.presetPage.tileViewport;

    struct Case { int active; bool available; int from, to; };
    const Case cases[] = {
        { 0, true, 300, 0 },       // y 17 gives 0
        { 1, true, 300, 75 },      // y 112 gives 75
        { 10, true, 0, 930 },
        { 1, false, 300, 300 },    // filtered out: stays
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.active);
        // The tile list is rebuilt after the availability change, so a filtered-out active preset
        // has no tile and the scroll position stays where it was.
        presets[c.active]->setIsCurrentlyAvailable (c.available);
        view.presetPage.tileList.flagVisiblePatchesAndGenerate (false);
        gen().activePatchModel = presets[c.active];
        tiles.setViewPosition (0, c.from);
        view.actionListenerCallback (GeneratorModel::pageIndexMessage);
        EXPECT_EQ (view.getViewedComponent(), &view.presetPage);
        EXPECT_EQ (tiles.getViewPositionY(), c.to);
        // Availability is restored so that the next case starts with every preset available.
        presets[c.active]->setIsCurrentlyAvailable (true);
    }

    // On another page nothing scrolls.
    gen().currentPageIndex = 3;
    // Page 3 is the package browser, so a scroll request must leave the hidden preset page
    // untouched.
    tiles.setViewPosition (0, 300);
    view.actionListenerCallback (GeneratorModel::scrollToCurrentPatchMessage);
    EXPECT_EQ (tiles.getViewPositionY(), 300);
}

TEST_F (GeneratorViewWrapperComponentTest, ASuppressedSidebarScrollSkipsOnlyTheNextPackageChange)
{
    addPackagedPresets (3);
    gen().currentPageIndex = 2;
    GeneratorViewWrapperComponent view (plugin.get());
    view.setBounds (0, 0, 900, 510);
    // Messages posted while the view was made are delivered first, so that they cannot set the
    // pending flag after the test clears it.
    EXPECT_TRUE (testenv::deliverPostedMessages (2));
    view.presetPage.scrollSidebarPending = false;

    // The suppression flag is used up by exactly one package-name change; the second change
    // scrolls the side bar as usual.
    view.actionListenerCallback (GeneratorModel::suppressSidebarScrollOnceMessage);
    EXPECT_TRUE (view.suppressSidebarScrollOnce);
    view.actionListenerCallback (GeneratorModel::activePackageNameChangedMessage);
    EXPECT_FALSE (view.presetPage.scrollSidebarPending);
    EXPECT_FALSE (view.suppressSidebarScrollOnce);
    view.actionListenerCallback (GeneratorModel::activePackageNameChangedMessage);
    EXPECT_TRUE (view.presetPage.scrollSidebarPending);
}

TEST_F (GeneratorViewWrapperComponentTest, FilteringOnAnotherPageRelaysTheHiddenPresetPageOnly)
{
    auto presets = addPackagedPresets (10);
    gen().currentPageIndex = 0;
    GeneratorViewWrapperComponent view (plugin.get());
    view.setBounds (0, 0, 900, 510);
    view.presetPage.tileViewport->setViewPosition (0, 200);

    for (int i = 0; i < 5; ++i)
        presets[i]->setIsCurrentlyAvailable (false);

    // The filter reaches the hidden preset page although the chooser stays shown: its scroll
    // resets to 0, the first remaining tile (index 5) moves to the top slot at y 17, and the five
    // tiles left fit, so the list is as high as the view.
    view.actionListenerCallback (GeneratorModel::filterPatchesMessage);
    EXPECT_EQ (view.getViewedComponent(), &view.chooserPage);
    EXPECT_EQ (view.presetPage.tileViewport->getViewPositionY(), 0);
    EXPECT_EQ (view.presetPage.tileList.tiles[5]->getY(), 17);
    EXPECT_EQ (view.presetPage.tileList.getHeight(), 510);
}

TEST_F (GeneratorViewWrapperComponentTest, EditChordsWhileARenderRunsReturnsAtOnceAndSwitchesAfterIt)
{
    auto presets = addPackagedPresets (6);
    gen().currentPageIndex = 2;
    GeneratorViewWrapperComponent view (plugin.get());
    view.setBounds (0, 0, 900, 510);
    // The renders started by making the view must finish before the render log is counted as the
    // baseline.
    settleRenders();

    // A render held on a latch the test releases; count renders running at once.
    juce::WaitableEvent release;
    std::atomic<bool> isHeld { false };
    std::atomic<int> running { 0 }, mostAtOnce { 0 };
    // The guard releases the latch and cancels the run even when an assertion fails, so no worker
    // is left waiting.
    const juce::ScopeGuard releaseAtEnd { [&] { release.signal(); executor().cancelAndWait(); } };
    useRender ([&] (PatchModel& patch, const CancellationToken&)
               {
                   // running counts renders now in progress; mostAtOnce keeps the highest count
                   // seen.
                   const int now = ++running;
                   mostAtOnce = juce::jmax (mostAtOnce.load(), now);

                   if (&patch == presets[0])
                   {
                       isHeld = true;
                       release.wait (renderruns::giveUpMs);
                   }

                   --running;
                   return true;
               });

    // With one worker, a second run started by the click would push mostAtOnce above 1.
    executor().setNumThreads (1);
    // Renders of the presets only: the chord editor's "Chords" preset renders on the same workers.
    const auto presetRenders = [&]
    {
        int count = 0;
        for (auto* p : presets)
            count += log.count (p);
        return count;
    };
    const int rendersBefore = presetRenders();
    // Invalidating the renders and showing every preset makes the run render all six of them
    // again.
    gen().invalidateRenders();
    for (auto* p : presets)
        p->setIsShowing (true);
    gen().generatePatchesOutput (true, true, false, {});
    // The debounced run starts from a timer: the message loop runs until it holds.
    ASSERT_TRUE (pumpUntil ([&] { return isHeld.load(); }));
    ASSERT_TRUE (gen().renderTaskRunning.load());

    auto* editChords = viewharness::findButton (view, "Edit chords");
    ASSERT_NE (editChords, nullptr);
    editChords->triggerClick();
    MessageRecorder::pump (30);   // a fixed time: nothing switches while the render is held

    // The click came back with the render still held; nothing switched yet.
    EXPECT_TRUE (executor().isRunning());
    EXPECT_EQ (gen().currentPageIndex, 2);
    EXPECT_EQ (view.getViewedComponent(), &view.presetPage);

    release.signal();
    // Once the held render is released, the run ends and the deferred switch to the chord editor
    // takes place.
    ASSERT_TRUE (pumpUntil ([&] { return gen().currentPageIndex == 1; }));
    EXPECT_FALSE (executor().isRunning());
    EXPECT_EQ (view.getViewedComponent(), &view.editorPage);
    // One worker renders; a render the click started anywhere else would overlap it.
    EXPECT_EQ (mostAtOnce.load(), 1);
    EXPECT_EQ (presetRenders() - rendersBefore, presets.size()) << "each preset once, in one run";
}
