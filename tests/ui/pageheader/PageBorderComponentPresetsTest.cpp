#include "ui/pageheader/PageHeaderFixture.h"

namespace
{
// Presets: two directly in the folder, a package "Bass" whose first name has no file
// behind it (a dangling link), and a preset whose name looks like a list item.
class PageHeaderPresets : public PageHeaderTest
{
protected:
    void SetUp() override
    {
        PageHeaderTest::SetUp();
        writePreset ("Alpha");
        writePreset ("Beta");
        writePreset ("Bass/b line");
        writePreset ("Bass/c line");
        ASSERT_TRUE (presets ("nowhere.pge").createSymbolicLink (presets ("Bass/a gone.pge"), true));
        writePreset ("Odd [ one ] < x");
        makeHeader();
    }
};
}

TEST_F (PageHeaderPresets, ListsThePresetsFolderAndItsPackages)
{
    EXPECT_EQ (header->getCurrentFolder(), "");
    EXPECT_EQ (presetItems(), "< Presets > | [ Bass ] | Alpha | Beta | Odd [ one ] < x");
    EXPECT_EQ (presetBox().getSelectedId(), 1);
}

TEST_F (PageHeaderPresets, ChoosingItemsLoadsPresets)
{
    struct Step
    {
        const char* choose;
        const char* folder;
        const char* presetName;      // of the page afterwards
        const char* firstItem;
        const char* selectedText;
    };

    const Step steps[] = {
        // A package opens and loads its first preset whose file exists.
        { "[ Bass ]", "Bass", "Bass/b line", "< Presets in 'Bass' >", "b line" },
        { "c line", "Bass", "Bass/c line", "< Presets in 'Bass' >", "c line" },
        // The heading reloads the first preset of the folder shown.
        { "< Presets in 'Bass' >", "Bass", "Bass/b line", "< Presets in 'Bass' >", "b line" },
        // Back to the presets folder, loading its first preset under its bare name.
        { "[ .. ]", "", "Alpha", "< Presets >", "Alpha" },
        { "Beta", "", "Beta", "< Presets >", "Beta" },
        // A preset named like a list item is still a preset.
        { "Odd [ one ] < x", "", "Odd [ one ] < x", "< Presets >", "Odd [ one ] < x" },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.choose);
        page().setTags ({});
        choosePreset (s.choose);

        EXPECT_EQ (header->getCurrentFolder(), s.folder);
        EXPECT_EQ (page().presetName, s.presetName);
        EXPECT_EQ (page().tags, s.presetName);           // the file of that name was read
        EXPECT_EQ (presetItems().upToFirstOccurrenceOf (" | ", false, false), s.firstItem);
        EXPECT_EQ (presetBox().getText(), s.selectedText);
    }

    EXPECT_EQ (presetItems(), "< Presets > | [ Bass ] | Alpha | Beta | Odd [ one ] < x");
}

TEST_F (PageHeaderPresets, LoadingKeepsThePagesOwnSettings)
{
    page().setSwing (0.7);
    page().setSwingType (8);
    page().setOctaveShift (-2);
    page().setDeterministicFactor (5);
    page().setSpeedModificator (2.0);
    page().scaleModel.setRootNote (4);

    choosePreset ("Beta");

    EXPECT_EQ (page().tags, "Beta");
    EXPECT_DOUBLE_EQ (page().swing, 0.7);
    EXPECT_EQ (page().swingType, 8);
    EXPECT_EQ (page().octaveShift, -2);
    EXPECT_EQ (page().deterministicFactor, 5);
    EXPECT_DOUBLE_EQ (page().speedModificator, 2.0);
    EXPECT_EQ (page().scaleModel.rootNote, 4);
}

TEST_F (PageHeaderPresets, ThePagesPresetNameSelectsItsItem)
{
    struct Case
    {
        const char* presetName;
        const char* folder;
        const char* shown;
    };

    const Case cases[] = {
        { "Bass/c line", "Bass", "c line" },
        { "Bass\\c line", "Bass", "c line" },        // a backslash counts as a slash
        { "Beta", "", "Beta" },
        { "Removed", "", "< Presets >" },             // not in the list: the heading
        { "Bass/removed", "Bass", "< Presets in 'Bass' >" },
        { "", "", "< Presets >" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.presetName);
        page().setPresetName (c.presetName);
        deliver();
        EXPECT_EQ (header->getCurrentFolder(), c.folder);
        EXPECT_EQ (presetBox().getText(), c.shown);
    }
}

