/*
 * Tests the full package browser page, GeneralPackageBrowserComponent. It holds a column of covers
 * under a reset button in packagesViewport, an information panel in infoViewport, an exit cross
 * and three background-picture buttons. Each test makes a plugin through PackagesFixture, adds
 * packages and builds the page at 900 by 510 unless told otherwise. It then checks layout against
 * product variables, scrolling to the focused cover, the panel's text and height, the controls
 * that return to page 2, painting, and when covers and background files are read. makePage
 * replaces the fixture's single page, and TearDown destroys it before the fixture's teardown.
 */
#include "PackagesFixture.h"

#include "support/HangWatchdog.h"
#include "ui/generator/packages/GeneralPackageBrowserComponent.h"
#include "tools/PictureFile.h"
#include "ui/shared/Palette.h"

#include <sys/stat.h>

using testenv::MessageRecorder;

namespace
{
// Flat cover colours; orange is written over a file after reading, to show that it is not read
// again.
const juce::Colour blue { 0xff2040e0 }, green { 0xff20c040 }, orange { 0xfff0a020 };

// Takes a point so that rectangle centres and corners can be passed directly.
juce::Colour pixelAt (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y); }
}

class PackageBrowserPage : public PackagesFixture
{
protected:
    void SetUp() override
    {
        PackagesFixture::SetUp();
        makePlugin();
    }

    // setSize lays the page out, so bounds can be checked on the returned page at once; the
    // assignment destroys any earlier page.
    GeneralPackageBrowserComponent& makePage (int width = 900, int height = 510)
    {
        page = std::make_unique<GeneralPackageBrowserComponent> (plugin.get(), &browser());
        page->setVisible (true);
        page->setSize (width, height);
        return *page;
    }

    // Two-digit names, Package 00 to Package 09 for ten, keep text order and number order the
    // same.
    void addPackages (int count)
    {
        for (int i = 0; i < count; ++i)
            addPackage ("Package " + juce::String (i).paddedLeft ('0', 2), blue);
    }

    // Returns null when no tile shows a package of that name.
    GeneralPackageComponent* tileOf (const juce::String& name)
    {
        for (auto* tile : page->packagesComponent.tiles)
            if (tile->getPackage()->name == name)
                return tile;

        return nullptr;
    }

    // A tile's bounds in the page's coordinates.
    juce::Rectangle<int> onPage (juce::Component& c) { return page->getLocalArea (&c, c.getLocalBounds()); }

    // The page goes before the fixture's teardown, since it was built on the fixture's plugin and
    // browser.
    void TearDown() override
    {
        page.reset();
        PackagesFixture::TearDown();
    }

    std::unique_ptr<GeneralPackageBrowserComponent> page;
};

// Default traced: the column's 328 less 267 leaves 30 on the left. The reset button sits at y 20,
// 25 high, and the first cover 20 below it at 65. Each cover of 96 plus 14 advances 110, ending at
// 285 + 96 + 14 = 395.
TEST_F (PackageBrowserPage, CoversStandInOneColumnBelowTheResetButton)
{
    struct Case
    {
        int packageWidth;   // 0: the default
        juce::StringArray hidden;
        std::vector<juce::Rectangle<int>> tiles;   // visible ones, in list order
        juce::Rectangle<int> resetButton;
        int contentHeight;
    };

    const Case cases[] = {
        { 0, {}, { { 30, 65, 267, 96 }, { 30, 175, 267, 96 }, { 30, 285, 267, 96 } }, { 30, 20, 267, 25 }, 395 },
        // Too wide for 328 less two gaps of 7: 314 wide, 96 x 314 / 400 = 75.36 high.
        { 400, {}, { { 7, 65, 314, 75 }, { 7, 154, 314, 75 }, { 7, 243, 314, 75 } }, { 7, 20, 314, 25 }, 332 },
        { 0, { "B" }, { { 30, 65, 267, 96 }, { 30, 175, 267, 96 } }, { 30, 20, 267, 25 }, 285 },
    };

    for (const auto& c : cases)
    {
        // A fresh plugin for each case; the page built on the previous one was reset at the end of
        // the loop.
        makePlugin();

        if (c.packageWidth > 0)
            plugin->variables.setInt ("packageWidth", c.packageWidth);

        for (auto name : { "A", "B", "C" })
            addPackage (name, blue)->isVisible = ! c.hidden.contains (name);

        auto& p = makePage();
        auto& column = p.packagesComponent;
        std::vector<juce::Rectangle<int>> shown;

        for (auto* tile : column.tiles)
        {
            // Tiles exist for hidden packages too; only their visibility follows the hidden list.
            EXPECT_EQ (tile->isVisible(), ! c.hidden.contains (tile->getPackage()->name));

            if (tile->isVisible())
                shown.push_back (tile->getBounds());
        }

        EXPECT_EQ (shown, c.tiles) << c.packageWidth;
        EXPECT_EQ (column.resetButton.getBounds(), c.resetButton);
        EXPECT_EQ (p.contentHeight, c.contentHeight);
        // Destroyed before the next case's makePlugin replaces the plugin it was built on.
        page.reset();
    }
}

