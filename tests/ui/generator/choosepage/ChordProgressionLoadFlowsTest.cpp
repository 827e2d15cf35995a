/*
 * Drives the load menu of the chooser page through the scripted user side. Each test writes the
 * recent, own and factory progression files it needs, builds the menu, and either inspects its
 * items or picks one by text so that its action runs. Checks cover the menu's shape and ids, when
 * the clipboard item is enabled, and loading from recent, factory, clipboard and file choosers.
 * They also cover refusal of broken, missing, oversized or out-of-folder files, remembering the
 * import and converter folders, and the converter's numbered output folders.
 */
#include "storage/LoadSave.h"
#include "ui/generator/choosepage/ChooserPageFixture.h"
#include "ui/generator/choosepage/ChordProgressionChooseComponent.h"

using namespace viewharness;
using Menu = testenv::ScriptedUserInteraction::Menu;
using MenuItem = testenv::ScriptedUserInteraction::MenuItem;

namespace
{
// The entries of a menu as "text", "text (off)", "[header]", "---" and "text >" for submenus.
juce::StringArray entriesOf (const std::vector<MenuItem>& items)
{
    // The conditions are tested in order: separator, header, submenu, then a plain item marked
    // when disabled. "Factory presets" counts as a submenu even when empty, so an empty factory
    // folder still shows as "Factory presets >".
    juce::StringArray entries;

    for (const auto& item : items)
        entries.add (item.separator ? juce::String ("---")
                     : item.sectionHeader ? "[" + item.text + "]"
                     : ! item.subMenu.empty() || item.text == "Factory presets" ? item.text + " >"
                     : item.text + (item.enabled ? "" : " (off)"));

    return entries;
}

// Only the top level is searched; the first match wins and null means absent.
const MenuItem* topItem (const Menu& menu, const juce::String& text)
{
    for (const auto& item : menu.items)
        if (item.text == text)
            return &item;

    return nullptr;
}
}

class ChordProgressionLoadFlowsTest : public ChooserPageFixture
{
protected:
    void SetUp() override
    {
        // The page is built after the base set-up, on the model that set-up provides.
        ChooserPageFixture::SetUp();
        page = std::make_unique<ChordProgressionChooseComponent> (plugin.get());
        page->setBounds (0, 0, 900, 510);
    }

    void TearDown() override
    {
        // The page goes before the base tear-down runs.
        page.reset();
        ChooserPageFixture::TearDown();
    }

    // Clicks "Load chord progression..." and lets the chosen item's action run.
    const Menu& openLoadMenu()
    {
        // The page is refreshed first, so the menu reflects the current model.
        page->setDisplayFromModel();
        clickButton (page->loadChordProgressionButton);
        // The menu returned is the last one the scripted side recorded.
        return *ui.lastMenu();
    }

    const Menu& openLoadMenuChoosing (const juce::String& item)
    {
        // The choice is scripted before the click so the chosen item's action runs when the menu
        // opens.
        ui.chooseMenuItem (item);
        return openLoadMenu();
    }

