/*
 * Checks the tag search panel. The panel shows a heading and a set of chip rows for each tag
 * cluster, a search row with Search, Reset and Go to.. buttons, and a line counting matching
 * presets. SetUp clears the generator's library; tests then put clusters, tags and preset models
 * straight into the generator and filter them before building a panel. Clicks and menu choices go
 * to the generator, and with a Relay set up, its refresh updates chip states, the search field and
 * the found line. A ScriptedUserInteraction answers or dismisses the Go to.. menu and keeps it for
 * inspection.
 */
#include "PanelFixture.h"

#include "storage/LoadSave.h"
#include "support/ScriptedUserInteraction.h"
#include "ui/generator/panels/SearchPanelHolder.h"
#include "ui/generator/panels/TagSearchPanel.h"

using namespace viewharness;
using testenv::MessageRecorder;

namespace
{
// Describes one preset to add: its name, the value of its "Package" script variable, and its tags.
struct PresetSpec
{
    const char* name;
    const char* package;
    juce::StringArray tags;
};

// Reports a fixed name as the last shown package, which the Go to.. menu uses for its
// active-package section.
struct FixedHolder : SearchPanelHolder
{
    juce::String getLastShownPackageName() const override { return shown; }
    juce::String shown;
};

// A tag whose chip is exactly chipWidth wide (text width plus 14), starting with prefix
// so that tags stay apart.
juce::String tagForChipWidth (const juce::String& prefix, int chipWidth)
{
    // Tries the prefix followed by runs of "m", "e" and "i", from wide to narrow letters, so the
    // width can be tuned finely. Once adding "i" overshoots, the inner loop stops and the next
    // count of "e" is tried. The search relies on widthFor growing with each added letter. If
    // nothing matches within the bounds, it records a failure and returns the bare prefix.
    for (int wide = 0; wide < 40; ++wide)
        for (int middle = 0; middle < 8; ++middle)
            for (int narrow = 0; narrow < 12; ++narrow)
            {
                const auto tag = prefix + juce::String::repeatedString ("m", wide) + juce::String::repeatedString ("e", middle)
                               + juce::String::repeatedString ("i", narrow);
                if (TagLabel::widthFor (tag) == chipWidth)
                    return tag;
                if (TagLabel::widthFor (tag) > chipWidth)
                    break;
            }

    ADD_FAILURE() << "no tag of chip width " << chipWidth;
    return prefix;
}
}

class TagSearchPanelTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Every test starts with no presets, tags, clusters, search, preset folder or package
        // covers, so nothing from the default library shows up.
        emptyLibrary();
    }

    void emptyLibrary()
    {
        auto& g = gen();
        g.activePatchModel = nullptr;
        g.patchModels.clear();
        g.searchString.clear();
        g.selectedTags.clear();
        g.selectedTagsPerCluster.clear();
        g.tagClusters.clear();
        g.allTags.clear();
        g.availableTags.clear();
        plugin->variables.setString ("loadPatchesInTvlDirectory", "");
        // The package covers of the test's own, none at first.
        ASSERT_TRUE (packagesFolder().deleteRecursively());
    }

    static juce::File packagesFolder() { return LoadSave::dataDirectory().getChildFile ("packages"); }

    // Each pair is a cluster name and its raw comma-separated tag string, which is stored as
    // given. The tags are also trimmed into allTags, skipping blanks, such as the one after a
    // trailing comma, and tags already there.
    void clusters (std::initializer_list<std::pair<const char*, const char*>> table)
    {
        for (const auto& [name, tags] : table)
        {
            gen().tagClusters.set (name, tags);
            for (const auto& tag : juce::StringArray::fromTokens (tags, ",", ""))
                if (tag.trim().isNotEmpty())
                    gen().allTags.addIfNotAlreadyThere (tag.trim());
        }
    }

    void presets (std::initializer_list<PresetSpec> specs)
    {
        for (const auto& spec : specs)
        {
            // init() runs before the name, package and tags are set. After the loop, filterPatches
            // and settle bring available tags and counts up to date before any panel is built.
            auto* patch = gen().patchModels.add (new PatchModel (&plugin->getRenderModel(), &gen()));
            patch->init();
            patch->setName (spec.name);
            patch->variablesFromScript.set ("Package", spec.package);
            patch->tags = spec.tags;
        }

        gen().filterPatches();
        settle();
    }

    std::unique_ptr<TagSearchPanel> makePanel (int width = 395, SearchPanelHolder* holder = nullptr)
    {
        auto panel = std::make_unique<TagSearchPanel> (plugin.get(), holder);
        // The calculation width drives the chip rows and getHeightCalculated. The height of 300
        // only gives every chip room inside the component.
        panel->setWidthForCalculation (width);
        panel->setSize (width, 300);
        panel->setVisible (true);   // hit tests skip hidden components
        return panel;
    }

    static juce::String chipTags (TagSearchPanel& panel, const juce::String& cluster)
    {
        juce::StringArray tags;
        for (auto* chip : panel.getClusterChips (cluster))
            tags.add (chip->tag);
        return tags.joinIntoString (",");
    }

    static juce::String foundText (TagSearchPanel& panel)
    {
        return dynamic_cast<juce::Label*> (findChildNamed (panel, "foundLabel"))->getText();
    }

    TagLabel* chip (TagSearchPanel& panel, const juce::String& cluster, const juce::String& tag)
    {
        for (auto* c : panel.getClusterChips (cluster))
            if (c->tag == tag)
                return c;
        ADD_FAILURE() << "no chip " << tag << " in " << cluster;
        return nullptr;
    }
};

TEST_F (TagSearchPanelTest, ChipsFollowTheClustersInNameOrder)
{
    // " instrument " sorts before "Style" because of its leading space. Its heading shows the
    // trimmed name plus a colon, while the component name keeps the raw one. "Orphan" is in
    // allTags but in no cluster string, so no chip shows it. Chips after favourite follow
    // alphabetical order.
    clusters ({ { "Style", "House, Techno, Deep Bass, " }, { " instrument ", "Piano, Pad, House, Bass, " } });
    gen().allTags.add ("Orphan");
    auto panel = makePanel();

    EXPECT_EQ (panel->getClusterNames(), (juce::StringArray { " instrument ", "Style" }));
    EXPECT_EQ (panel->getClusterHeading (" instrument ")->getText(), "instrument:");
    EXPECT_EQ (panel->getClusterHeading (" instrument ")->getName(), "title instrument ");
    EXPECT_EQ (panel->getClusterHeading ("Style")->getText(), "Style:");

    // Every cluster starts with its own favourites chip; "Bass" also matches "Deep Bass,".
    EXPECT_EQ (chipTags (*panel, " instrument "), "favorite,Bass,House,Pad,Piano");
    EXPECT_EQ (chipTags (*panel, "Style"), "favorite,Bass,Deep Bass,House,Techno");
}