TEST_F (PackageBrowserPage, PanelsAndTheExitCrossFollowTheBorderSize)
{
    struct Case
    {
        int border, width, height;
        juce::Rectangle<int> packages, info, exit;
    };

    // Traced for border 20: the covers' panel is 336 wide at (20, 20) and 510 - 40 = 470 high. The
    // information panel takes the rest, 900 - 40 - 336 = 524. The 30-pixel cross sits at (900 - 20
    // - 20, 20 - 10) = (860, 10).
    const Case cases[] = {
        { 20, 900, 510, { 20, 20, 336, 470 }, { 356, 20, 524, 470 }, { 860, 10, 30, 30 } },
        { 15, 900, 510, { 15, 15, 336, 480 }, { 351, 15, 534, 480 }, { 865, 5, 30, 30 } },
        // Below 15 the cross keeps 14 from the edges: (W - 34, 4).
        { 10, 1100, 660, { 10, 10, 336, 640 }, { 346, 10, 744, 640 }, { 1066, 4, 30, 30 } },
    };

    // Packages are added once; each case only rebuilds the page with a new border.
    addPackages (2);

    for (const auto& c : cases)
    {
        plugin->variables.setInt ("packageBrowserBorderSize", c.border);
        auto& p = makePage (c.width, c.height);
        // Read from the viewport, so the expectations hold for any scroll-bar thickness.
        const int s = p.packagesViewport.getScrollBarThickness();

        EXPECT_EQ (p.packagesViewport.getBounds(), c.packages) << c.border;
        EXPECT_EQ (p.infoViewport.getBounds(), c.info) << c.border;
        EXPECT_EQ (p.exitButton.getBounds(), c.exit) << c.border;
        // The column and its background button leave room for the scroll bar; the information
        // panel and its button do not.
        EXPECT_EQ (p.bg1Button.getBounds(), c.packages.withWidth (336 - s));
        EXPECT_EQ (p.bg2Button.getBounds(), c.info);
        EXPECT_EQ (p.packagesComponent.getBounds(), juce::Rectangle<int> (0, 0, 336 - s, c.packages.getHeight()));
        EXPECT_EQ (p.infoComponent.getBounds(), juce::Rectangle<int> (0, 0, c.info.getWidth(), c.info.getHeight()));
    }
}

TEST_F (PackageBrowserPage, WithoutVisiblePackagesTheColumnHoldsOnlyTheResetButton)
{
    addPackage ("A", blue)->isVisible = false;
    addPackage ("B", blue)->isVisible = false;

    auto& p = makePage();

    // With no visible cover the content height is 0, yet the column is stretched to fill its
    // viewport.
    EXPECT_EQ (p.contentHeight, 0);
    EXPECT_EQ (p.packagesComponent.getHeight(), p.packagesViewport.getHeight());

    juce::Array<juce::Component*> shown;
    // Only visible children are collected, since hidden tiles stay children.
    for (auto* child : p.packagesComponent.getChildren())
        if (child->isVisible())
            shown.add (child);

    EXPECT_EQ (shown, juce::Array<juce::Component*> ({ &p.packagesComponent.resetButton }));
}