    static juce::File writeText (const juce::File& file, const juce::String& text)
    {
        // The parent folder is created first, so nested factory and recent paths can be written
        // directly.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    std::unique_ptr<ChordProgressionChooseComponent> page;
};

TEST_F (ChordProgressionLoadFlowsTest, WithoutRecentOrFactoryTheMenuHasItsHeaderAndTwoItemsOnly)
{
    // The factory variable is set to 0 and developer mode is on; even so the menu has no separator
    // and no submenus, DevTools included.
    plugin->variables.setInt (ChordProgressionChooseComponent::factoryAvailableVariable, 0);
    plugin->devMode = true;
    ui.dismissMenu();
    const auto& menu = openLoadMenu();

    EXPECT_EQ (entriesOf (menu.items), juce::StringArray ({ "[Load chord progression...]", "... from file (*.cps format)",
                                                             "... from clipboard (off)" }));
    ASSERT_NE (menu.find ("... from clipboard"), nullptr);
    // The disabled clipboard item carries its own fixed id.
    EXPECT_EQ (menu.find ("... from clipboard")->id, ChordProgressionChooseComponent::clipboardDisabledItemId);
    EXPECT_TRUE (menu.modal);
    // The menu is modal and shown with a zero-width target area.
    EXPECT_EQ (menu.targetArea.getWidth(), 0);
}

TEST_F (ChordProgressionLoadFlowsTest, RecentFactoryAndDeveloperSubmenus)
{
    const auto recent = LoadSave::lastChordProgressionsDirectoryShared();
    // The "##" in the file names is shown as ":" in the menu, and ".cps" is dropped.
    writeText (recent.getChildFile ("2024-03-01 09##05 C Major 4.cps"), progressionText ({ 60, 64, 67 }));
    writeText (recent.getChildFile ("2024-03-02 17##45 A Minor 8.cps"), progressionText ({ 57, 60, 64 }));
    const auto factory = ChordProgressionChooseComponent::factoryFolder();
    // The factory folder is emptied so that only the files written here are listed.
    ASSERT_TRUE (factory.deleteRecursively());
    writeText (factory.getChildFile ("Top.cps"), progressionText ({ 62, 65, 69 }));
    writeText (factory.getChildFile ("Pop").getChildFile ("B four.cps"), progressionText ({ 60, 64, 67 }));
    writeText (factory.getChildFile ("Pop").getChildFile ("A axis.cps"), progressionText ({ 60, 64, 67 }));
    writeText (factory.getChildFile ("Jazz").getChildFile ("Turnaround.cps"), progressionText ({ 62, 65, 69 }));
    // Only .cps files are listed; the text file in Jazz is not.
    writeText (factory.getChildFile ("Jazz").getChildFile ("notes.txt"), "not listed");
    plugin->devMode = true;

    ui.dismissMenu();
    const auto& menu = openLoadMenu();
    EXPECT_EQ (entriesOf (menu.items), juce::StringArray ({ "[Load chord progression...]", "... from file (*.cps format)",
                                                             "... from clipboard (off)", "---", "Recent chord progressions >",
                                                             "Factory presets >", "DevTools >" }));
    EXPECT_EQ (entriesOf (topItem (menu, "Recent chord progressions")->subMenu),
               juce::StringArray ({ "2024-03-02 17:45 A Minor 8", "2024-03-01 09:05 C Major 4" }));

    const auto& factoryItems = topItem (menu, "Factory presets")->subMenu;
    // Loose files come first, then folders in name order.
    EXPECT_EQ (entriesOf (factoryItems).joinIntoString ("|"), "Top|Jazz >|Pop >");
    ASSERT_EQ (factoryItems.size(), 3u);
    // Within a folder, files sort by name: A axis before B four, though written in the other
    // order.
    EXPECT_EQ (entriesOf (factoryItems[2].subMenu).joinIntoString ("|"), "A axis|B four");
    EXPECT_EQ (entriesOf (topItem (menu, "DevTools")->subMenu), juce::StringArray ({ "Run MidiChordProgressionsConverter.." }));

    // Every item that acts can be chosen: it has an id of its own.
    juce::Array<int> ids;
    // A std::function is used so the lambda can call itself on each submenu.
    std::function<void (const std::vector<MenuItem>&)> collect = [&] (const std::vector<MenuItem>& items)
    {
        for (const auto& item : items)
        {
            // Only enabled leaves that act are counted; each needs a nonzero id, unique across the
            // whole menu.
            if (! item.separator && ! item.sectionHeader && item.subMenu.empty() && item.enabled)
            {
                EXPECT_NE (item.id, 0) << item.text;
                EXPECT_FALSE (ids.contains (item.id)) << item.text;
                ids.add (item.id);
            }

            collect (item.subMenu);
        }
    };
    collect (menu.items);
}

TEST_F (ChordProgressionLoadFlowsTest, TheClipboardItemIsEnabledOnlyForAValidProgressionAndLoadsTheFirst)
{
    // Both progressions are wrapped as cps1 data strings; the page is wrapped as txp1 and is not a
    // progression.
    const auto first = LoadSave::convertStringToDatastring (progressionText ({ 60, 64, 67 }), "cps1");
    const auto second = LoadSave::convertStringToDatastring (progressionText ({ 62, 65, 69, 72 }), "cps1");
    const auto page = LoadSave::convertStringToDatastring ("<page/>", "txp1");

    // Empty text, plain text and a lone page keep the item disabled; a progression anywhere in the
    // text enables it.
    const std::pair<juce::String, bool> cases[] = {
        { {}, false }, { "no data string here", false }, { page, false }, { page + "\n" + first, true },
        { first + "\n" + second, true },
    };

    for (const auto& [clipboard, enabled] : cases)
    {
        SCOPED_TRACE (clipboard.substring (0, 30));
        ui.clipboard = clipboard;
        ui.dismissMenu();
        const auto* item = openLoadMenu().find ("... from clipboard");
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->enabled, enabled);
    }