TEST_F (TagSearchPanelTest, ChipRowsWrapAtTheRoom)
{
    // Chips are 5 apart and start at x 5, after a 96-wide favourites chip. In the first case the
    // chips end at 101, 206 and 311, so a fourth 100-wide chip would end at 416. It therefore
    // wraps to x 5, one row of 21 lower, and the panel is 103 tall.
    const auto t100a = tagForChipWidth ("A", 100), t100b = tagForChipWidth ("B", 100), t100c = tagForChipWidth ("C", 100);
    // Starting at 106, a 270-wide chip ends at 376 and stays on the first row, while a 271-wide
    // one ends at 377 and wraps. At width 395 a chip may reach 376 at most, and at width 100 even
    // the favourites chip, ending at 101, has to leave the first row.
    const auto fits = tagForChipWidth ("D", 270), tooWide = tagForChipWidth ("E", 271);

    struct Case
    {
        juce::StringArray clusterTags;    // one entry per cluster, "" for favourites only
        int width;
        std::vector<juce::Rectangle<int>> headings, chips;   // in cluster and display order
        int height;
    };
    const Case cases[] = {
        { { t100a + ", " + t100b + ", " + t100c + ", " }, 395,
          { { 0, 33, 395, 16 } },
          { { 5, 58, 96, 16 }, { 106, 58, 100, 16 }, { 211, 58, 100, 16 }, { 5, 79, 100, 16 } }, 103 },
        { { "", "" }, 395,
          { { 0, 30, 395, 16 }, { 0, 75, 395, 16 } },
          { { 5, 51, 96, 16 }, { 5, 96, 96, 16 } }, 120 },
        { { fits + ", " }, 395, { { 0, 33, 395, 16 } }, { { 5, 58, 96, 16 }, { 106, 58, 270, 16 } }, 82 },
        { { tooWide + ", " }, 395, { { 0, 33, 395, 16 } }, { { 5, 58, 96, 16 }, { 5, 79, 271, 16 } }, 103 },
        { { "" }, 100, { { 0, 33, 100, 16 } }, { { 5, 79, 96, 16 } }, 103 },   // the first row stays empty
    };

    for (const auto& c : cases)
    {
        emptyLibrary();
        // Each round rebuilds the library with clusters named "Cluster 0", "Cluster 1" and so on,
        // so their order follows the index.
        for (int i = 0; i < c.clusterTags.size(); ++i)
            clusters ({ { juce::String ("Cluster " + juce::String (i)).toRawUTF8(), c.clusterTags[i].toRawUTF8() } });

        auto panel = makePanel (c.width);
        std::vector<juce::Rectangle<int>> headings, chips;
        for (const auto& cluster : panel->getClusterNames())
        {
            headings.push_back (panel->getClusterHeading (cluster)->getBounds());
            for (auto* chipInCluster : panel->getClusterChips (cluster))
                chips.push_back (chipInCluster->getBounds());
        }

        EXPECT_EQ (headings, c.headings) << c.clusterTags.joinIntoString ("|");
        EXPECT_EQ (chips, c.chips) << c.clusterTags.joinIntoString ("|");
        EXPECT_EQ (panel->getHeightCalculated(), c.height) << c.clusterTags.joinIntoString ("|");
    }
}

TEST_F (TagSearchPanelTest, WithoutClustersThereIsNothingButTheSearchRow)
{
    auto panel = makePanel();
    EXPECT_TRUE (panel->getClusterNames().isEmpty());
    // Without clusters, only the 30-high search row is left. The buttons are right-aligned 4
    // apart, with Go to.. ending at 395. The found line sits under them from x 236 to the right
    // edge, and the search field ends 4 before Search.
    EXPECT_EQ (panel->getHeightCalculated(), 30);
    EXPECT_EQ (findButton (*panel, "Search")->getBounds(), juce::Rectangle<int> (236, 0, 52, 24));
    EXPECT_EQ (findButton (*panel, "Reset")->getBounds(), juce::Rectangle<int> (292, 0, 47, 24));
    EXPECT_EQ (findButton (*panel, "Go to..")->getBounds(), juce::Rectangle<int> (343, 0, 52, 24));
    EXPECT_EQ (findChildNamed (*panel, "searchField")->getBounds(), juce::Rectangle<int> (52, 0, 180, 24));
    EXPECT_EQ (findChildNamed (*panel, "foundLabel")->getBounds(), juce::Rectangle<int> (236, 26, 159, 15));
}

