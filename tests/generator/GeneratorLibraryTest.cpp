/*
 * Tests how the generator builds its preset list from a preset folder and from collection text,
 * and how that list is filtered, sorted and replaced. Folder presets are page files under the
 * folder named by the loadPatchesInTvlDirectory variable. writePage makes them with the plug-in's
 * own page XML, so preparePages can read them back. The collection text is used when the folder
 * gives no presets, or alongside them when loadTheOtherPatchesAsWellThen is set. The last test
 * runs a background render and checks that reloading the list cancels it and keeps late results
 * off the new presets.
 */
#include <atomic>
#include <thread>

#include "RenderRunFixture.h"
#include "generator/LibraryFixture.h"
#include "generator/PatchArraySorter.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace
{
// One relative string serves both as the variable's value and as the folder the helpers write
// into, so the two always point at the same place.
constexpr const char* presetFolderSetting = "Library/presets";
}

class GeneratorLibrary : public LibraryFixture
{
protected:
    juce::File presetFolder() const { return LoadSave::getSubFolderFromTavernelDirectory (presetFolderSetting); }

    // Tests that want folder presets call this before load or makeGenerator, because those are the
    // points where the list is read.
    void usePresetFolder() { plugin->variables.setString ("loadPatchesInTvlDirectory", presetFolderSetting); }

    // A page file whose first pattern is the given pattern string.
    juce::File writePage (const juce::String& relativePath, const juce::String& pattern = "1|-|1|-")
    {
        // The page exists only for this call; its XML, written to the preset folder, is all that
        // is kept.
        PageModel page (plugin.get(), 424242);
        auto* p = plugin->getPatternModelForId (page.patternIds[0]);
        p->setFromPatternString (pattern);
        p->setActive (1, true);
        return writeFile (presetFolder().getChildFile (relativePath),
                          plugin->loadSave->getXmlForPageModel (&page, 0, true)->toString());
    }

    // Reads the first pattern of the plug-in's page 0 over its whole length, which is where
    // preparePages puts a folder preset's page.
    juce::String firstPatternOfPage0()
    {
        auto* pattern = plugin->getPatternModelForId (plugin->pages[0]->patternIds[0]);
        return pattern->getPatternStringForArea (0, pattern->length);
    }

    // Built in list order, so it lines up index by index with names().
    juce::StringArray packages()
    {
        juce::StringArray list;

        for (const auto* patch : gen().patchModels)
            list.add (patch->getParentPackage());

        return list;
    }
};

//==============================================================================
// Sources

TEST_F (GeneratorLibrary, WithoutFolderOrTextTheListIsEmpty)
{
    // A preset added before the load must be gone afterwards, because load replaces the list
    // rather than appending to it.
    addPatch ("Old");
    load ({});
    EXPECT_EQ (gen().patchModels.size(), 0);
}

TEST_F (GeneratorLibrary, FolderPresetsAreNamedByTheirPathAndPackagedByTheirFirstFolder)
{
    usePresetFolder();
    const auto warm = writePage ("Pads/Warm 2.pge", "1|-|1|-");
    const auto keys = writePage ("Keys.pge", "0|1|-|-");
    // A nested folder keeps its whole relative path in the name, but its package is only its first
    // folder, Pads.
    writePage ("Pads/Deep/Low.pge");
    // A file without the .pge extension in the folder must not become a preset.
    writeFile (presetFolder().getChildFile ("Pads/readme.txt"), "not a preset");

    load ("Name: Script\nPage 1:");   // not read: the folder gave presets

    // Top-level files get the General/ prefix and the General Collection package. The expected
    // order is plain character order, so General/Keys comes before Pads/....
    ASSERT_EQ (names(), juce::StringArray ({ "General/Keys", "Pads/Deep/Low", "Pads/Warm 2" }));
    EXPECT_EQ (packages(), juce::StringArray ({ "General Collection", "Pads", "Pads" }));
    // The script only refers to the page file by its full path; the page itself is read later, by
    // preparePages.
    EXPECT_EQ (find ("Pads/Warm 2")->script, "FromFile: " + warm.getFullPathName());
    EXPECT_EQ (find ("General/Keys")->script, "FromFile: " + keys.getFullPathName());

    // The page file is read when the preset's pages are applied.
    find ("Pads/Warm 2")->preparePages();
    EXPECT_EQ (firstPatternOfPage0(), "1|-|1|-");
    find ("General/Keys")->preparePages();
    EXPECT_EQ (firstPatternOfPage0(), "0|1|-|-");
}