TEST_F (PackageBrowserPage, ThePendingScrollBringsTheFocusedCoverIntoViewOnce)
{
    addPackages (10);   // covers at 65 + 110 k, content 1165 high in a viewport of 470
    auto& p = makePage();

    struct Case
    {
        const char* focused;   // null: none
        int viewY;
    };

    const Case cases[] = {
        { nullptr, 0 },
        { "Package 00", 0 },     // y 65
        { "Package 04", 405 },   // y 505, 100 above it
        { "Package 09", 695 },   // y 1055: as far as the column scrolls
    };

    for (const auto& c : cases)
    {
        // A name that no package bears stands for no focus; the pending scroll then goes to the
        // top.
        browser().setFocusedPackageName (c.focused != nullptr ? c.focused : "no such package");
        // Each case starts from 300, so a scroll in either direction shows.
        p.packagesViewport.setViewPosition (0, 300);

        // The flag is set by hand so that the next setDisplayFromModel performs one scroll.
        p.scrollToFocusedPending = true;
        p.setDisplayFromModel();
        EXPECT_EQ (p.packagesViewport.getViewPositionY(), c.viewY) << (c.focused != nullptr ? c.focused : "none");
        // The scroll clears the flag that caused it.
        EXPECT_FALSE (p.scrollToFocusedPending);

        // Done once: the user's own scrolling stays.
        p.packagesViewport.setViewPosition (0, 120);
        p.setDisplayFromModel();
        // Without the flag, the same call leaves the user's position alone.
        EXPECT_EQ (p.packagesViewport.getViewPositionY(), 120);
    }
}

TEST_F (PackageBrowserPage, TheInformationPanelShowsTheFocusedPackage)
{
    // The whitespace around this description is expected to be trimmed before display.
    auto* pads = addPackage ("Pads", blue, "  Warm pads for slow songs.\n\n ");
    addPackage ("Keys", blue, "Keys only.");
    // Only Pads has family text; it is expected after the description and a blank line.
    pads->presetFamiliesText = "Available preset families in this package:\n- Warm\n";
    auto& p = makePage();
    auto& info = p.infoComponent;

    // Nothing is focused yet, so the title starts empty.
    EXPECT_EQ (info.titleLabel.getText(), "");

    browser().setFocusedPackageName ("Pads");
    settle();
    EXPECT_EQ (info.titleLabel.getText(), "Pads");
    EXPECT_EQ (info.descriptionLabel.getText(),
               "Warm pads for slow songs.\n\nAvailable preset families in this package:\n- Warm\n");

    browser().setFocusedPackageName ("Keys");
    settle();
    EXPECT_EQ (info.titleLabel.getText(), "Keys");
    EXPECT_EQ (info.descriptionLabel.getText(), "Keys only.");

    // No package bears the name: the panel keeps what it shows.
    browser().setFocusedPackageName ("Nothing");
    settle();
    // The title stays Keys rather than being cleared.
    EXPECT_EQ (info.titleLabel.getText(), "Keys");

    // Inside the 524-wide panel, a margin of 30 on each side leaves 464 for the title; the
    // 200-wide load button sits at y 70 and the description starts at y 130.
    EXPECT_EQ (info.titleLabel.getBounds(), juce::Rectangle<int> (30, 30, 464, 30));
    EXPECT_EQ (info.loadButton.getBounds(), juce::Rectangle<int> (30, 70, 200, 30));
    EXPECT_EQ (info.descriptionLabel.getPosition(), juce::Point<int> (30, 130));
}