TEST_F (TagSearchPanelTest, ANewCalculationWidthOnlyCalculates)
{
    clusters ({ { "Style", "House, Techno, " } });
    auto panel = makePanel (395);
    const auto before = chip (*panel, "Style", "favorite")->getBounds();

    panel->setWidthForCalculation (60);   // too narrow for any chip on the first row
    // Only the height is redone for width 60. The chips keep the bounds laid out at 395, since
    // nothing resizes the panel.
    EXPECT_EQ (panel->getHeightCalculated(), 6 + 52 + 3 * 21 + 24);
    EXPECT_EQ (chip (*panel, "Style", "favorite")->getBounds(), before);
    EXPECT_EQ (panel->widthForCalculation, 60);
}

TEST_F (TagSearchPanelTest, TheFoundLineCountsThePresetsThatPass)
{
    // Presets are added one per call, so the filter runs 40 times; 12 of them are named "Warm".
    for (int i = 0; i < 40; ++i)
        presets ({ { (i < 12 ? "Warm " + juce::String (i) : "Cold " + juce::String (i)).toRawUTF8(), "P", {} } });

    auto panel = makePanel();
    // With no search and no tags, the found line is empty even though every preset passes.
    EXPECT_EQ (foundText (*panel), "");

    Relay relay (gen(), *panel);
    // The lower-case search matches the "Warm" names, so 12 of the 40 pass.
    gen().setSearchString ("warm");
    settle();
    EXPECT_EQ (foundText (*panel), "Found: 12 of 40");

    gen().setSearchString ("");
    settle();
    EXPECT_EQ (foundText (*panel), "");
}

TEST_F (TagSearchPanelTest, ChipClicksSelectAndDeselectThroughTheGenerator)
{
    clusters ({ { "Style", "House, Techno, Ambient, " }, { "Mood", "Dark, House, " } });
    presets ({ { "One", "P", { "House", "Dark" } }, { "Two", "P", { "House", "Techno" } } });
    auto panel = makePanel();
    Relay relay (gen(), *panel);
    MessageRecorder recorder (gen());

    // Availability comes from the presets that pass the filter, and favorite is available here
    // too. Chips that can be clicked get the pointing-hand cursor.
    EXPECT_TRUE (chip (*panel, "Style", "House")->available);
    EXPECT_FALSE (chip (*panel, "Style", "Ambient")->available);   // no preset carries it
    EXPECT_TRUE (chip (*panel, "Style", "favorite")->available);
    EXPECT_TRUE (chip (*panel, "Style", "House")->getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (chip (*panel, "Style", "Ambient")->getMouseCursor() == juce::MouseCursor::NormalCursor);

    // An unavailable, unselected chip does nothing.
    clickAt (*panel, chip (*panel, "Style", "Ambient")->getBounds().getCentre());
    settle();
    EXPECT_TRUE (recorder.messages.isEmpty());

    // Selecting a tag listed in two clusters highlights both chips.
    clickAt (*panel, chip (*panel, "Style", "Techno")->getBounds().getCentre());
    settle();
    EXPECT_EQ (gen().selectedTags, juce::StringArray { "Techno" });
    EXPECT_EQ (recorder.count (GeneratorModel::selectTagMessage), 1);
    clickAt (*panel, chip (*panel, "Mood", "House")->getBounds().getCentre());
    settle();
    EXPECT_TRUE (chip (*panel, "Style", "House")->selected);
    EXPECT_TRUE (chip (*panel, "Mood", "House")->selected);
    // With Techno and House selected, only "Two" passes, and it does not carry Dark.
    EXPECT_FALSE (chip (*panel, "Mood", "Dark")->available);   // "Two" alone passes now

    // A selected chip that has become unavailable still deselects.
    gen().selectTag ("Techno", false);
    gen().selectTag ("Dark", true);
    settle();
    ASSERT_FALSE (chip (*panel, "Style", "Techno")->available);
    gen().selectTag ("Techno", true);
    settle();
    ASSERT_TRUE (chip (*panel, "Style", "Techno")->selected);
    // Clears earlier messages so the count below holds only what the deselecting click sends.
    recorder.messages.clear();
    clickAt (*panel, chip (*panel, "Style", "Techno")->getBounds().getCentre());
    settle();
    EXPECT_FALSE (gen().selectedTags.contains ("Techno"));
    EXPECT_EQ (recorder.count (GeneratorModel::selectTagMessage), 1);
}

TEST_F (TagSearchPanelTest, SearchAndResetSteerTheFilter)
{
    clusters ({ { "Style", "House, " } });
    presets ({ { "Warm", "P", { "House" } }, { "Cold", "P", {} } });
    auto panel = makePanel();
    Relay relay (gen(), *panel);
    MessageRecorder recorder (gen());
    auto& field = *dynamic_cast<juce::TextEditor*> (findChildNamed (*panel, "searchField"));
    auto& reset = *findButton (*panel, "Reset");
    // Reset has no colour of its own until a search is active.
    EXPECT_FALSE (reset.isColourSpecified (juce::TextButton::buttonColourId));

    field.setText ("warm");
    EXPECT_EQ (gen().searchString, "") << "typing alone does not search";
    clickButton (*findButton (*panel, "Search"));
    settle();
    EXPECT_EQ (gen().searchString, "warm");
    EXPECT_EQ (field.getText(), "warm");
    EXPECT_EQ (recorder.count (GeneratorModel::setSearchStringMessage), 1);
    // A running search gives Reset a set button colour, and Reset removes it again at the end.
    EXPECT_EQ (reset.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff586c8c));

    // A selected tag is added so Reset can be seen to clear the tags as well as the search and the
    // field.
    gen().selectTag ("House", true);
    settle();
    clickButton (reset);
    settle();
    EXPECT_EQ (gen().searchString, "");
    EXPECT_TRUE (gen().selectedTags.isEmpty());
    EXPECT_EQ (field.getText(), "");
    // Reset also asks once for the sidebar to scroll.
    EXPECT_EQ (recorder.count (GeneratorModel::requestScrollSidebarMessage), 1);
    EXPECT_FALSE (reset.isColourSpecified (juce::TextButton::buttonColourId));
}

