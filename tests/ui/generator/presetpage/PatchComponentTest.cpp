#include "ui/generator/presetpage/TileFixture.h"

#include "tools/Tools.h"

class PatchComponentTest : public TileFixture
{
protected:
    void SetUp() override
    {
        TileFixture::SetUp();
        // Packages without cover files count, so a click can switch to any package.
        plugin->variables.setString ("loadPatchesInTvlDirectory", "Presets");
    }

    juce::File favouritesFolder() const { return PatchModel::getFavoritesFolder (plugin->productIdentity()); }

    // Every file below the folder, as paths relative to it.
    static juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            paths.add (entry.getFile().getRelativePathFrom (folder));
        paths.sort (false);
        return paths;
    }
};

// The star marks the preset: marker file, tag and message follow each click, and the
// star shows the favourite image; the preset is not selected.
TEST_F (PatchComponentTest, StarTogglesTheMarkerFileTagAndMessage)
{
    juce::StringPairArray variables;
    variables.set ("Package", "Pads");
    auto* patch = makePreset ("Warm", { "Soft" }, variables);
    auto& tile = makeTile (patch);
    settle();
    testenv::MessageRecorder messages (*patch);

    // The star takes its own clicks.
    const auto starCentre = tile.favouriteButton.getBounds().getCentre();
    ASSERT_EQ (tile.getComponentAt (starCentre), &tile.favouriteButton);

    const auto marker = favouritesFolder().getChildFile ("Pads Warm");
    viewharness::clickButton (tile.favouriteButton);

    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_EQ (patch->tags, juce::StringArray ({ "Soft", "favorite" }));
    EXPECT_EQ (messages.count (PatchModel::favoriteChangedMessage), 1);
    EXPECT_TRUE (tile.favouriteButton.getToggleState());
    EXPECT_EQ (gen().activePatchModel, nullptr);

    viewharness::clickButton (tile.favouriteButton);

    EXPECT_FALSE (marker.exists());
    EXPECT_EQ (patch->tags, juce::StringArray ({ "Soft" }));
    EXPECT_EQ (messages.count (PatchModel::favoriteChangedMessage), 2);
    EXPECT_FALSE (tile.favouriteButton.getToggleState());
    EXPECT_EQ (gen().activePatchModel, nullptr);
}

// While the preset takes no new tags, the mark still follows the click; without messages
// from the generator (a restore) nothing is sent.
TEST_F (PatchComponentTest, StarKeepsTagsWhenTheyAreLockedAndIsSilentDuringARestore)
{
    auto* patch = makePreset ("Locked", { "Soft" });
    patch->allowToAddNewTags = false;
    auto& tile = makeTile (patch);
    settle();
    testenv::MessageRecorder messages (*patch);

    gen().messagesEnabled = false;
    viewharness::clickButton (tile.favouriteButton);
    gen().messagesEnabled = true;

    EXPECT_EQ (patch->isFavorite, 1);
    EXPECT_TRUE (patch->getFavoriteFile().existsAsFile());
    EXPECT_EQ (patch->tags, juce::StringArray ({ "Soft" }));
    EXPECT_EQ (messages.count (PatchModel::favoriteChangedMessage), 0);
}

// Names from scripts never lead the marker file out of the favourites folder.
TEST_F (PatchComponentTest, MarkerFilesOfHostileNamesStayInTheFolderTable)
{
    struct Case
    {
        const char* package;
        const char* name;
    };

    const Case cases[] = {
        { "../..", "escape" }, { "Pads", "../../../outside" }, { "a/b", "c\\d" }, { "~", "home" },
        { "..", ".." }, { "Pads", "ctl\x01name" },
    };

    const auto base = favouritesFolder().getParentDirectory().getParentDirectory();
    const auto before = filesBelow (base.getParentDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.package) + " | " + c.name);
        juce::StringPairArray variables;
        variables.set ("Package", c.package);
        auto* patch = makePreset (c.name, {}, variables);
        auto& tile = makeTile (patch);

        viewharness::clickButton (tile.favouriteButton);
        const auto marker = patch->getFavoriteFile();
        ASSERT_NE (marker, juce::File());
        EXPECT_EQ (marker.getParentDirectory(), favouritesFolder());
        EXPECT_TRUE (marker.existsAsFile());
        EXPECT_TRUE (patch->getIsFavorite (true));

        viewharness::clickButton (tile.favouriteButton);
        EXPECT_FALSE (marker.exists());
    }

    // Nothing was made anywhere but the favourites folder, and nothing is left there.
    EXPECT_EQ (filesBelow (base.getParentDirectory()), before);
}

