/*
 * Tests the page header's settings, clipboard and template menus through a recording
 * user-interaction double. A test queues an answer, clicks a header button, and the recorder keeps
 * the menu that opened. deliver() then passes the queued answer back to the header. The fixture
 * installs a look-and-feel in the model's editor hooks before building the header and removes them
 * in reverse order. Helpers flatten a recorded menu into "id text" strings and section headers, so
 * whole menus can be compared at once. Other checks read the model's variables, page XML,
 * clipboard, and the boxes, windows and file choosers the recorder captured.
 */
#include "ui/inputtransform/InputTransformEditorContent.h"
#include "ui/pageheader/PageHeaderFixture.h"

#include "harmony/InputTransformer.h"
#include "storage/PageFixtures.h"
#include "ui/shared/PluginLookAndFeel.h"

using RecordedMenu = RecordingUserInteraction::Menu;
using RecordedItem = RecordingUserInteraction::MenuItem;

namespace
{
// The items of a menu that can be chosen, as "id text" with "+" when ticked and "-" when disabled.
juce::StringArray choosableItems (const RecordedMenu& menu)
{
    // Separators and section headers are skipped, so ids can have gaps. A disabled "Paste page"
    // with id 4 gives "4 Paste page -", and an item that is both ticked and disabled ends in " +
    // -".
    juce::StringArray items;
    for (const auto& item : menu.items)
        if (! item.separator && ! item.sectionHeader)
            items.add (juce::String (item.id) + " " + item.text + (item.ticked ? " +" : "") + (item.enabled ? "" : " -"));
    return items;
}

// Returns only the section-header texts, in menu order, such as "Themes:" and "UI scaling:".
juce::StringArray headers (const RecordedMenu& menu)
{
    juce::StringArray texts;
    for (const auto& item : menu.items)
        if (item.sectionHeader)
            texts.add (item.text);
    return texts;
}

class PageHeaderMenus : public PageHeaderTest
{
protected:
    void SetUp() override
    {
        // The look-and-feel is made after the base setup and hooked in before makeHeader, so the
        // header it builds reads themes from it.
        PageHeaderTest::SetUp();
        lookAndFeel = std::make_unique<PluginLookAndFeel>();
        model->editorHooks.lookAndFeel = lookAndFeel.get();
        makeHeader();
    }

    void TearDown() override
    {
        // The header goes first so nothing still uses the hook, and the hook is cleared before the
        // look-and-feel it points to is destroyed.
        header.reset();
        if (model != nullptr)
            model->editorHooks.lookAndFeel = nullptr;
        lookAndFeel.reset();
        PageHeaderTest::TearDown();
    }

    const RecordedMenu& openMenu (const juce::String& buttonName)
    {
        // Exactly one new recorded menu must follow the click; the returned reference is the
        // newest entry in ui.menus.
        const int before = ui.menus.size();
        viewharness::clickButton (button (buttonName));
        EXPECT_EQ (ui.menus.size(), before + 1) << buttonName;
        return *ui.lastMenu();
    }

    // Opens the menu, chooses the item and lets the answer arrive.
    void choose (const juce::String& buttonName, const juce::String& itemText)
    {
        // The answer is queued before the click so that the recorder answers the menu this click
        // opens. deliver() then runs the header's response.
        ui.chooseMenuItem (itemText);
        openMenu (buttonName);
        deliver();
    }

    juce::String pageDocument (int index)
    {
        // Serialises the page to XML text so that two pages can be compared as whole documents.
        return model->loadSave->getXmlForPageModel (&page (index), model->currentPageNumber, true)->toString();
    }

    // Made in the fresh home, so that its themes and settings are there.
    std::unique_ptr<PluginLookAndFeel> lookAndFeel;
};
}

//==============================================================================
// Settings

TEST_F (PageHeaderMenus, SettingsItemsFollowTheNumberOfThemes)
{
    struct Case
    {
        juce::StringArray themes;
        int firstScaleId;
    };

    // The scale ids start after the last theme id. No themes and one theme both give 2, while
    // three themes give 4, so 100% then has id 4 + 5 = 9.
    const Case cases[] = { { {}, 2 }, { { "Dark" }, 2 }, { { "Dark", "Light", "Wood" }, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.themes.joinIntoString (","));
        lookAndFeel->themeManager.themeNames = c.themes;
        // The last theme is made current, so only its item should be ticked.
        lookAndFeel->themeManager.currentThemeName = c.themes.isEmpty() ? "" : c.themes[c.themes.size() - 1];
        // A queued dismissal means opening the menu chooses nothing, and the loop can reopen it
        // safely.
        ui.dismissMenu();
        const auto& menu = openMenu ("settingsButton");

        juce::StringArray expected;
        for (int i = 0; i < c.themes.size(); ++i)
            expected.add (juce::String (i + 1) + " Theme: " + c.themes[i] + (i == c.themes.size() - 1 ? " +" : ""));
        // Sixteen scale items run from 50% to 200% in steps of 10. The sixth item, i == 5, is
        // 100%, which is ticked at the default scale.
        for (int i = 0; i < 16; ++i)
            expected.add (juce::String (c.firstScaleId + i) + " " + juce::String (50 + 10 * i) + "%" + (i == 5 ? " +" : ""));

        EXPECT_EQ (choosableItems (menu), expected);
        EXPECT_EQ (headers (menu), c.themes.isEmpty() ? juce::StringArray ({ "UI scaling:" })
                                                       : juce::StringArray ({ "Themes:", "UI scaling:" }));
    }
}