    cpm().generator.lastAlgorithmName = "Pop";
    testenv::MessageRecorder messages (cpm());
    ui.clipboard = first + "\n" + second;
    openLoadMenuChoosing ("... from clipboard");

    // 67 is the highest note of the first progression; the second would give 72.
    EXPECT_EQ (highestTransformedNote(), 67);
    EXPECT_EQ (messages.count (ChordProgressionModel::availableMessage), 1);
    // Loading from the clipboard sends one available message and clears the last algorithm name.
    EXPECT_TRUE (cpm().generator.lastAlgorithmName.isEmpty());
}

TEST_F (ChordProgressionLoadFlowsTest, AClipboardEmptiedAfterTheMenuWasBuiltLoadsNothing)
{
    ui.clipboard = LoadSave::convertStringToDatastring (progressionText ({ 60, 64, 67 }), "cps1");
    ui.dismissMenu();
    openLoadMenu();
    // A second menu is built while the clipboard still holds a progression, and the clipboard is
    // emptied only afterwards.
    const auto menu = page->buildLoadMenu();
    ui.clipboard = {};

    // The item built while the clipboard held a progression runs now.
    juce::PopupMenu::MenuItemIterator it (menu, true);
    bool ran = false;

    while (it.next())
        if (it.getItem().text == "... from clipboard" && it.getItem().action)
        {
            it.getItem().action();
            ran = true;
        }

    EXPECT_TRUE (ran);
    // The action reads the clipboard when it runs, so nothing loads.
    EXPECT_FALSE (cpm().chordProgressionAvailable);
}

TEST_F (ChordProgressionLoadFlowsTest, RecentAndFactoryItemsLoadTheirFileAndForgetTheAlgorithm)
{
    const auto recent = LoadSave::lastChordProgressionsDirectoryShared();
    // Whitespace around the recent file's text does not stop it from loading.
    writeText (recent.getChildFile ("2024-03-01 09##05 C Major 4.cps"), "  " + progressionText ({ 60, 64, 67 }) + "\n");
    const auto factory = ChordProgressionChooseComponent::factoryFolder();
    writeText (factory.getChildFile ("Jazz").getChildFile ("Turnaround.cps"), progressionText ({ 62, 65, 69, 74 }));

    // Each case pairs a menu text with the highest note of its file.
    const std::pair<const char*, int> cases[] = { { "2024-03-01 09:05 C Major 4", 67 }, { "Turnaround", 74 } };

    for (const auto& [item, highest] : cases)
    {
        SCOPED_TRACE (item);
        cpm().generator.lastAlgorithmName = "Pop";
        openLoadMenuChoosing (item);
        EXPECT_EQ (highestTransformedNote(), highest);
        // Both kinds of entry clear the last algorithm name.
        EXPECT_TRUE (cpm().generator.lastAlgorithmName.isEmpty());
    }
}