TEST_F (GeneratorLibrary, FolderPresetsGetTheirInputModeFromTheirNames)
{
    // Each case pairs a file name with the input mode expected for it. The names mix letter case
    // and the bracketed (use bass) and (no bass) markers, and one file sits in a subfolder.
    struct Case { const char* file; const char* input; };
    const Case cases[] = {
        { "Bass Line (use bass).pge", "chords" },
        { "Piano bass keys.pge", "chordsWithoutBass" },
        { "Full Chords Pad.pge", "chords" },
        { "Deep BASS.pge", "chords" },
        { "Bass Pad.pge", "chordsWithoutBass" },
        { "Bass chords (use bass).pge", "chords" },
        { "Walking bass (no bass).pge", "chordsWithoutBass" },
        { "Warm Pad.pge", "chordsWithoutBass" },
        { "Keys/full chords.pge", "chords" },
    };

    usePresetFolder();

    for (const auto& c : cases)
        writePage (c.file);

    load ({});
    ASSERT_EQ (gen().patchModels.size(), (int) std::size (cases));

    for (const auto& c : cases)
    {
        // Drops the four characters of ".pge"; files outside any folder are expected under
        // General/, as in the naming test.
        auto name = juce::String (c.file).dropLastCharacters (4);
        name = name.containsChar ('/') ? name : "General/" + name;
        ASSERT_NE (find (name), nullptr) << name;
        EXPECT_EQ (find (name)->input, c.input) << name;
    }
}

TEST_F (GeneratorLibrary, TheCollectionTextIsReadWhenTheFolderGivesNothingOrAsWell)
{
    struct Case
    {
        const char* name;
        bool folderFile;
        // Value for loadTheOtherPatchesAsWellThen; 1 asks for the folder presets and the text
        // presets together.
        int alsoTheOthers;
        juce::String text;
        juce::StringArray names;
    };

    // Block-form text that names Beta before Alpha, so any sorting would show in the result.
    const auto blocks = "StartOfCollectionData\nEndOfCollectionData\nname=Beta\n-:-:-:-\nname=Alpha";
    const Case cases[] = {
        { "folder without presets", false, 0, "Name: Script\nPage 1:", { "Script" } },
        { "folder presets only", true, 0, "Name: Script\nPage 1:", { "General/Zed" } },
        { "both, script form: all sorted", true, 1, "Name: Script\nPage 1:", { "General/Zed", "Script" } },
        { "both, block form: folder first, not sorted", true, 1, blocks, { "General/Zed", "Beta", "Alpha" } },
    };

    usePresetFolder();
    ASSERT_TRUE (presetFolder().createDirectory().wasOk());
    const auto zed = presetFolder().getChildFile ("Zed.pge");

    for (const auto& c : cases)
    {
        // Each case starts without Zed.pge, so only the case's folderFile decides whether the
        // folder gives a preset.
        zed.deleteFile();

        if (c.folderFile)
            writePage ("Zed.pge");

        plugin->variables.setInt ("loadTheOtherPatchesAsWellThen", c.alsoTheOthers);
        load (c.text);
        EXPECT_EQ (names(), c.names) << c.name;
    }
}

TEST_F (GeneratorLibrary, AMissingFolderIsNoSource)
{
    // A folder that does not exist counts like an empty one, so the text is read.
    plugin->variables.setString ("loadPatchesInTvlDirectory", "Library/none");
    load ("Name: Script\nPage 1:");
    EXPECT_EQ (names(), juce::StringArray ({ "Script" }));
}

TEST_F (GeneratorLibrary, TheGeneratorLoadsItsLibraryWhenBuilt)
{
    usePresetFolder();
    writePage ("Pads/Warm.pge");
    // The page is written before makeGenerator because the new generator reads its library while
    // it is being built.
    auto& g = makeGenerator();

    ASSERT_EQ (g.patchModels.size(), 1);
    EXPECT_EQ (g.patchModels[0]->name, "Pads/Warm");
    // The preset points back to the generator that loaded it, not to the plug-in's generator.
    EXPECT_EQ (g.patchModels[0]->generatorModel, &g);
}

// A reload reads the text afresh: the collections of the last reading do not add up.
TEST_F (GeneratorLibrary, TheSameTextGivesTheSamePresetsOnEveryLoad)
{
    // Collection G gets three entries, and "Spawn collection: G" makes one preset per entry, hence
    // three presets.
    const auto text = "String for collection: G, X\nString for collection: G, Y\nString for collection: G, Z\n"
                      "Name: P\nSpawn collection: G\nPage 1:\nAction replaceWithRandomPatternFrom: G, 4\n---";
    load (text);
    juce::StringArray first;

    for (const auto* patch : gen().patchModels)
        first.add (patch->name + ": " + patch->script);

    load (text);
    juce::StringArray second;

    for (const auto* patch : gen().patchModels)
        second.add (patch->name + ": " + patch->script);

    EXPECT_EQ (first.size(), 3);
    EXPECT_EQ (second, first);
    // If the reload had added to the old collection, G would hold six entries.
    EXPECT_EQ (gen().collections["G"], juce::StringArray ({ "X", "Y", "Z" }));
}

//==============================================================================
// Lists and order

