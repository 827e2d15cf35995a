/*
 * Tests the side list of package covers that AlverinePackagesComponent builds. Each test makes a
 * plugin through PackagesFixture, adds packages and presets, builds the list and lays it out for a
 * width. It then checks item bounds, list height, browser and generator state, broadcast messages
 * or painted pixels. The fixture holds one list in `list`: makeList replaces it and TearDown
 * destroys it before the fixture's own teardown. Changes that reach the list through broadcast
 * messages are followed by settle(), so queued callbacks have run before anything is checked.
 */
#include "PackagesFixture.h"

#include "ui/generator/packages/AlverinePackagesComponent.h"
#include "tools/PictureFile.h"
#include "ui/shared/Palette.h"

#include <functional>

using testenv::MessageRecorder;

namespace
{
// Flat cover colours that the paint checks compare with item centres; orange is written later, to
// show that a cover is not read again.
const juce::Colour blue { 0xff2040e0 }, green { 0xff20c040 }, orange { 0xfff0a020 };

// Runs a function for every message of a broadcaster.
struct OnMessage : juce::ActionListener
{
    // Registers with the broadcaster on construction and removes itself on destruction, so it
    // hears messages only while in scope; only a reference is kept, so the broadcaster must
    // outlive it.
    OnMessage (juce::ActionBroadcaster& b, std::function<void (const juce::String&)> f) : broadcaster (b), onMessage (std::move (f))
    {
        broadcaster.addActionListener (this);
    }

    ~OnMessage() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { onMessage (message); }

    juce::ActionBroadcaster& broadcaster;
    std::function<void (const juce::String&)> onMessage;
};
}

class PackageSideList : public PackagesFixture
{
protected:
    void SetUp() override
    {
        PackagesFixture::SetUp();
        makePlugin ("Alverine");
        // A fatal failure in SetUp keeps the test body from running against a plugin of another
        // product.
        ASSERT_TRUE (plugin->isAlverineIdentity);
    }

    void TearDown() override
    {
        // The list goes before the fixture's teardown runs, since it was built on the fixture's
        // plugin.
        list.reset();
        PackagesFixture::TearDown();
    }

    AlverinePackagesComponent& makeList()
    {
        // Assigning destroys any earlier list, so itemOf and the checks always see the latest one.
        list = std::make_unique<AlverinePackagesComponent> (plugin.get());
        list->setVisible (true);
        return *list;
    }

    // Lays the list out for width and sizes it as the preset page does.
    void layOut (int width)
    {
        // layoutForWidth computes the item bounds; getListHeight is read only afterwards because
        // it follows from that layout.
        list->layoutForWidth (width);
        list->setBounds (0, 0, width, list->getListHeight());
    }

    // Callers dereference the result, so the name must belong to an item.
    AlverinePackageItem* itemOf (const juce::String& name) { return list->findFirstItemNamed (name); }

    juce::StringArray packageNames()
    {
        juce::StringArray names;
        for (auto* package : browser().packages)
            names.add (package->name);
        return names;
    }

    std::unique_ptr<AlverinePackagesComponent> list;
};