// A click on the tile (its own area, the name or a chip) selects the preset and its
// package; a click on the type or info icon does nothing.
TEST_F (PatchComponentTest, ClickSelectsThePresetAndItsPackage)
{
    juce::StringPairArray variables;
    variables.set ("Package", "Keys");
    variables.set ("Info", "About");
    auto* patch = makePreset ("Organ", { "Bass" }, variables);
    auto& tile = makeTile (patch);

    viewharness::clickAt (tile, tile.presetTypeButton.getBounds().getCentre());
    viewharness::clickAt (tile, tile.infoButton.getBounds().getCentre());
    EXPECT_EQ (gen().activePatchModel, nullptr);

    for (const auto point : { juce::Point<int> (8, 60), tile.nameLabel.getBounds().getCentre(),
                              tile.tagLabels[0]->getBounds().getCentre() })
    {
        SCOPED_TRACE (point.toString());
        gen().activePatchModel = nullptr;
        gen().activePackageName = GeneratorModel::generalCollection;

        EXPECT_EQ (viewharness::clickAt (tile, point), &tile);
        EXPECT_EQ (gen().activePatchModel, patch);
        EXPECT_EQ (gen().activePackageName, "Keys");
    }

    // Already active: still brings its package back.
    gen().activePackageName = "Other";
    viewharness::click (tile, { 8.0f, 60.0f });
    EXPECT_EQ (gen().activePatchModel, patch);
    EXPECT_EQ (gen().activePackageName, "Keys");
}

// Outside developer mode a right click is a left click: no menu.
TEST_F (PatchComponentTest, RightClickOutsideDeveloperModeOnlySelects)
{
    auto* patch = makePreset ("Plain");
    auto& tile = makeTile (patch);

    viewharness::rightClick (tile, { 8.0f, 60.0f });

    EXPECT_EQ (gen().activePatchModel, patch);
    EXPECT_TRUE (ui.menus.isEmpty());
}

// Drag field and busy bar follow the preset's rendered and visible flags, also when they
// change after the tile was made.
TEST_F (PatchComponentTest, DragFieldAndBusyBarFollowThePresetTable)
{
    struct Case
    {
        bool generated, showing;
        bool fieldEnabled, barVisible;
    };

    const Case cases[] = { { true, true, true, false }, { true, false, true, false },
                           { false, true, false, true }, { false, false, false, false } };

    auto* patch = makePreset ("States");
    auto& tile = makeTile (patch);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.generated) + juce::String ((int) c.showing));
        patch->setIsShowing (c.showing);
        patch->setIsDataGenerated (c.generated, false);
        settle();

        EXPECT_EQ (tile.midiDragField->isEnabled(), c.fieldEnabled);
        EXPECT_EQ (tile.progressBar.isVisible(), c.barVisible);

        // A tile made now shows the same.
        auto& fresh = makeTile (patch);
        EXPECT_EQ (fresh.midiDragField->isEnabled(), c.fieldEnabled);
        EXPECT_EQ (fresh.progressBar.isVisible(), c.barVisible);
    }

    // A disabled field says so in white on its dark fill.
    patch->setIsShowing (true);
    patch->setIsDataGenerated (false, false);
    settle();
    const auto image = viewharness::paintComponent (*tile.midiDragField);
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (5, 5), juce::Colour (0xff313131)));
    const auto ink = viewharness::inkOf (image, [] (juce::Colour c) { return c.getBrightness() > 0.8f; });
    EXPECT_GT (ink.pixels, 20);
    EXPECT_NEAR ((ink.top + ink.bottom) / 2.0, image.getHeight() / 2.0, 3.0);
}

//==============================================================================
class PatchComponentPaint : public PatchComponentTest
{
protected:
    void SetUp() override
    {
        PatchComponentTest::SetUp();
        plugin->variables.setColour ("cPatchBackground", juce::Colour (0xff2060a0));
        plugin->variables.setColour ("cActivePatchMarker", juce::Colour (0xffe0a020));
        plugin->variables.setColour ("cPatchLine", juce::Colours::transparentBlack);
    }

    static constexpr int freeY = 80;   // below the drag field, above nothing
};