TEST_F (PageHeaderMenus, TheScaleFactorTicksOnlyAnItemOfItsWholePercent)
{
    // Only 0.5 and 2.0 land on an item. 1.25 gives 125%, which has no item, and 1.239 is not a
    // whole percent, so both tick nothing.
    const std::pair<double, const char*> cases[] = { { 1.25, "" }, { 0.5, "50%" }, { 1.239, "" }, { 2.0, "200%" } };

    for (const auto& [factor, ticked] : cases)
    {
        SCOPED_TRACE (factor);
        model->variables.setDouble ("uiScaleFactor", factor);
        ui.dismissMenu();
        const auto& menu = openMenu ("settingsButton");

        juce::StringArray tickedItems;
        for (const auto& item : menu.items)
            if (item.ticked)
                tickedItems.add (item.text);

        EXPECT_EQ (tickedItems.joinIntoString (","), ticked);
    }
}

TEST_F (PageHeaderMenus, ALargeScaleAsksFirstWithoutBlocking)
{
    juce::Component editor;
    // The size check runs with an editor present in the hooks. The hook is cleared at the end,
    // before this local component goes out of scope.
    model->editorHooks.editor = &editor;

    // 1100 x 660 at 100 %: exactly 80 % of 1375 does not ask, more does.
    struct Case
    {
        int displayWidth;
        const char* answer;
        bool asks;
        double factorAfter;
    };

    // Cancel leaves the factor at its starting 0.5, while OK applies 1.0.
    const Case cases[] = {
        { 1375, "", false, 1.0 },
        { 1374, "Cancel", true, 0.5 },
        { 1374, "OK", true, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.displayWidth);
        model->variables.setDouble ("uiScaleFactor", 0.5);
        // A height of 5000 keeps the 660-pixel height far below any limit, so only the width
        // decides.
        ui.displayArea = juce::Rectangle<int> (0, 0, c.displayWidth, 5000);
        if (c.asks)
            ui.answerBox (c.answer);

        const int boxesBefore = ui.boxes.size();
        choose ("settingsButton", "100%");

        // This is an ASSERT so that lastBox() is never read when no box was expected.
        ASSERT_EQ (ui.boxes.size(), boxesBefore + (c.asks ? 1 : 0));
        if (c.asks)
        {
            EXPECT_EQ (ui.lastBox()->title, "Warning");
            EXPECT_TRUE (ui.lastBox()->message.startsWith ("The new UI size is getting really large"));
            // The warning is neither modal nor owned, which is what lets the menu answer finish
            // without blocking.
            EXPECT_FALSE (ui.lastBox()->modal);
            EXPECT_EQ (ui.lastBox()->owner, nullptr);
        }

        EXPECT_DOUBLE_EQ (model->getDoubleVariable ("uiScaleFactor", 0.0), c.factorAfter);
    }

    // The header is reset first, while the editor hook still points at the live local component.
    header.reset();
    model->editorHooks.editor = nullptr;
}

TEST_F (PageHeaderMenus, AThemeIsAppliedAndStored)
{
    // Choosing a theme needs its picture file in the themes folder. A blank 4x4 PNG is enough, and
    // it is flushed so it is on disk before the menu acts.
    ASSERT_TRUE (lookAndFeel->themeManager.themesFolder.createDirectory().wasOk());
    juce::Image picture (juce::Image::ARGB, 4, 4, true);
    juce::FileOutputStream out (lookAndFeel->themeManager.themesFolder.getChildFile ("Wood.png"));
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    out.flush();
    lookAndFeel->themeManager.themeNames = { "Wood" };

    choose ("settingsButton", "Theme: Wood");

    EXPECT_EQ (lookAndFeel->themeManager.currentThemeName, "Wood");
    // Checks that the choice is persisted to the theme file as well as applied.
    EXPECT_TRUE (lookAndFeel->themeManager.themeFile().loadFileAsString().contains ("Wood"));
}