TEST_F (PackageBrowserPage, ALongDescriptionMakesTheInformationScroll)
{
    juce::StringArray lines;
    for (int i = 0; i < 80; ++i)
        lines.add ("Line " + juce::String (i) + " of a long description.");

    addPackage ("Short", blue, "One line.");
    addPackage ("Long", blue, lines.joinIntoString ("\n"));
    auto& p = makePage();
    // Read so the expectations hold for any scroll-bar thickness.
    const int s = p.infoViewport.getScrollBarThickness();

    browser().setFocusedPackageName ("Short");
    settle();
    EXPECT_LT (p.infoHeight, 470);
    // Short content fills the whole 524 by 470 viewport, so the panel cannot scroll.
    EXPECT_EQ (p.infoComponent.getBounds(), juce::Rectangle<int> (0, 0, 524, 470));
    EXPECT_FALSE (p.infoViewport.canScrollVertically());

    browser().setFocusedPackageName ("Long");
    settle();
    EXPECT_GT (p.infoHeight, 470);
    // Long content loses the scroll bar's width and takes infoHeight, which exceeds the viewport.
    EXPECT_EQ (p.infoComponent.getBounds(), juce::Rectangle<int> (0, 0, 524 - s, p.infoHeight));
    EXPECT_TRUE (p.infoViewport.canScrollVertically());
    // infoHeight is the description's height plus 140; the description itself starts at y 130.
    EXPECT_EQ (p.infoHeight, p.infoComponent.descriptionHeight + 140);
    // At least 15 pixels for each of the 80 lines.
    EXPECT_GE (p.infoComponent.descriptionLabel.getHeight(), 80 * 15);
}

TEST_F (PackageBrowserPage, AHiddenPageLeavesFocusChangesToTheInformationPanel)
{
    juce::StringArray lines;
    for (int i = 0; i < 80; ++i)
        lines.add ("Line " + juce::String (i));

    addPackage ("Long", blue, lines.joinIntoString ("\n"));
    // Doubled line breaks make Longer's description taller than Long's.
    addPackage ("Longer", blue, lines.joinIntoString ("\n\n"));
    auto& p = makePage();
    const int startHeight = p.infoHeight;

    // While the page is hidden, the title follows focus but the panel height is not recomputed.
    p.setVisible (false);
    browser().setFocusedPackageName ("Long");
    settle();
    EXPECT_EQ (p.infoComponent.titleLabel.getText(), "Long");
    EXPECT_EQ (p.infoHeight, startHeight);

    p.setVisible (true);
    browser().setFocusedPackageName ("Longer");
    settle();
    // Shown again, the page recomputes the height for Longer.
    EXPECT_GT (p.infoHeight, startHeight);
}

TEST_F (PackageBrowserPage, ACoverClickFocusesItsPackage)
{
    addPackage ("Keys", blue);
    addPackage ("Pads", green);

    // A left click and a right click must both focus the cover.
    for (auto mods : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        // Keys is focused before each page is built, so the click on Pads is a real change.
        browser().setFocusedPackageName ("Keys");
        auto& p = makePage();
        settle();
        auto* pads = tileOf ("Pads");
        // One recorder on the browser and one on the Pads package, each counting its own messages.
        MessageRecorder listMessages (browser()), padsMessages (*pads->getPackage());

        const auto centre = onPage (*pads).getCentre();
        auto* target = p.getComponentAt (centre);
        // Confirms that the tile itself receives a click at that point, not something laid over
        // it.
        ASSERT_EQ (target, pads);
        // The page point is turned into the tile's coordinates for the click.
        viewharness::click (*pads, pads->getLocalPoint (page.get(), centre).toFloat(), mods);
        settle();

        EXPECT_EQ (browser().focusedPackageName, "Pads");
        EXPECT_TRUE (pads->getPackage()->isFocused);
        EXPECT_EQ (padsMessages.count (PackageModel::setAsFocusedPackageMessage), 1);
        EXPECT_EQ (listMessages.count (PackageBrowserModel::focusedPackageChangedMessage), 1);
        // A single click only focuses; the generator is expected to stay on page 0.
        EXPECT_EQ (gen().currentPageIndex, 0);
    }
}