TEST_F (TagSearchPanelTest, TheGoToMenuOffersFamiliesAndPackages)
{
    // The scripted interaction answers the Go to.. menu with the item set by chooseMenuItem and
    // keeps the menu for inspection.
    testenv::ScriptedUserInteraction ui;
    clusters ({ { "Style", "House, " } });
    presets ({ { "Arp 1", "Night", { "House" } }, { "Bass 1", "Night", {} }, { "Chord 1", "Day", { "House" } } });
    const auto packages = packagesFolder();
    ASSERT_TRUE (packages.createDirectory().wasOk());
    // Cover images in the packages folder name the packages. The .txt file is ignored, and
    // "General Collection" is left out of the submenu, which lists Day and Night in sorted order.
    for (const char* name : { "Night.jpg", "Day.jpg", "General Collection.jpg", "notes.txt" })
        ASSERT_TRUE (packages.getChildFile (name).replaceWithText ("x"));

    FixedHolder holder;
    // Night holds "Arp 1" and "Bass 1", so the active-package section lists Arp and Bass. The full
    // list adds Chord from Day. Families are shown without the trailing number.
    holder.shown = "Night";
    auto panel = makePanel (395, &holder);
    Relay relay (gen(), *panel);

    const auto texts = [] (const std::vector<testenv::ScriptedUserInteraction::MenuItem>& items)
    {
        juce::StringArray out;
        for (const auto& item : items)
            out.add (item.separator ? "---" : (item.sectionHeader ? "[" + item.text + "]" : item.text));
        return out.joinIntoString ("|");
    };

    struct Case { const char* choice; const char* search; bool tagsKept; const char* activePackage; };
    const Case cases[] = {
        { "Arp", "pf(Arp)", true, nullptr },      // the active package's section: tags stay
        { "Chord", "pf(Chord)", false, nullptr },  // the full list: tags cleared
        { "Day", "pkg(Day)", false, "Day" },
    };

    for (const auto& c : cases)
    {
        // House is selected afresh each round so each case can show whether the choice keeps or
        // clears tags.
        gen().selectTag ("House", true);
        settle();
        ui.chooseMenuItem (c.choice);
        clickButton (*findButton (*panel, "Go to.."));
        settle();

        ASSERT_NE (ui.lastMenu(), nullptr);
        EXPECT_EQ (texts (ui.lastMenu()->items),
                   "[Preset families in the active package:]|Arp|Bass|---|[All preset families:]|Arp|Bass|Chord|---"
                   "|[Other options:]|Packages");
        EXPECT_EQ (texts (ui.lastMenu()->find ("Packages")->subMenu), "Day|Night");
        EXPECT_EQ (ui.lastMenu()->target, plugin->editorHooks.editor);
        EXPECT_EQ (gen().searchString, c.search) << c.choice;
        EXPECT_EQ (dynamic_cast<juce::TextEditor*> (findChildNamed (*panel, "searchField"))->getText(), c.search);
        EXPECT_EQ (gen().selectedTags.contains ("House"), c.tagsKept) << c.choice;
        // The package choice also makes that package the active one.
        if (c.activePackage != nullptr)
            EXPECT_EQ (gen().activePackageName, c.activePackage);
        // Clears the search so the next round starts without it.
        gen().setSearchString ({});
    }
}