// Default width traced: 311 less two margins of 22 leaves 267 at x 22. Each cover of 96 plus a gap
// of 14 advances 110, so three covers end at 240 + 96 + 14 = 350.
TEST_F (PackageSideList, CoversStandInAColumnForTheListWidth)
{
    struct Case
    {
        std::vector<int> widths;   // laid out for each in turn
        int packageWidth;          // 0: the default
        juce::StringArray hidden;
        std::vector<juce::Rectangle<int>> items;   // empty: hidden
        int listHeight;
    };

    // Empty rectangle that marks an item expected to be hidden.
    const juce::Rectangle<int> none;
    const Case cases[] = {
        { { 311 }, 0, {}, { { 22, 20, 267, 96 }, { 22, 130, 267, 96 }, { 22, 240, 267, 96 } }, 350 },
        // 311 less two margins of 7 is 297; 96 x 297 / 400 = 71.28.
        { { 311 }, 400, {}, { { 7, 20, 297, 71 }, { 7, 105, 297, 71 }, { 7, 190, 297, 71 } }, 275 },
        { { 311 }, 0, { "A", "B", "C" }, { none, none, none }, 20 },
        { { 311 }, 0, { "B" }, { { 22, 20, 267, 96 }, none, { 22, 130, 267, 96 } }, 240 },
        // Shrunk for 186 (96 x 186 / 267 = 66.9), and not enlarged again.
        { { 200, 311 }, 0, {}, { { 62, 20, 186, 67 }, { 62, 101, 186, 67 }, { 62, 182, 186, 67 } }, 263 },
        // A column without room (not laid out yet) leaves the covers as they are.
        { { 0, 311 }, 0, {}, { { 22, 20, 267, 96 }, { 22, 130, 267, 96 }, { 22, 240, 267, 96 } }, 350 },
    };

    for (const auto& c : cases)
    {
        // The old list goes before makePlugin replaces the plugin it was built on.
        list.reset();
        makePlugin ("Alverine");

        // Only a positive width is written, so case 0 keeps the product's default.
        if (c.packageWidth > 0)
            plugin->variables.setInt ("packageWidth", c.packageWidth);

        for (auto name : { "A", "B", "C" })
            addPackage (name, blue)->isVisible = ! c.hidden.contains (name);

        makeList();

        // A second width tests that a narrower layout sticks: after 200 the covers are 186 wide,
        // and at 311 they are centred at (311 - 186) / 2 = 62 with pitch 67 + 14 = 81, ending at
        // 182 + 67 + 14 = 263.
        for (int width : c.widths)
            layOut (width);

        EXPECT_EQ (list->getListHeight(), c.listHeight) << c.widths.front() << " " << c.packageWidth;
        EXPECT_EQ (list->getHeight(), c.listHeight);
        // Hidden packages still get an item, so there are always three, told apart only by
        // visibility.
        ASSERT_EQ (list->items.size(), 3);

        for (int i = 0; i < 3; ++i)
        {
            auto* item = list->items[i];
            const bool shown = ! c.items[(size_t) i].isEmpty();
            EXPECT_EQ (item->isVisible(), shown) << i;

            if (shown)
            {
                // The kept bounds and the component's bounds must both match, so storedBounds
                // cannot go stale.
                EXPECT_EQ (item->storedBounds, c.items[(size_t) i]) << i;
                EXPECT_EQ (item->getBounds(), c.items[(size_t) i]) << i;
            }
        }
    }
}

