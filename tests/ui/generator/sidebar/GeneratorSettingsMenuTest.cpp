/*
 * Tests the generator's settings popup menu by calling GeneratorSettingsMenu::show with a scripted
 * user interaction that records each menu built and plays back a choice set beforehand: dismiss,
 * or pick an item by its text. The helpers in the anonymous namespace flatten a recorded menu into
 * strings so a whole submenu can be compared in one check. Each test sets model state first and
 * scripts the choice, then opens the menu, so the menu reflects that state and the choice acts on
 * it. The tests cover the scale list, the news flags and their settings file, when package import
 * is offered, and the sound source list.
 */
#include <gtest/gtest.h>

#include "generator/GeneratorFixture.h"
#include "library/NewsSettingsFile.h"
#include "library/TvlUpdatesAndMessages.h"
#include "support/ScriptedUserInteraction.h"
#include "ui/generator/sidebar/GeneratorSettingsMenu.h"

using Menu = testenv::ScriptedUserInteraction::Menu;
using MenuItem = testenv::ScriptedUserInteraction::MenuItem;

namespace
{
// Searches the top level only. It returns the first match when two items share a text, and null
// when none match.
const MenuItem* topItem (const Menu& menu, const juce::String& text)
{
    for (const auto& item : menu.items)
        if (item.text == text)
            return &item;

    return nullptr;
}

// Gives the top-level texts in order, used to compare whole menus and in failure messages.
juce::StringArray topTexts (const Menu& menu)
{
    juce::StringArray texts;
    for (const auto& item : menu.items)
        texts.add (item.text);
    return texts;
}

// The entries of a submenu as "text", "text +" (ticked), "[header]" or "---".
juce::StringArray entriesOf (const MenuItem& sub)
{
    // Checks for a separator before a header, so a separator always reads "---" whatever its text.
    // For example, a ticked scale item reads "150% +".
    juce::StringArray entries;

    for (const auto& item : sub.subMenu)
        entries.add (item.separator ? juce::String ("---")
                     : item.sectionHeader ? "[" + item.text + "]"
                                          : item.text + (item.ticked ? " +" : ""));

    return entries;
}
}

class GeneratorSettingsMenuTest : public GeneratorFixture
{
protected:
    // Clears the editor pointer, which one test sets to a local component that dies with the test.
    // Puts the desktop scale back to 1 so a scale chosen here does not carry into later tests.
    void TearDown() override
    {
        plugin->editorHooks.editor = nullptr;
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        GeneratorFixture::TearDown();
    }

    // Delivers posted messages before reading the recorded menu and dereferences the last one, so
    // it expects every call to record a menu.
    const Menu& open (PluginModel& model, bool withSoundSource = true)
    {
        GeneratorSettingsMenu::show (model, withSoundSource, nullptr);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        return *ui.lastMenu();
    }

    const Menu& open() { return open (*plugin); }

    testenv::ScriptedUserInteraction ui;
};

TEST_F (GeneratorSettingsMenuTest, TheScaleItemOfTheStoredFactorIsTicked)
{
    // Only exact steps are ticked: 1.25 lies between 120% and 130% and ticks nothing (empty
    // expected text), while 1.7 ticks "170%".
    const std::pair<double, const char*> cases[] = { { 1.0, "100%" }, { 1.25, "" }, { 0.5, "50%" }, { 2.0, "200%" }, { 1.7, "170%" } };

    for (const auto& [factor, ticked] : cases)
    {
        SCOPED_TRACE (factor);
        plugin->variables.setDouble ("uiScaleFactor", factor);
        // Scripts a dismissal so opening the menu chooses nothing and the stored factor stays as
        // set.
        ui.dismissMenu();
        const auto* scaling = topItem (open(), "UI scaling");
        ASSERT_NE (scaling, nullptr);

        const auto entries = entriesOf (*scaling);
        // Expects 17 entries: the header plus 16 steps. Entry i reads 40 + 10·i percent, so i = 1
        // gives 50% and i = 16 gives 200%.
        ASSERT_EQ (entries.size(), 17);
        EXPECT_EQ (entries[0], "[UI scaling]");

        juce::StringArray tickedItems;
        for (int i = 1; i < entries.size(); ++i)
        {
            EXPECT_TRUE (entries[i].startsWith (juce::String (40 + 10 * i) + "%"));
            if (entries[i].endsWith (" +"))
                tickedItems.add (entries[i].dropLastCharacters (2));
        }

        // Joins every ticked item, so two ticks would read like "100%,150%" and fail the check.
        EXPECT_EQ (tickedItems.joinIntoString (","), ticked);
    }
}

TEST_F (GeneratorSettingsMenuTest, ChoosingAScaleResizesTheEditorAndStoresTheFactor)
{
    juce::Component editor;
    plugin->editorHooks.editor = &editor;
    const auto base = plugin->getEditorBaseSize();

    // The choice is scripted before open(), because the menu plays it back as it is shown.
    ui.chooseMenuItem ("150%");
    open();

    // The expected size is the base size times 1.5, truncated by the int cast.
    EXPECT_EQ (editor.getWidth(), (int) (base.getWidth() * 1.5));
    EXPECT_EQ (editor.getHeight(), (int) (base.getHeight() * 1.5));
    EXPECT_DOUBLE_EQ (plugin->getDoubleVariable ("uiScaleFactor", 0.0), 1.5);
}