TEST_F (TagSearchPanelTest, AnEmptyLibraryOffersNoOptions)
{
    testenv::ScriptedUserInteraction ui;
    auto panel = makePanel (395, nullptr);
    // The scripted interaction closes the menu without a choice, but still records it.
    ui.dismissMenu();
    clickButton (*findButton (*panel, "Go to.."));
    settle();

    ASSERT_NE (ui.lastMenu(), nullptr);
    // With no presets, no covers and no holder, the menu holds a single disabled notice.
    ASSERT_EQ (ui.lastMenu()->items.size(), 1u);
    EXPECT_EQ (ui.lastMenu()->items[0].text, "No options available.");
    EXPECT_FALSE (ui.lastMenu()->items[0].enabled);
}

TEST_F (TagSearchPanelTest, ChipsPaintTheirState)
{
    // A custom chip background is set so it can be told apart from tag colours in the painted
    // pixels.
    const juce::Colour chipBackground { 0xff333344 };
    plugin->variables.setColour ("cModificatorPanelTag", chipBackground);
    clusters ({ { "Style", "House, Ambient, Techno, " } });
    presets ({ { "One", "P", { "House", "Techno" } } });
    // Only "One" carries both House and Techno, so with Techno selected House stays available and
    // Ambient does not.
    gen().selectTag ("Techno", true);
    settle();
    auto panel = makePanel();

    struct Case { const char* tag; juce::Colour background; int alpha; bool stripe; };
    const Case cases[] = {
        { "Techno", gen().getTagColour ("Techno"), 255, false },     // selected: the tag's colour
        { "House", chipBackground, 255, true },                       // available: a stripe in the tag's colour
        { "Ambient", chipBackground, 0x4c, false },                   // unavailable: faint
        { "favorite", chipBackground, 255, false },
    };

    for (const auto& c : cases)
    {
        auto* tagChip = chip (*panel, "Style", c.tag);
        const auto image = paintComponent (*tagChip);
        // The pixel near the top-right corner shows the plain background. A stripe counts as
        // present only when pixel (0, 8) on the left edge has the tag colour and the corner does
        // not, which tells a stripe apart from a chip filled entirely with that colour.
        const auto corner = image.getPixelAt (tagChip->getWidth() - 2, 1);
        EXPECT_TRUE (sameColour (corner, c.background)) << c.tag << " " << corner.toString();
        EXPECT_NEAR (corner.getAlpha(), c.alpha, 2) << c.tag;
        EXPECT_EQ (sameColour (image.getPixelAt (0, 8), gen().getTagColour (c.tag)) && ! sameColour (corner, gen().getTagColour (c.tag)),
                   c.stripe) << c.tag;
    }

    // Selected, the favourites chip turns teal; its star is yellow, left of its text.
    gen().selectedTags.add ("favorite");
    // Adding to selectedTags directly and refreshing shows that the chip takes its selected state
    // from the model.
    panel->setDisplayFromModel ({});
    auto* favourite = chip (*panel, "Style", "favorite");
    const auto image = paintComponent (*favourite);
    EXPECT_EQ (image.getPixelAt (favourite->getWidth() - 2, 1), juce::Colour (0xff007f7f));
    // Near-white, unsaturated pixels are counted as text.
    const auto text = inkOf (image, [] (juce::Colour px) { return px.getBrightness() > 0.9f && px.getSaturation() < 0.1f; });
    EXPECT_GT (text.pixels, 20);   // "Show fav." in white
    const auto star = inkOf (image, [] (juce::Colour px) { return sameColour (px, juce::Colour (0xfff4db58), 30); });
    ASSERT_GT (star.pixels, 10);
    // The star must lie within the 10 pixels that start 37 left of the chip's centre.
    EXPECT_GE (star.left, favourite->getWidth() / 2 - 37);
    EXPECT_LE (star.right, favourite->getWidth() / 2 - 37 + 10);
}