TEST_F (PageHeaderMenus, DefaultTransformationOnlyWhenEnabled)
{
    // Each lookup dismisses the menu and reopens it, so the item reflects the current variables.
    auto findCfx = [this] { ui.dismissMenu(); return openMenu ("settingsButton").find ("Default CFX"); };
    EXPECT_EQ (findCfx(), nullptr);

    model->variables.setInt ("enableDefaultCFX", 1);
    model->inputTransformer->setValuesFromString ("3,5,0,0,0,0,0_1000");
    const auto* item = findCfx();
    ASSERT_NE (item, nullptr);
    // With no themes, the scale ids are 2 to 17, so the next item is 1 + 17 = 18.
    EXPECT_EQ (item->id, 1 + 17);
    EXPECT_TRUE (item->ticked);

    // The editor opens on the model's transformation; Cancel changes nothing.
    const auto before = model->inputTransformer->dataString;
    choose ("settingsButton", "Default CFX");
    ASSERT_EQ (ui.openWindowContents.size(), 1u);
    // The editor window's content is recorded by the double, and the cast confirms it is the
    // transformation editor.
    auto* editor = dynamic_cast<InputTransformEditorContent*> (ui.openWindowContents.begin()->second.get());
    ASSERT_NE (editor, nullptr);
    editor->cancelButton.triggerClick();
    deliver();
    EXPECT_EQ (model->inputTransformer->dataString, before);
}

TEST_F (PageHeaderMenus, DefaultTransformationConfirmedIsKeptInTheSettings)
{
    model->variables.setInt ("enableDefaultCFX", 1);
    model->inputTransformer->setValuesFromString ("3,5,0,0,0,0,0_1000");
    choose ("settingsButton", "Default CFX");
    ASSERT_EQ (ui.openWindowContents.size(), 1u);
    auto* editor = dynamic_cast<InputTransformEditorContent*> (ui.openWindowContents.begin()->second.get());
    ASSERT_NE (editor, nullptr);

    // A preset of the editor's, confirmed, becomes the plug-in's own transformation.
    ui.chooseMenuItem ("Open chords");
    editor->presetsButton.triggerClick();
    deliver();
    editor->okButton.triggerClick();
    deliver();
    const auto edited = model->inputTransformer->dataString;
    EXPECT_TRUE (edited.startsWith ("9,20,2,0,0")) << edited;
    // Confirming must also write the transformation string into the settings file on disk.
    EXPECT_TRUE (LoadSave::settingsDirectory().getChildFile ("settings.xml").loadFileAsString().contains (edited)) << edited;
}

//==============================================================================
// Clipboard

TEST_F (PageHeaderMenus, ClipboardItemsAndPastePageAfterCopyPage)
{
    ui.dismissMenu();
    // Before any page is copied, "Paste page" is the only disabled item.
    EXPECT_EQ (choosableItems (openMenu ("clipboardButton")),
               juce::StringArray ({ "1 Copy to clipboard", "2 Paste from clipboard", "3 Copy page", "4 Paste page -",
                                    "5 Load page", "6 Save page", "7 Import package" }));

    int separators = 0;
    for (const auto& item : ui.lastMenu()->items)
        separators += item.separator ? 1 : 0;
    // Two separators split the seven items into groups.
    EXPECT_EQ (separators, 2);

    choose ("clipboardButton", "Copy page");
    ui.dismissMenu();
    EXPECT_TRUE (openMenu ("clipboardButton").find ("Paste page")->enabled);
}

TEST_F (PageHeaderMenus, CopyPageAndPastePageCarryThePage)
{
    pagefixtures::fillPage (page (0), 1);
    choose ("clipboardButton", "Copy page");

    // Switches the header to page 2, so the paste targets it and not the copied page.
    header->setNewPageModel (&page (2));
    choose ("clipboardButton", "Paste page");
    EXPECT_EQ (pageDocument (2), pageDocument (0));
}

TEST_F (PageHeaderMenus, CopyToClipboardGivesADataStringThatReadsBackToThePage)
{
    pagefixtures::fillPage (page (0), 1);
    choose ("clipboardButton", "Copy to clipboard");

    ASSERT_TRUE (ui.clipboard.startsWith ("tvlstxp1_")) << ui.clipboard.substring (0, 20);
    // The type id is read back from the data string itself.
    EXPECT_EQ (LoadSave::getTypeIdFromDatastring (ui.clipboard), "txp1");
    // Spaces are stripped before decoding, and the decoded text must equal page 0's XML exactly.
    EXPECT_EQ (LoadSave::convertDatastringToString (ui.clipboard.removeCharacters (" ")), pageDocument (0));

    // Pasted into another page with the same settings (which a paste keeps), it is the same page.
    pagefixtures::fillPage (page (3), 1);
    pagefixtures::fillPattern (*pagefixtures::patternInSlot (page (3), 0), 5);   // the same channel: a paste keeps channels
    page (3).setTags ("other");
    // Page 3 is made to differ first, so that equality afterwards can only come from the paste.
    ASSERT_NE (pageDocument (3), pageDocument (0));

    header->setNewPageModel (&page (3));
    choose ("clipboardButton", "Paste from clipboard");
    EXPECT_EQ (pageDocument (3), pageDocument (0));
}