TEST_F (PackageSideList, AnEmptyPackageListIsFilledFromThePresets)
{
    for (auto [name, package] : { std::pair { "One", "b" }, { "Two", "Keys" }, { "Three", "B" }, { "Four", "b" },
                                  { "Five", "Atmos" } })
        addPreset (name, package);

    // The active package is expected to become the focused one once the list fills the browser.
    gen().activePackageName = "Keys";
    auto& l = makeList();

    const auto names = packageNames();
    ASSERT_EQ (names.size(), 4) << names.joinIntoString (",");
    EXPECT_EQ (names[0], "Atmos");
    // The expected order ignores case, which leaves b and B in either order while keeping both.
    EXPECT_TRUE ((names[1] == "b" && names[2] == "B") || (names[1] == "B" && names[2] == "b")) << names.joinIntoString (",");
    EXPECT_EQ (names[3], "Keys");
    EXPECT_EQ (browser().focusedPackageName, "Keys");

    ASSERT_EQ (l.items.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (l.items[i]->getPackage(), browser().packages[i]);

    // Keys comes last in that order, so its item is the focused one.
    EXPECT_EQ (l.findFirstFocusedItem(), l.items[3]);
}

TEST_F (PackageSideList, AListThatHasPackagesIsNotFilledFromThePresets)
{
    addPackage ("Only");
    // Keys would only appear if the list filled itself from presets, which a non-empty list must
    // not do.
    addPreset ("One", "Keys");

    auto& l = makeList();

    EXPECT_EQ (packageNames(), juce::StringArray ({ "Only" }));
    EXPECT_EQ (l.items.size(), 1);
}

TEST_F (PackageSideList, AClickFocusesThePackageAndPreviewsOneOfItsPresets)
{
    struct Case
    {
        const char* clicked;
        const char* search;
        bool messagesOn;
        const char* activePreset;   // before the click: "Pad 1"
    };

    // Keys holds Hard 1 then Soft 1, so a Soft search leaves Soft 1 first, and a Nothing search
    // falls back to Hard 1.
    const Case cases[] = {
        { "Pads", "", true, "Pad 1" },
        // The first preset of the package that the filter leaves...
        { "Keys", "Soft", true, "Soft 1" },
        // ...else its first preset.
        { "Keys", "Nothing", true, "Hard 1" },
        // A package without presets changes only focus, filter and active package.
        { "Empty", "", true, "Pad 1" },
        { "Keys", "", false, "Hard 1" },
    };

    for (const auto& c : cases)
    {
        list.reset();
        makePlugin ("Alverine");

        for (auto name : { "Empty", "Keys", "Pads" })
            addPackage (name);

        addPreset ("Pad 1", "Pads");
        auto* hard = addPreset ("Hard 1", "Keys");
        auto* soft = addPreset ("Soft 1", "Keys");
        auto& g = gen();
        // Pad 1 is made active first, so a click that picks no preset leaves it in place.
        g.setActivePatchModel (g.patchModels[0], false);
        g.searchString = c.search;
        g.messagesEnabled = c.messagesOn;
        makeList();
        layOut (311);
        // Setup messages are flushed before recording starts, so only the click's messages are
        // counted.
        settle();
        MessageRecorder messages (g);

        viewharness::click (*itemOf (c.clicked));
        settle();

        EXPECT_EQ (browser().focusedPackageName, c.clicked);
        EXPECT_TRUE (itemOf (c.clicked)->getPackage()->isFocused);
        EXPECT_EQ (g.activePackageName, c.clicked);
        ASSERT_NE (g.activePatchModel, nullptr);
        EXPECT_EQ (g.activePatchModel->name, c.activePreset) << c.clicked << " " << c.search;

        // The filter ran for the new package.
        if (juce::String (c.clicked) == "Keys")
        {
            // Soft passes both the Soft filter and the empty one; Hard passes only the empty one.
            EXPECT_EQ (soft->isCurrentlyAvailable.load(), juce::String (c.search) != "Nothing");
            EXPECT_EQ (hard->isCurrentlyAvailable.load(), juce::String (c.search).isEmpty());
        }

        // The side list must not scroll for the active-package change it caused.
        const int suppress = messages.messages.indexOf (GeneratorModel::suppressSidebarScrollOnceMessage);
        // Suppression must come before the change so that a listener can skip its scroll. For Pads
        // no change message is expected, yet suppression is still sent once.
        const int changed = messages.messages.indexOf (GeneratorModel::activePackageNameChangedMessage);

        if (c.messagesOn)
        {
            EXPECT_EQ (messages.count (GeneratorModel::suppressSidebarScrollOnceMessage), 1);
            EXPECT_GE (suppress, 0);
            EXPECT_EQ (changed >= 0, juce::String (c.clicked) != "Pads");
            if (changed >= 0)
                EXPECT_LT (suppress, changed);
        }
        else
        {
            // With messages turned off, the click broadcasts nothing on the generator, suppression
            // included.
            EXPECT_TRUE (messages.messages.isEmpty()) << messages.messages.joinIntoString (",");
        }
    }
}

TEST_F (PackageSideList, AClickLeavesTheListScrolledWhereItWas)
{
    // Each with a preset: the filter hides packages without one.
    for (int i = 0; i < 10; ++i)
    {
        addPackage ("Package " + juce::String (i));
        addPreset ("Preset " + juce::String (i), "Package " + juce::String (i));
    }

    makeList();
    layOut (311);
    // The viewport takes no ownership, so the fixture still deletes the list.
    auto viewport = std::make_unique<juce::Viewport>();
    viewport->setViewedComponent (list.get(), false);
    viewport->setBounds (0, 0, 311, 400);
    // Scrolled away from the top, so a jump back to 0 would show.
    viewport->setViewPosition (0, 300);

    // What the page does on a change of the active package, unless told not to.
    OnMessage scrollToTop (gen(), [&] (const juce::String& m)
    {
        // The null check lets the handler run safely once the viewport is gone.
        if (m == GeneratorModel::activePackageNameChangedMessage && viewport != nullptr)
            viewport->setViewPosition (0, 0);
    });

    viewharness::click (*itemOf ("Package 5"));
    settle();

    EXPECT_EQ (gen().activePackageName, "Package 5");
    // Still at 300 because suppression came first and the scroll to the top was skipped.
    EXPECT_EQ (viewport->getViewPosition(), juce::Point<int> (0, 300));

    // The restore finds its viewport gone and does nothing.
    viewharness::click (*itemOf ("Package 6"));
    // Destroyed between the click and settle, so the deferred restore runs with no viewport.
    viewport.reset();
    settle();
    EXPECT_EQ (gen().activePackageName, "Package 6");
}

TEST_F (PackageSideList, MessagesOfThePackageListLayTheListOutAgain)
{
    for (auto name : { "A", "B", "C" })
        addPackage (name);

    auto& l = makeList();
    layOut (311);
    ASSERT_EQ (l.getHeight(), 350);

    // Both changes are broadcast by the browser; the list lays itself out again during settle.
    browser().findPackage ("B")->setIsVisible (false);
    browser().setFocusedPackageName ("C");
    settle();

    // With B hidden, two covers remain, 130 + 96 + 14 = 240 high, and the width set by layOut is
    // kept.
    EXPECT_EQ (l.getHeight(), 240);
    EXPECT_EQ (l.getWidth(), 311);
    EXPECT_FALSE (itemOf ("B")->isVisible());
    EXPECT_EQ (itemOf ("B")->storedBounds, juce::Rectangle<int> (22, 130, 267, 96));   // kept while hidden
    // C moves up into the slot B had.
    EXPECT_EQ (itemOf ("C")->getBounds(), juce::Rectangle<int> (22, 130, 267, 96));

    // Never laid out: the list's own width counts.
    makeList();
    // Only setSize gives this list a width; the re-layout replaces the height of 10.
    list->setSize (311, 10);
    browser().setFocusedPackageName ("A");
    settle();
    // B is still hidden in the browser, so the new list is 240 high as well.
    EXPECT_EQ (list->getHeight(), 240);
    EXPECT_EQ (itemOf ("A")->getBounds(), juce::Rectangle<int> (22, 20, 267, 96));
}

TEST_F (PackageSideList, ItemsPaintTheirCoverAndFrameTheFocusedOne)
{
    addPackage ("Blue", blue);
    addPackage ("Green", green);
    browser().setFocusedPackageName ("Green");
    makeList();
    layOut (311);

    // The cover was read when the item was made.
    writePicture (packagesFolder().getChildFile ("Blue.jpg"), orange);

    // Painted after the file changed, so blue at the centre shows that the cover read at creation
    // was used.
    const auto image = viewharness::paintComponent (*list);
    const auto blueItem = itemOf ("Blue")->getBounds(), greenItem = itemOf ("Green")->getBounds();
    auto at = [&] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };

    EXPECT_EQ (at (blueItem.getCentre()), blue);
    // One pixel in from the corner an unfocused item still shows its cover, so it has no frame.
    EXPECT_EQ (at (blueItem.getTopLeft() + juce::Point<int> (1, 1)), blue);
    EXPECT_EQ (at (greenItem.getCentre()), green);
    // The focus frame covers the 1-pixel inset at the top left and the 2-pixel inset at the bottom
    // right; 4 pixels in, the cover shows again.
    EXPECT_EQ (at (greenItem.getTopLeft() + juce::Point<int> (1, 1)), Palette::PackageViews::focusFrame);
    EXPECT_EQ (at (greenItem.getBottomRight() - juce::Point<int> (2, 2)), Palette::PackageViews::focusFrame);
    EXPECT_EQ (at (greenItem.getTopLeft() + juce::Point<int> (4, 4)), green);
    // The list draws nothing of its own.
    EXPECT_EQ (at ({ 5, 5 }).getAlpha(), 0);
    // The gap below the first cover is transparent as well.
    EXPECT_EQ (at ({ 150, blueItem.getBottom() + 5 }).getAlpha(), 0);

    // A change of focus repaints the items whose flag flipped.
    viewharness::RepaintCounter blueRepaints (*itemOf ("Blue"));
    browser().setFocusedPackageName ("Blue");
    settle();
    EXPECT_GE (blueRepaints.count, 1);
}