TEST_F (PageHeaderPresets, FolderNamesFromOutsideListNothingOutsideThePresetsFolder)
{
    // Presets beside the presets folder and far away, and a file where a folder could be.
    writePage (LoadSave::presetsDirectory().getSiblingFile ("outside/secret.pge"), "secret");
    writePage (home.getChildFile ("far/secret.pge"), "secret");
    ASSERT_TRUE (presets ("plain.txt").replaceWithText ("x"));

    const juce::String hostileFolders[] = {
        "..", "../outside", "." , "~", home.getChildFile ("far").getFullPathName(),
        "/", "plain.txt", "Alpha.pge", "nonexistent",
    };

    for (const auto& folder : hostileFolders)
    {
        SCOPED_TRACE (folder);

        for (const auto& presetName : { folder + "/secret", folder + "\\secret", folder })
        {
            page().setTags ("mine");
            page().setPresetName (presetName);
            deliver();
            EXPECT_EQ (header->getCurrentFolder(), "");
            EXPECT_EQ (presetItems(), "< Presets > | [ Bass ] | Alpha | Beta | Odd [ one ] < x");
            EXPECT_EQ (presetBox().getSelectedId(), 1);
        }

        header->preparePresetListForFolder (folder, true);
        EXPECT_EQ (header->getCurrentFolder(), "");
        EXPECT_FALSE (presetItems().contains ("secret"));

        // The heading then loads from the presets folder itself, never from the folder named.
        header->loadPresetFromList (1);
        EXPECT_EQ (page().tags, "Alpha");
        EXPECT_EQ (page().presetName, "Alpha");
    }

    for (auto* folder : { "Bass/..", "Bass/../..", "Bass\\..\\.." })
    {
        header->preparePresetListForFolder (folder, true);
        EXPECT_EQ (header->getCurrentFolder(), "") << folder;
    }
}

TEST_F (PageHeaderPresets, AnUnreadablePresetSaysSoAndTheListGoesBack)
{
    choosePreset ("Alpha");
    ASSERT_EQ (page().presetName, "Alpha");

    struct Case
    {
        const char* content;
        const char* message;
    };

    const Case cases[] = {
        { "not a page at all", "Couldn't load file." },
        { "", "Couldn't load file." },
        { "<page versionCode=\"99.0.0\"/>", "Couldn't load file. Reason:\nThe file was saved with a newer version." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        ASSERT_TRUE (presets ("Beta.pge").replaceWithText (c.content));
        page().setTags ("mine");
        const int boxesBefore = ui.boxes.size();

        choosePreset ("Beta");

        ASSERT_EQ (ui.boxes.size(), boxesBefore + 1);
        const auto& box = *ui.lastBox();
        EXPECT_EQ (box.title, "Attention");
        EXPECT_TRUE (box.message.startsWith (c.message)) << box.message;
        EXPECT_FALSE (box.modal);
        EXPECT_EQ (page().presetName, "Alpha");
        EXPECT_EQ (page().tags, "mine");
        EXPECT_EQ (presetBox().getText(), "Alpha");
    }
}

TEST_F (PageHeaderPresets, AListWithoutPresetsLoadsNothing)
{
    page().setTags ("mine");
    ASSERT_TRUE (presets ("Empty").createDirectory().wasOk());
    header->preparePresetListForFolder ("Empty", false);
    EXPECT_EQ (presetItems(), "< Presets in 'Empty' > | [ .. ]");

    header->loadPresetFromList (1);
    header->loadPresetFromList (99);
    header->loadPresetFromList (0);
    EXPECT_EQ (page().tags, "mine");
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (PageHeaderTest, WithPresetsOnlyInPackagesTheArrowsStillWorkAfterGoingBack)
{
    // As the shipped content of the chord-row build: nothing directly in the presets folder.
    writePreset ("Chords/a");
    writePreset ("Chords/b");
    writePreset ("Grooves/g");
    makeHeader();
    ASSERT_EQ (presetItems(), "< Presets > | [ Chords ] | [ Grooves ]");

    choosePreset ("[ Grooves ]");
    ASSERT_EQ (page().presetName, "Grooves/g");

    // Back to the presets folder, which has no preset to load: the heading shows.
    choosePreset ("[ .. ]");
    EXPECT_EQ (header->getCurrentFolder(), "");
    EXPECT_EQ (page().presetName, "Grooves/g");
    EXPECT_EQ (presetBox().getSelectedId(), 1);
    EXPECT_EQ (presetBox().getText(), "< Presets >");

    struct Step
    {
        const char* arrow;
        juce::String presetName;   // of the page afterwards
        juce::String shown;
    };

    const Step steps[] = {
        { "arrowLeft", "Grooves/g", "< Presets >" },   // the first item: nothing before it
        { "arrowRight", "Chords/a", "a" },              // opens the package and loads its first preset
        { "arrowRight", "Chords/b", "b" },
        { "arrowLeft", "Chords/a", "a" },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.arrow) + " to " + s.presetName);
        page().setTags ({});
        viewharness::clickButton (button (s.arrow));

        EXPECT_EQ (page().presetName, s.presetName);
        EXPECT_EQ (presetBox().getText(), s.shown);
        if (s.presetName != "Grooves/g")
            EXPECT_EQ (page().tags, s.presetName);   // the file of that name was read
    }
}