TEST_F (PackageBrowserPage, ControlsReturnToThePresets)
{
    enum class Control { doubleClick, loadButton, resetButton, exitButton };

    struct Case
    {
        Control control;
        const char* search;
        const char* activePackage;
        bool tagsCleared;
    };

    // Double-click and the load button make Pads active through a pkg() search. Reset clears the
    // search and picks the general collection. Exit keeps the search and the tags.
    const Case cases[] = {
        { Control::doubleClick, "pkg(Pads)", "Pads", true },
        { Control::loadButton, "pkg(Pads)", "Pads", true },
        { Control::resetButton, "", GeneratorModel::generalCollection, true },
        { Control::exitButton, "old", GeneratorModel::generalCollection, false },
    };

    addPackage ("Keys", blue);
    addPackage ("Pads", green);

    for (const auto& c : cases)
    {
        auto& g = gen();
        // Starting on page 3 with a search and a tag makes each control's move to page 2 and its
        // effect on the filters visible.
        g.currentPageIndex = 3;
        g.searchString = "old";
        g.selectedTags = { "House" };
        g.activePackageName = GeneratorModel::generalCollection;
        browser().setFocusedPackageName ("Pads");
        auto& p = makePage();
        // Settled before recording, so only the control's messages are counted.
        settle();
        MessageRecorder messages (g);

        switch (c.control)
        {
            case Control::doubleClick:
            {
                auto* tile = tileOf ("Pads");
                // The double-click goes straight to the tile's handler at a point inside it.
                tile->mouseDoubleClick (viewharness::mouseEventAt (*tile, { 10.0f, 10.0f }));
                break;
            }
            case Control::loadButton:  viewharness::clickButton (p.infoComponent.loadButton); break;
            case Control::resetButton: viewharness::clickButton (p.packagesComponent.resetButton); break;
            case Control::exitButton:  viewharness::clickButton (p.exitButton); break;
        }

        settle();
        EXPECT_EQ (g.currentPageIndex, 2);
        // Each control sends exactly one page-change message.
        EXPECT_EQ (messages.count (GeneratorModel::pageIndexMessage), 1);
        EXPECT_EQ (g.searchString, c.search);
        EXPECT_EQ (g.activePackageName, c.activePackage);
        EXPECT_EQ (g.selectedTags.isEmpty(), c.tagsCleared);
        // No control changes which package is focused.
        EXPECT_EQ (browser().focusedPackageName, "Pads");
    }
}

TEST_F (PackageBrowserPage, LeavingWithoutAFocusedPackageShowsTheGeneralCollection)
{
    addPackage ("Keys", blue);
    auto& g = gen();
    g.currentPageIndex = 3;
    g.activePackageName = "Keys";
    auto& p = makePage();

    // Called directly with no package focused.
    p.exitBrowserView();

    // With nothing focused, the search names no package and the general collection becomes active.
    EXPECT_EQ (g.searchString, "pkg()");
    EXPECT_EQ (g.activePackageName, GeneratorModel::generalCollection);
    EXPECT_EQ (g.currentPageIndex, 2);
}