TEST_F (ChordProgressionLoadFlowsTest, VanishedEmptyOrBrokenFilesChangeNothingAndShowNothing)
{
    const auto factory = ChordProgressionChooseComponent::factoryFolder();
    // The three cases are an empty file, a text with no "^" part, and a valid file that is deleted
    // after it was listed.
    const std::pair<const char*, juce::String> cases[] = {
        { "Empty", "" }, { "One part", "tvls just one part" }, { "Gone", progressionText ({ 60, 64, 67 }) },
    };

    for (const auto& [name, text] : cases)
        writeText (factory.getChildFile (juce::String (name) + ".cps"), text);

    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        ui.chooseMenuItem (name);
        page->setDisplayFromModel();
        // The menu is built while every file still exists, so all three are listed.
        const auto menu = page->buildLoadMenu();
        if (juce::String (name) == "Gone")
            ASSERT_TRUE (factory.getChildFile ("Gone.cps").deleteFile());
        // The prebuilt menu is shown directly, so the scripted choice runs on the items built
        // above.
        UserInteraction::get().showPopupMenu (menu, {});
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_FALSE (cpm().chordProgressionAvailable);
    }

    // None of the failures shows a box.
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (ChordProgressionLoadFlowsTest, WithoutTheFactoryFolderItsSubmenuIsEmpty)
{
    // With no factory folder the item stays in the menu with an empty submenu.
    ChordProgressionChooseComponent::factoryFolder().deleteRecursively();
    ui.dismissMenu();
    const auto* factory = topItem (openLoadMenu(), "Factory presets");
    ASSERT_NE (factory, nullptr);
    EXPECT_TRUE (factory->subMenu.empty());
    // DevTools is absent here.
    EXPECT_EQ (ui.lastMenu()->find ("DevTools"), nullptr);
}

TEST_F (ChordProgressionLoadFlowsTest, TheCpsItemOpensTheChooserInTheOwnProgressionsFolder)
{
    const auto file = writeText (LoadSave::ownChordProgressionsDirectoryShared().getChildFile ("mine.cps"),
                                 progressionText ({ 60, 64, 67, 71 }));
    // The chooser is scripted to return the file.
    ui.chooseFile (file);
    cpm().generator.lastAlgorithmName = "Pop";
    openLoadMenuChoosing ("... from file (*.cps format)");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.title, "Choose a chord progression...");
    EXPECT_EQ (ui.choosers[0].request.filePatterns, "*.cps");
    // The file chooser opens in the own progressions folder and filters for .cps.
    EXPECT_EQ (ui.choosers[0].request.initialFileOrDirectory, LoadSave::ownChordProgressionsDirectoryShared());
    // 71 is the highest note of mine.cps, so it is that file that loaded.
    EXPECT_EQ (highestTransformedNote(), 71);
    EXPECT_TRUE (cpm().generator.lastAlgorithmName.isEmpty());
}

TEST_F (ChordProgressionLoadFlowsTest, TheMidiImportStartsWhereTheLastImportCameFrom)
{
    const auto first = writeChordFile (folder ("songs").getChildFile ("verse.mid"));
    const auto second = writeChordFile (folder ("other").getChildFile ("chorus.midi"));

    ui.chooseFile (first);
    clickButton (page->importMidiChordsButton);
    ASSERT_EQ (ui.choosers.size(), 1);
    const auto& request = ui.choosers[0].request;
    EXPECT_EQ (request.title, "Choose a MIDI chord progression...");
    EXPECT_EQ (request.filePatterns, "*.mid; *.midi");
    // The first import has no remembered folder, so the chooser starts from an empty File.
    EXPECT_EQ (request.initialFileOrDirectory, juce::File());
    // The import chooser is not modal, and the chosen file loads at once.
    EXPECT_FALSE (ui.choosers[0].modal);
    EXPECT_TRUE (cpm().chordProgressionAvailable);
    // The folder of the chosen file is remembered.
    EXPECT_EQ (plugin->getStringVariable (ChordProgressionChooseComponent::importFolderVariable), folder ("songs").getFullPathName());

    // Saved with the settings: the next instance starts there too.
    {
        // A second model reads the same saved value.
        PluginModel next (BuildConfig { "Tonalyx", "2" });
        EXPECT_EQ (next.getStringVariable (ChordProgressionChooseComponent::importFolderVariable), folder ("songs").getFullPathName());
    }

    // A cancelled chooser still opens in the remembered folder.
    ui.cancelChooser();
    clickButton (page->importMidiChordsButton);
    EXPECT_EQ (ui.choosers[1].request.initialFileOrDirectory, folder ("songs"));

    ui.chooseFile (second);
    clickButton (page->importMidiChordsButton);
    // A new choice moves the remembered folder to the new file's folder.
    EXPECT_EQ (plugin->getStringVariable (ChordProgressionChooseComponent::importFolderVariable), folder ("other").getFullPathName());

    // Once the remembered folder is deleted, the next chooser starts from an empty File again.
    ASSERT_TRUE (folder ("other").deleteRecursively());
    ui.cancelChooser();
    clickButton (page->importMidiChordsButton);
    EXPECT_EQ (ui.choosers[3].request.initialFileOrDirectory, juce::File());
}