TEST_F (TagSearchPanelTest, PackageNamesComeFromTheBrowserInTheOtherLayouts)
{
    // The covers folder lists one package; the browser lists others, one of them hidden.
    ASSERT_TRUE (packagesFolder().createDirectory().wasOk());
    ASSERT_TRUE (packagesFolder().getChildFile ("Covered.jpg").replaceWithText ("x"));
    presets ({ { "Arp 1", "Night", {} } });

    // In the default layout, packages come from cover files. With the alternative identity or a
    // preset folder, they come from the package browser, sorted without regard to case and leaving
    // out packages marked invisible.
    struct Case { bool alverine; const char* presetFolder; const char* packages; };
    const Case cases[] = {
        { false, "", "Covered" },
        { true, "", "alpha|Beta|zulu" },
        { false, "Extra", "alpha|Beta|zulu" },
    };

    for (const auto& c : cases)
    {
        testenv::ScriptedUserInteraction ui;
        plugin->isAlverineIdentity = c.alverine;
        plugin->variables.setString ("loadPatchesInTvlDirectory", c.presetFolder);
        // Each round gets a new browser holding four packages, one of them hidden, pointed at the
        // generator's messagesEnabled flag.
        gen().packageBrowserModel = std::make_unique<PackageBrowserModel> (juce::File());
        gen().packageBrowserModel->messagesEnabled = &gen().messagesEnabled;
        for (const char* name : { "zulu", "Beta", "Hidden", "alpha" })
            gen().packageBrowserModel->addPackage (name);
        gen().packageBrowserModel->findPackage ("Hidden")->isVisible = false;

        auto panel = makePanel();
        ui.dismissMenu();
        clickButton (*findButton (*panel, "Go to.."));
        settle();

        ASSERT_NE (ui.lastMenu(), nullptr);
        const auto* packages = ui.lastMenu()->find ("Packages");
        ASSERT_NE (packages, nullptr) << c.alverine << " " << c.presetFolder;
        juce::StringArray names;
        for (const auto& item : packages->subMenu)
            names.add (item.text);
        EXPECT_EQ (names.joinIntoString ("|"), c.packages) << c.alverine << " " << c.presetFolder;
        EXPECT_TRUE (gen().searchString.isEmpty()) << "dismissing does nothing";
        // Without a holder there is no last shown package, so the active-package section is left
        // out.
        EXPECT_EQ (ui.lastMenu()->find ("Preset families in the active package:"), nullptr) << "no holder, no section";
    }
}