TEST_F (PackageBrowserPage, PaintingShowsCoversTheFocusFrameAndTheFills)
{
    addPackage ("Blue", blue);
    addPackage ("Broken");
    // A cover file that holds text, which cannot be decoded.
    ASSERT_TRUE (packagesFolder().getChildFile ("Broken.jpg").replaceWithText ("not a picture"));
    addPackage ("Green", green);
    browser().setFocusedPackageName ("Green");

    auto& p = makePage();
    const auto image = viewharness::paintComponent (p);
    const auto blueTile = onPage (*tileOf ("Blue")), brokenTile = onPage (*tileOf ("Broken")),
               greenTile = onPage (*tileOf ("Green"));

    EXPECT_EQ (pixelAt (image, blueTile.getCentre()), blue);
    EXPECT_EQ (pixelAt (image, blueTile.getTopLeft() + juce::Point<int> (1, 1)), blue);
    // An undecodable cover paints the missing-cover colour.
    EXPECT_EQ (pixelAt (image, brokenTile.getCentre()), Palette::PackageViews::coverMissing);
    EXPECT_EQ (pixelAt (image, greenTile.getCentre()), green);
    // Frame at 1 and 2 pixels in from the corners and cover again at 4, as in the side list.
    EXPECT_EQ (pixelAt (image, greenTile.getTopLeft() + juce::Point<int> (1, 1)), Palette::PackageViews::focusFrame);
    EXPECT_EQ (pixelAt (image, greenTile.getBottomRight() - juce::Point<int> (2, 2)), Palette::PackageViews::focusFrame);
    EXPECT_EQ (pixelAt (image, greenTile.getTopLeft() + juce::Point<int> (4, 4)), green);

    // Below the covers the column's own fill, on the right the panel's.
    EXPECT_EQ (pixelAt (image, { 100, 480 }), Palette::PackageViews::coverColumn);
    // x 870 lies in the information panel, which spans 356 to 880.
    EXPECT_EQ (pixelAt (image, { 870, 480 }), Palette::PackageViews::infoPanel);
    // The shade outside the panels, the frame's line just outside them.
    EXPECT_TRUE (viewharness::sameColourAndAlpha (pixelAt (image, { 10, 250 }), Palette::PackageViews::pageShade));
    // x 18 lies just left of the column's panel at 20, where a frame line is expected.
    EXPECT_GT (pixelAt (image, { 18, 250 }).getBrightness(), 0.05f);
    // The exit cross is drawn.
    EXPECT_GT (viewharness::inkOf (image, p.exitButton.getBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.9f; }).pixels, 20);
}

TEST_F (PackageBrowserPage, BackgroundPicturesTakeThePlaceOfThePanelFills)
{
    // As the pixel checks below show, pictures 0, 1 and 2 fill the page, the column and the
    // information panel.
    writePicture (dataFolder().getChildFile ("bgBrowser0.png"), orange);
    writePicture (dataFolder().getChildFile ("bgBrowser1.png"), blue);
    writePicture (dataFolder().getChildFile ("bgBrowser2.png"), green);
    addPackage ("Keys", blue);

    auto& p = makePage();
    const auto image = viewharness::paintComponent (p);

    EXPECT_TRUE (p.bg0Button.isVisible());
    EXPECT_TRUE (p.bg1Button.isVisible());
    EXPECT_TRUE (p.bg2Button.isVisible());
    // With pictures present, neither panel paints its own fill.
    EXPECT_FALSE (p.packagesComponent.paintsBackground);
    EXPECT_FALSE (p.infoComponent.paintsBackground);
    // x 5 lies outside both panels, where the page picture shows.
    EXPECT_EQ (pixelAt (image, { 5, 250 }), orange);
    EXPECT_EQ (pixelAt (image, { 100, 480 }), blue);
    EXPECT_EQ (pixelAt (image, { 870, 480 }), green);
}

// The pictures are read by name from the data folder, where anything may lie in their
// place: only a regular file holding a picture of a size the page could show is used.
TEST_F (PackageBrowserPage, BackgroundFilesThatAreNoFitPictureLeaveTheirButtonsHidden)
{
    // A PNG header that claims 30000 by 30000, a size the page is expected to refuse.
    const auto header = testpictures::pngHeader (30000, 30000);
    ASSERT_TRUE (dataFolder().getChildFile ("bgBrowser0.png").replaceWithData (header.getData(), header.getSize()));
    // A FIFO in place of a picture; opening it for reading would block while no writer exists.
    ASSERT_EQ (::mkfifo (dataFolder().getChildFile ("bgBrowser1.png").getFullPathName().toRawUTF8(), 0600), 0);
    // A directory in place of the third picture.
    ASSERT_TRUE (dataFolder().getChildFile ("bgBrowser2.png").createDirectory().wasOk());
    addPackage ("Keys", blue);

    // Fails the test if building the page hangs on the FIFO.
    testenv::HangWatchdog watchdog ("the package browser reading a FIFO as its background");
    auto& p = makePage();

    EXPECT_FALSE (p.bg0Button.isVisible());
    EXPECT_FALSE (p.bg1Button.isVisible());
    EXPECT_FALSE (p.bg2Button.isVisible());
    // With no picture used, both panels paint their own fills again.
    EXPECT_TRUE (p.packagesComponent.paintsBackground);
    EXPECT_TRUE (p.infoComponent.paintsBackground);

    const auto image = viewharness::paintComponent (p);
    EXPECT_EQ (pixelAt (image, { 100, 480 }), Palette::PackageViews::coverColumn);
}