TEST_F (ChordProgressionLoadFlowsTest, AnImportedFileOverFourMegabytesIsRefusedAndItsFolderRemembered)
{
    // The text event pads the file to just over 4 MiB, past the import limit.
    const auto large = writePaddedChordFile (folder ("big").getChildFile ("large.mid"), 4 * 1024 * 1024 + 100);
    ui.chooseFile (large);
    clickButton (page->importMidiChordsButton);

    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Error");
    EXPECT_EQ (ui.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (ui.boxes[0].message, ChordProgressionModel::midiFileTooLargeText);
    EXPECT_FALSE (cpm().chordProgressionAvailable);
    // The import is refused with a warning box, but the folder of the chosen file is still
    // remembered.
    EXPECT_EQ (plugin->getStringVariable (ChordProgressionChooseComponent::importFolderVariable), folder ("big").getFullPathName());
}

TEST_F (ChordProgressionLoadFlowsTest, TheConverterWritesIntoANewFolderAndLeavesAnEarlierOutputAlone)
{
    plugin->devMode = true;
    const auto sources = folder ("sources");
    const auto source = writeChordFile (sources.getChildFile ("C Two chords.mid"));
    // An earlier _output folder holds a file that must survive.
    const auto earlier = writeText (sources.getChildFile ("_output").getChildFile ("keep me.txt"), "earlier work");

    ui.chooseFiles ({ source });
    openLoadMenuChoosing ("Run MidiChordProgressionsConverter..");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.title, "Choose some MIDI files...");
    EXPECT_EQ (ui.choosers[0].request.filePatterns, "*.mid; *.midi");
    // The converter's chooser allows several files at once.
    EXPECT_NE (ui.choosers[0].request.flags & juce::FileBrowserComponent::canSelectMultipleItems, 0);

    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Done");
    EXPECT_EQ (ui.boxes[0].message, "All files are converted.");

    EXPECT_EQ (earlier.loadFileAsString(), "earlier work");
    // The earlier _output still holds its single file, untouched.
    EXPECT_EQ (sources.getChildFile ("_output").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // The run writes into "_output 2"; the one source yields 48 .cps files in all.
    EXPECT_EQ (sources.getChildFile ("_output 2").findChildFiles (juce::File::findFiles, true, "*.cps").size(), 48);
    // The sources folder is remembered for the next run.
    EXPECT_EQ (plugin->getStringVariable (ChordProgressionChooseComponent::converterFolderVariable), sources.getFullPathName());

    // A second run goes into the next free name.
    ui.chooseFiles ({ source });
    openLoadMenuChoosing ("Run MidiChordProgressionsConverter..");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Each run takes the next free name, so the second goes into "_output 3".
    EXPECT_EQ (sources.getChildFile ("_output 3").findChildFiles (juce::File::findFiles, true, "*.cps").size(), 48);
    // The second chooser starts in the remembered folder.
    EXPECT_EQ (ui.choosers[1].request.initialFileOrDirectory, sources);
}

TEST_F (ChordProgressionLoadFlowsTest, AFailedConversionSaysSoAndStillRemembersTheFolder)
{
    plugin->devMode = true;
    const auto sources = folder ("bad");
    // The file name holds no key, so its conversion fails.
    const auto unnamed = writeChordFile (sources.getChildFile ("chords.mid"));   // no key in the name

    ui.chooseFiles ({ unnamed });
    openLoadMenuChoosing ("Run MidiChordProgressionsConverter..");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Done");
    // The box keeps the title "Done", but its message starts with an error.
    EXPECT_TRUE (ui.boxes[0].message.startsWith ("ERROR: couldn't convert file(s)")) << ui.boxes[0].message;
    EXPECT_EQ (plugin->getStringVariable (ChordProgressionChooseComponent::converterFolderVariable), sources.getFullPathName());

    // Cancelled: the remembered folder stays.
    ui.cancelChooser();
    openLoadMenuChoosing ("Run MidiChordProgressionsConverter..");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (plugin->getStringVariable (ChordProgressionChooseComponent::converterFolderVariable), sources.getFullPathName());
}

TEST_F (ChordProgressionLoadFlowsTest, TheShippedFactoryProgressionsAreListedByFolderAndLoad)
{
    ui.dismissMenu();
    const auto* factory = topItem (openLoadMenu(), "Factory presets");
    ASSERT_NE (factory, nullptr);
    // The shipped factory set is listed by its three folders.
    EXPECT_EQ (entriesOf (factory->subMenu).joinIntoString ("|"), "Jazz >|Minor >|Pop >");

    cpm().clearProgressions();
    // The model is cleared first, so availability afterwards shows that the factory item loaded.
    cpm().chordProgressionAvailable = false;
    openLoadMenuChoosing ("Andalusian");
    EXPECT_TRUE (cpm().chordProgressionAvailable);
    // Loading "Andalusian" also sets the scale to A Minor.
    EXPECT_EQ (gen().scaleModel.getScaleNameIncludingRoot(), "A Minor");
}

TEST_F (ChordProgressionLoadFlowsTest, AFactoryEntryThatLinksOutOfTheFolderIsNeitherListedNorLoaded)
{
    const auto factory = ChordProgressionChooseComponent::factoryFolder();
    ASSERT_TRUE (factory.deleteRecursively());
    const auto outside = writeText (folder ("elsewhere").getChildFile ("Secret.cps"), progressionText ({ 60, 64, 67 }));
    ASSERT_TRUE (factory.getChildFile ("Pop").createDirectory().wasOk());
    // Secret is a link inside Pop to a file outside the factory folder.
    ASSERT_TRUE (outside.createSymbolicLink (factory.getChildFile ("Pop").getChildFile ("Secret.cps"), true));
    // Linked is a folder link to a place outside, and Loop links Pop back to the factory root.
    ASSERT_TRUE (folder ("elsewhere").createSymbolicLink (factory.getChildFile ("Linked"), true));
    ASSERT_TRUE (factory.createSymbolicLink (factory.getChildFile ("Pop").getChildFile ("Loop"), true));
    writeText (factory.getChildFile ("Pop").getChildFile ("Own.cps"), progressionText ({ 60, 64, 67 }));

    ui.dismissMenu();
    const auto* item = topItem (openLoadMenu(), "Factory presets");
    ASSERT_NE (item, nullptr);
    // Only Pop is listed: Linked and the links are skipped, leaving Own.
    EXPECT_EQ (entriesOf (item->subMenu).joinIntoString ("|"), "Pop >");
    EXPECT_EQ (entriesOf (item->subMenu[0].subMenu).joinIntoString ("|"), "Own");

    // Listed as a file, a link out of the folder when chosen: nothing loads.
    const auto menu = page->buildLoadMenu();
    const auto own = factory.getChildFile ("Pop").getChildFile ("Own.cps");
    ASSERT_TRUE (own.deleteFile());
    // Own is then replaced with a link to the outside file, so choosing it must load nothing.
    ASSERT_TRUE (outside.createSymbolicLink (own, true));
    cpm().clearProgressions();
    cpm().chordProgressionAvailable = false;
    ui.chooseMenuItem ("Own");
    UserInteraction::get().showPopupMenu (menu, {});
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_FALSE (cpm().chordProgressionAvailable);
}