TEST_F (GeneratorLibrary, BasicPatchNamesAreTheDistinctFamiliesInListOrder)
{
    // A trailing number puts names into one family. Bright's package is lower-case "pads", which
    // the Pads filter does not match.
    load ("Name: Piano 1\nPackage: Pads\nPage 1:\n---\n"
          "Name: Piano 2\nPackage: Pads\nPage 1:\n---\n"
          "Name: Strings\nPackage: Keys\nPage 1:\n---\n"
          "Name: Warm 1\nPackage: Pads\nPage 1:\n---\n"
          "Name: Warm 2\nPackage: Pads\nPage 1:\n---\n"
          "Name: Bright\nPackage: pads\nPage 1:\n---\n");

    // Both Piano presets become unavailable but only one Warm preset does, so with onlyAvailable a
    // family stays as long as any member is available.
    find ("Piano 1")->isCurrentlyAvailable = false;
    find ("Piano 2")->isCurrentlyAvailable = false;
    find ("Warm 2")->isCurrentlyAvailable = false;

    struct Case { bool onlyAvailable; const char* package; juce::StringArray names; };
    const Case cases[] = {
        { false, "", { "Bright", "Piano", "Strings", "Warm" } },
        { false, "Pads", { "Piano", "Warm" } },
        { true, "Pads", { "Warm" } },
        { true, "", { "Bright", "Strings", "Warm" } },
        { false, "Nowhere", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (gen().getBasicPatchNames (c.onlyAvailable, c.package), c.names) << c.onlyAvailable << " " << c.package;
}

TEST_F (GeneratorLibrary, TheSorterComparesNamesByCharacterCode)
{
    struct Case { const char* a; const char* b; int result; };
    // Plain code-unit comparison: 'Z' (90) sorts before 'a' (97), and a name that is a prefix of
    // another comes first.
    const Case cases[] = { { "a", "b", -1 }, { "b", "a", 1 }, { "Same", "Same", 0 }, { "Z", "a", -1 }, { "Bass", "Bass 002", -1 } };

    for (const auto& c : cases)
    {
        PatchModel a (&plugin->getRenderModel(), &gen()), b (&plugin->getRenderModel(), &gen());
        a.name = c.a;
        b.name = c.b;
        EXPECT_EQ (PatchArraySorter::compareElements (&a, &b), c.result) << c.a << " " << c.b;
    }

    // Equal names end up next to each other.
    juce::OwnedArray<PatchModel> list;

    // Digits sort before capitals and capitals before small letters, which gives 0, C, Same, Same,
    // a, b.
    for (const auto* name : { "b", "Same", "a", "C", "Same", "0" })
        list.add (new PatchModel (&plugin->getRenderModel(), &gen()))->name = name;

    PatchArraySorter sorter;
    list.sort (sorter);
    juce::StringArray sorted;

    for (const auto* patch : list)
        sorted.add (patch->name);

    EXPECT_EQ (sorted, juce::StringArray ({ "0", "C", "Same", "Same", "a", "b" }));
}

//==============================================================================
// A reload while presets are being rendered

using LibraryReload = renderruns::RenderRunFixture;

TEST_F (LibraryReload, AReloadDuringABackgroundRunStopsItAndDropsItsResults)
{
    std::atomic<int> started { 0 };
    // The render counts its starts, then waits in 5 ms steps until cancelled, at most 200 steps
    // (one second), and reports success either way.
    useRender ([&started] (PatchModel&, const CancellationToken& cancel)
               {
                   ++started;

                   for (int i = 0; i < 200 && ! cancel.isCancelled(); ++i)
                       std::this_thread::sleep_for (std::chrono::milliseconds (5));

                   return true;   // a result that arrives after the presets are gone
               });

    const auto old = addPresets (8);
    gen().activePatchModel = old[0];
    // Waits until a render has actually begun, so the reload meets a running task.
    executor().startRun (false, {}, false);
    ASSERT_TRUE (pumpUntil ([&] { return started.load() > 0; }));

    // Spawn loop: 8 gives eight presets named New, as many as the old list had.
    gen().loadFullListOfPatches ("Name: New\nSpawn loop: 8\nPage 1:");

    EXPECT_FALSE (executor().isRunning());
    // The active preset pointed into the old list, so the reload must clear it.
    EXPECT_EQ (gen().activePatchModel, nullptr);
    ASSERT_EQ (gen().patchModels.size(), 8);
    EXPECT_EQ (gen().patchModels[0]->name, "New");

    // A fixed time: whatever the stopped run had finished does not reach the new presets.
    testenv::MessageRecorder::pump (300);

    // Every new preset still has an empty MIDI file, so no result from the stopped run was
    // attached to it.
    for (const auto* patch : gen().patchModels)
        EXPECT_EQ (patch->midiFile.getNumTracks(), 0) << patch->name;

    EXPECT_FALSE (gen().renderTaskRunning.load());
}