// Missing or 0 alpha paints the background opaque; 0.5 lets the texture show through.
TEST_F (PatchComponentPaint, BackgroundAlphaTable)
{
    const juce::Colour base (0xff2060a0);

    struct Case
    {
        const char* what;
        bool set;
        double alpha;
        bool opaqueBase;
    };

    const Case cases[] = { { "missing", false, 0.0, true }, { "zero", true, 0.0, true }, { "half", true, 0.5, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.set)
            plugin->variables.setDouble ("patchBackgroundAlpha", c.alpha);

        auto& tile = makeTile (makePreset (c.what));
        const auto image = viewharness::paintComponent (tile);
        const auto pixel = image.getPixelAt (12, freeY);

        EXPECT_EQ (pixel.getAlpha(), 255);
        EXPECT_EQ (viewharness::sameColour (pixel, base, 3), c.opaqueBase) << pixel.toDisplayString (true);
    }
}

// The active tile draws its marker bar and its own right-hand colour; others do not.
TEST_F (PatchComponentPaint, ActiveTileDrawsMarkerAndActiveColour)
{
    auto* patch = makePreset ("Active");
    auto& tile = makeTile (patch);
    const int right = tileWidth - 4 - 3;

    const auto idle = viewharness::paintComponent (tile);
    EXPECT_TRUE (viewharness::sameColour (idle.getPixelAt (2, freeY), juce::Colour (0xff2060a0), 3));
    EXPECT_TRUE (viewharness::sameColour (idle.getPixelAt (right, freeY), juce::Colour (0xff2060a0).brighter (0.072f), 4));

    gen().setActivePatchModel (patch, false);
    const auto marked = viewharness::paintComponent (tile);
    EXPECT_TRUE (viewharness::sameColour (marked.getPixelAt (2, freeY), juce::Colour (0xffe0a020)));
    // Without "cActivePatchBackground" the marker colour is also the right-hand colour.
    EXPECT_TRUE (viewharness::sameColour (marked.getPixelAt (right, freeY), juce::Colour (0xffe0a020), 4));

    plugin->variables.setColour ("cActivePatchBackground", juce::Colour (0xff30c040));
    const auto own = viewharness::paintComponent (tile);
    EXPECT_TRUE (viewharness::sameColour (own.getPixelAt (right, freeY), juce::Colour (0xff30c040), 4));
    EXPECT_TRUE (viewharness::sameColour (own.getPixelAt (2, freeY), juce::Colour (0xffe0a020)));

    // The icon panel is darker for the active tile.
    const auto panel = tile.midiDragField->getBounds().getTopLeft() + juce::Point<int> (-20, 2);
    EXPECT_LT (own.getPixelAt (panel.x, panel.y).getBrightness(), idle.getPixelAt (panel.x, panel.y).getBrightness());
}

// With an outline the marker bar starts one pixel lower; the outline colour lands on the edge.
TEST_F (PatchComponentPaint, OutlineAndMarkerWithOutline)
{
    plugin->variables.setColour ("cPatchLine", juce::Colour (0xffff0000));
    auto* patch = makePreset ("Outlined");
    auto& tile = makeTile (patch);
    gen().setActivePatchModel (patch, false);

    const auto image = viewharness::paintComponent (tile);
    const auto edge = image.getPixelAt (200, 0);
    EXPECT_GT (edge.getRed(), 150);
    EXPECT_LT (edge.getBlue(), 100);
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (3, 2), juce::Colour (0xffe0a020)));
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (3, tileHeight - 3), juce::Colour (0xffe0a020)));
    EXPECT_FALSE (viewharness::sameColour (image.getPixelAt (3, tileHeight - 2), juce::Colour (0xffe0a020)));
}

// In developer mode the preset's developer line is written under the drag field; otherwise
// nothing is.
TEST_F (PatchComponentPaint, DeveloperLineOnlyInDeveloperMode)
{
    juce::StringPairArray variables;
    variables.set ("developerInfoString", "WWWW seed 7 WWWW");
    auto& tile = makeTile (makePreset ("Developer", {}, variables));
    const juce::Rectangle<int> line (tileWidth - 140, 73, 130, 9);
    auto bright = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150; };

    EXPECT_EQ (viewharness::inkOf (viewharness::paintComponent (tile), line, bright).pixels, 0);

    plugin->devMode = true;
    const auto ink = viewharness::inkOf (viewharness::paintComponent (tile), line, bright);
    EXPECT_GT (ink.pixels, 20);
    EXPECT_LT (ink.left, tileWidth - 130);
}