TEST_F (GeneratorSettingsMenuTest, EachNewsChoiceFlipsItsFlagAndRewritesTheSettings)
{
    auto& news = *plugin->updatesAndMessages;
    // Builds the item text from the model's identity, so the case follows whichever product the
    // fixture builds.
    const auto productText = juce::String ("Show ") + plugin->productIdentity() + " news";

    struct Case
    {
        juce::String item;
        std::atomic<bool>* flag;
        // A pointer to member lets one loop check either field after reading the settings file
        // back.
        bool NewsSettingsFile::Values::*stored;
    };

    const Case cases[] = { { productText, &news.workWithProductInformation, &NewsSettingsFile::Values::workWithProductInformation },
                           { "Show general Tavernel news", &news.workWithGlobalInformation, &NewsSettingsFile::Values::workWithGlobalInformation } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        const bool first = c.flag->load();

        // Each case runs two rounds. The first flips the flag from its start value and the second
        // flips it back. In each round the tick shows the value from before the choice.
        for (int round = 1; round <= 2; ++round)
        {
            ui.chooseMenuItem (c.item);
            const auto& menu = open();
            const auto* entry = menu.find (c.item);
            ASSERT_NE (entry, nullptr);
            EXPECT_EQ (entry->ticked, round == 1 ? first : ! first) << "the tick shows the state when built";

            const bool expected = round == 1 ? ! first : first;
            EXPECT_EQ (c.flag->load(), expected);
            // Reads the settings file back, so each choice must rewrite the file and not only the
            // atomic flag.
            EXPECT_EQ (NewsSettingsFile::read (news.settingsFile).*c.stored, expected);
        }
    }

    const auto* newsMenu = topItem (*ui.lastMenu(), "News");
    ASSERT_NE (newsMenu, nullptr);
    EXPECT_EQ (entriesOf (*newsMenu)[0], "[News subscriptions]");
}

TEST_F (GeneratorSettingsMenuTest, AddPackageIsOfferedOnlyWithTheIdentityOrAPresetFolder)
{
    struct Case
    {
        const char* identity;
        const char* folderVariable;
        bool offered;
    };

    // For Tonalyx, the item is offered only once the folder variable names a folder. Alverine is
    // offered the item even with the variable empty.
    const Case cases[] = { { "Tonalyx", "", false }, { "Tonalyx", "Packs", true }, { "Alverine", "", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.identity) + " / " + c.folderVariable);
        // Builds a fresh model per case, because the identity comes from the build config and the
        // fixture's plugin has a fixed one.
        PluginModel model (BuildConfig { c.identity, "2" });
        model.variables.setString ("loadPatchesInTvlDirectory", c.folderVariable);
        ui.dismissMenu();
        const auto& menu = open (model);

        const auto* add = topItem (menu, "Add package");
        ASSERT_EQ (add != nullptr, c.offered) << topTexts (menu).joinIntoString (", ");
        if (add != nullptr)
            EXPECT_EQ (entriesOf (*add), juce::StringArray ({ "[Add package]", "Import package from file", "Paste from clipboard" }));
    }
}

TEST_F (GeneratorSettingsMenuTest, ImportFromFileAsksForAPackageFile)
{
    plugin->variables.setString ("loadPatchesInTvlDirectory", "Packs");
    // Scripts the chooser to be cancelled, so the import asks for a file but gets none.
    ui.cancelChooser();
    ui.chooseMenuItem ("Import package from file");
    open();
    // Delivers messages a second time because the chooser comes from the menu's action, which runs
    // after the first delivery.
    EXPECT_TRUE (testenv::deliverPostedMessages());

    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.title, "Choose a file to open...");
    EXPECT_TRUE (ui.choosers[0].request.filePatterns.contains ("*.tvl"));
}

TEST_F (GeneratorSettingsMenuTest, SoundSourceListsTheSoundsAndTicksAutomaticForAnUnknownName)
{
    auto& g = gen();
    // The "----" name shows as a separator, and the automatic sound shows as "Automatic".
    g.soundNames = { GeneratorModel::automaticSound, "----", "Piano", "Strings" };

    // A current name missing from the list ticks Automatic. A listed name ticks its own item.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "No such sound", { "[Sound source]", "Automatic +", "---", "Piano", "Strings" } },
        { "Strings", { "[Sound source]", "Automatic", "---", "Piano", "Strings +" } },
    };

    for (const auto& [current, expected] : cases)
    {
        SCOPED_TRACE (current);
        g.soundName = current;
        ui.dismissMenu();
        const auto& menu = open();
        ASSERT_FALSE (menu.items.empty());
        EXPECT_EQ (menu.items.front().text, "Sound source") << "first in the menu";
        EXPECT_EQ (entriesOf (menu.items.front()), expected);
    }

    ui.chooseMenuItem ("Piano");
    open();
    EXPECT_EQ (g.soundName, "Piano");

    ui.dismissMenu();
    // With withSoundSource false, the fixture's product shows only two top items, with no sound
    // source and no Add package.
    EXPECT_EQ (topTexts (open (*plugin, false)), juce::StringArray ({ "UI scaling", "News" })) << "without the sound source";
}