TEST_F (PageHeaderMenus, DataStringTypeFollowsTheProduct)
{
    EXPECT_EQ (LoadSave::getPageTypeId ("Tonalyx"), "txp1");
    EXPECT_EQ (LoadSave::getPageTypeId ("Embrosa"), "emp1");
    // A product name with no mapping falls back to "theType".
    EXPECT_EQ (LoadSave::getPageTypeId ("Zindo"), "theType");
}

TEST_F (PageHeaderMenus, FileItemsOpenTheirDialogs)
{
    struct Case
    {
        const char* item;
        const char* title;
        bool saves;
    };

    for (const auto& c : { Case { "Load page", "Choose a file to open", false }, Case { "Import package", "Choose a file to open", false },
                           Case { "Save page", "Save as...", true } })
    {
        SCOPED_TRACE (c.item);
        const int before = ui.choosers.size();
        choose ("clipboardButton", c.item);
        ASSERT_EQ (ui.choosers.size(), before + 1);
        const auto& request = ui.choosers.getReference (ui.choosers.size() - 1).request;
        EXPECT_TRUE (request.title.startsWith (c.title)) << request.title;
        // Only "Save page" opens its chooser in save mode; the other two open files.
        EXPECT_EQ ((request.flags & juce::FileBrowserComponent::saveMode) != 0, c.saves);
    }
}

TEST_F (PageHeaderMenus, ADismissedMenuOrAGoneHeaderDoesNothing)
{
    pagefixtures::fillPage (page (0), 1);
    ui.dismissMenu();
    openMenu ("clipboardButton");
    deliver();
    // A dismissed menu must leave the clipboard untouched.
    EXPECT_TRUE (ui.clipboard.isEmpty());

    // The answer arrives after the header has gone.
    ui.chooseMenuItem ("Copy to clipboard");
    // The menu opens and its answer is queued, but the header is destroyed before deliver(). The
    // late answer must then have no effect.
    header->clickOnClipboard();
    header.reset();
    deliver();
    EXPECT_TRUE (ui.clipboard.isEmpty());
}

//==============================================================================
// Templates

TEST_F (PageHeaderMenus, TemplatesLoadFromWhereTheyLie)
{
    const auto& templates = LoadSave::presetsNewDirectory();
    // Templates are nested at three depths, and the menu lists them flat, sorted by name: Arp,
    // Beat, Top.
    writePage (templates.getChildFile ("Top.pge"), "top");
    writePage (templates.getChildFile ("Drums/Beat.pge"), "beat");
    writePage (templates.getChildFile ("Keys/Deep/Arp.pge"), "arp");
    // The header is rebuilt so that it sees the template files written after setup.
    makeHeader();
    ASSERT_TRUE (button ("New..").isVisible());

    ui.dismissMenu();
    EXPECT_EQ (choosableItems (openMenu ("New..")), juce::StringArray ({ "1 Arp", "2 Beat", "3 Top" }));

    // A preset name and swing are set first so that each template load can be shown to keep them
    // while taking its tags from the file.
    page().setPresetName ("Mine");
    page().setSwing (0.7);

    for (const auto& [item, tags] : { std::pair { "Beat", "beat" }, { "Arp", "arp" }, { "Top", "top" } })
    {
        SCOPED_TRACE (item);
        choose ("New..", item);
        EXPECT_EQ (page().tags, tags);
        EXPECT_EQ (page().presetName, "Mine");
        EXPECT_DOUBLE_EQ (page().swing, 0.7);
    }
}

TEST_F (PageHeaderMenus, AnUnreadableTemplateSaysSo)
{
    const auto& templates = LoadSave::presetsNewDirectory();
    // A file that is not a page must raise a non-modal message and leave the page's tags as they
    // were.
    ASSERT_TRUE (templates.getChildFile ("Broken.pge").replaceWithText ("no page"));
    makeHeader();
    page().setTags ("mine");

    choose ("New..", "Broken");

    ASSERT_NE (ui.lastBox(), nullptr);
    EXPECT_EQ (ui.lastBox()->message, "Couldn't load file.");
    EXPECT_FALSE (ui.lastBox()->modal);
    EXPECT_EQ (page().tags, "mine");
}