// The product without the side list builds it hidden: its items decode no cover until
// they are painted, then each once, however often they are painted again.
TEST_F (PackageSideList, AListOfAProductThatHidesItDecodesCoversOnlyWhenPainted)
{
    list.reset();
    // Without a name, makePlugin gives a product whose identity flag is false.
    makePlugin();
    ASSERT_FALSE (plugin->isAlverineIdentity);
    addPackage ("Blue", blue);
    addPackage ("Green", green);

    // The decode counter is shared, so only the difference from this baseline is checked.
    const auto before = PictureFile::decodeCount();
    makeList();
    layOut (311);
    EXPECT_EQ (PictureFile::decodeCount(), before);
    EXPECT_FALSE (itemOf ("Blue")->getCover().isValid());

    const auto image = viewharness::paintComponent (*list);
    // The first paint decodes once per item.
    EXPECT_EQ (PictureFile::decodeCount(), before + 2);
    EXPECT_EQ (image.getPixelAt (itemOf ("Blue")->getBounds().getCentreX(), itemOf ("Blue")->getBounds().getCentreY()), blue);
    EXPECT_EQ (image.getPixelAt (itemOf ("Green")->getBounds().getCentreX(), itemOf ("Green")->getBounds().getCentreY()), green);

    viewharness::paintComponent (*list);
    // A second paint reuses both decoded covers.
    EXPECT_EQ (PictureFile::decodeCount(), before + 2);
}