TEST_F (PackageBrowserPage, CoversAreReadOnceNotWhenPainting)
{
    addPackage ("Keys", blue);
    auto& p = makePage();

    // Changed after the page was built; the paint must still show the blue read at construction.
    writePicture (packagesFolder().getChildFile ("Keys.jpg"), orange);
    const auto image = viewharness::paintComponent (p);

    EXPECT_EQ (pixelAt (image, onPage (*tileOf ("Keys")).getCentre()), blue);
}

// The generator view builds the page hidden: it decodes no cover until it is shown
// (setDisplayFromModel), then each once, however often it is shown and painted again.
TEST_F (PackageBrowserPage, APageBuiltHiddenDecodesCoversOnlyWhenShown)
{
    // A first page takes what every page shares, decoded once per process.
    makePage();

    addPackage ("Keys", blue);
    addPackage ("Pads", green);

    // The decode counter is shared, so only the change from here is checked.
    const auto before = PictureFile::decodeCount();
    // The false argument is what builds the page hidden; setVisible and setSize below decode
    // nothing.
    page = std::make_unique<GeneralPackageBrowserComponent> (plugin.get(), &browser(), false);
    page->setVisible (true);
    page->setSize (900, 510);
    EXPECT_EQ (PictureFile::decodeCount(), before);
    // The tile has no cover image yet.
    EXPECT_FALSE (tileOf ("Keys")->getCover().isValid());

    page->setDisplayFromModel();
    // Showing the page decodes each of the two covers once.
    EXPECT_EQ (PictureFile::decodeCount(), before + 2);

    // Read when shown, not when painted.
    writePicture (packagesFolder().getChildFile ("Keys.jpg"), orange);
    const auto image = viewharness::paintComponent (*page);
    // Painted after the file changed, the page still shows the blue decoded when it was shown.
    EXPECT_EQ (pixelAt (image, onPage (*tileOf ("Keys")).getCentre()), blue);
    EXPECT_EQ (pixelAt (image, onPage (*tileOf ("Pads")).getCentre()), green);

    page->setDisplayFromModel();
    viewharness::paintComponent (*page);
    // Showing and painting again decode nothing more.
    EXPECT_EQ (PictureFile::decodeCount(), before + 2);
}

TEST_F (PackageBrowserPage, TheColumnsScrollBarTakesItsColoursFromTheProduct)
{
    addPackage ("Keys", blue);

    {
        // Cleared variables leave both scroll colours undefined.
        plugin->variables = ProductVariables();
        // This reference belongs to this page's bar and is not used after the makePage below
        // replaces the page.
        auto& bar = makePage().packagesViewport.getVerticalScrollBar();
        // Undefined, they keep colours of their own rather than the usual black.
        EXPECT_EQ (bar.findColour (juce::ScrollBar::trackColourId), juce::Colour (0xff181919));
        EXPECT_EQ (bar.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff20828a));
    }

    plugin->variables.setColour ("packageBrowserScrollColourBackground", orange);
    plugin->variables.setColour ("packageBrowserScrollColour", green);
    // A new page reads the product's scroll colours when it is built.
    auto& bar = makePage().packagesViewport.getVerticalScrollBar();
    EXPECT_EQ (bar.findColour (juce::ScrollBar::trackColourId), orange);
    EXPECT_EQ (bar.findColour (juce::ScrollBar::thumbColourId), green);
}
