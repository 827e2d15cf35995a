/*
 * Checks how LoadSave derives its static folders below tavernel(), which of them createFolders
 * makes, and how a relative path is turned into a subfolder. Working out a folder is expected to
 * create nothing, so several tests assert that tavernel() still does not exist afterwards.
 * getSubFolderFromTavernelDirectory is given empty, doubled, dotted and home-like pieces, and
 * every result must be tavernel() or lie below it. lastPresetsDirectory can be assigned through
 * its reference, and initialiseStaticFolders resets it to the presets folder.
 */
#include <gtest/gtest.h>

#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"

namespace
{
// Lists direct subfolders only: no recursion, files skipped. The names are sorted case-sensitively
// so that the comparisons do not depend on the order the file system returns.
juce::StringArray namesOfSubFolders (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
}

using LoadSaveFolders = FreshDocumentsFolder;

TEST_F (LoadSaveFolders, StaticFoldersLieBelowTheMakerFolderInTheUsersDocuments)
{
    const auto product = tavernel().getChildFile ("Tonalyx");
    const auto shared = tavernel().getChildFile ("Shared");

    EXPECT_EQ (LoadSave::baseDirectory(), product);
    EXPECT_EQ (LoadSave::patternsDirectory(), product.getChildFile ("patterns"));
    EXPECT_EQ (LoadSave::presetsNewDirectory(), product.getChildFile ("presets_new"));
    EXPECT_EQ (LoadSave::presetsDirectory(), product.getChildFile ("presets"));
    EXPECT_EQ (LoadSave::dataDirectory(), product.getChildFile ("data"));
    EXPECT_EQ (LoadSave::settingsDirectory(), product.getChildFile ("settings"));
    // Before anything assigns it, the last-used presets folder is the presets folder itself.
    EXPECT_EQ (LoadSave::lastPresetsDirectory(), product.getChildFile ("presets"));
    EXPECT_EQ (LoadSave::baseDirectoryShared(), shared);
    EXPECT_EQ (LoadSave::lastChordProgressionsDirectoryShared(), shared.getChildFile ("lastChordProgressions"));
    EXPECT_EQ (LoadSave::ownChordProgressionsDirectoryShared(), shared.getChildFile ("own chord progressions"));

    // Working the folders out creates nothing.
    EXPECT_FALSE (tavernel().exists());
}

TEST_F (LoadSaveFolders, FirstRunCreatesTheProductAndSharedFoldersASecondRunNothingMore)
{
    LoadSave::createFolders();

    EXPECT_EQ (namesOfSubFolders (tavernel()), juce::StringArray ({ "Shared", "Tonalyx" }));
    EXPECT_EQ (namesOfSubFolders (LoadSave::baseDirectory()),
               juce::StringArray ({ "data", "patterns", "presets", "presets_new", "settings" }));
    EXPECT_EQ (namesOfSubFolders (LoadSave::baseDirectoryShared()),
               juce::StringArray ({ "lastChordProgressions", "own chord progressions" }));

    // Content put into the folders survives a second run, which adds nothing.
    const auto keep = LoadSave::presetsDirectory().getChildFile ("keep.pge");
    // A file placed inside presets shows that a second run neither removes nor rewrites what the
    // folders already hold.
    ASSERT_TRUE (keep.replaceWithText ("x"));

    LoadSave::createFolders();

    EXPECT_EQ (namesOfSubFolders (LoadSave::baseDirectory()),
               juce::StringArray ({ "data", "patterns", "presets", "presets_new", "settings" }));
    EXPECT_EQ (keep.loadFileAsString(), juce::String ("x"));
    // Only the five subfolders are counted; keep.pge lies one level down, inside presets.
    EXPECT_EQ (LoadSave::baseDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);
}

TEST_F (LoadSaveFolders, AFileInThePlaceOfAFolderStaysAndTheOthersAreStillMade)
{
    // Only the product folder exists, and a plain file then takes the name the presets folder
    // needs.
    ASSERT_TRUE (LoadSave::baseDirectory().createDirectory().wasOk());
    const auto blocker = LoadSave::baseDirectory().getChildFile ("presets");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    LoadSave::createFolders();

    EXPECT_TRUE (blocker.existsAsFile());
    // presetsDirectory still names the blocked path, which remains a file rather than a folder.
    EXPECT_FALSE (LoadSave::presetsDirectory().isDirectory());
    EXPECT_EQ (blocker.loadFileAsString(), juce::String ("not a folder"));

    // The folders after it in the order are made all the same.
    EXPECT_TRUE (LoadSave::settingsDirectory().isDirectory());
    EXPECT_TRUE (LoadSave::dataDirectory().isDirectory());
    EXPECT_TRUE (LoadSave::ownChordProgressionsDirectoryShared().isDirectory());

    // Nothing can be listed from, or saved into, the missing folder.
    EXPECT_TRUE (LoadSave::presetsDirectory().findChildFiles (juce::File::findFiles, true, "*.pge").isEmpty());
    // Writing a child of a path that is a file fails, so nothing can be saved there.
    EXPECT_FALSE (LoadSave::presetsDirectory().getChildFile ("a.pge").replaceWithText ("x"));
}

TEST_F (LoadSaveFolders, SubFolderOfTheMakerFolderFollowsTheRelativePath)
{
    struct Case
    {
        const char* path;
        juce::File expected;
    };

    const Case cases[] = {
        { "Tonalyx/presets", LoadSave::presetsDirectory() },
        { "Tonalyx//presets", LoadSave::presetsDirectory() },     // empty pieces change nothing
        { "/Tonalyx/presets/", LoadSave::presetsDirectory() },
        { "", tavernel() },
        { "/", tavernel() },
        { "Tonalyx", LoadSave::baseDirectory() },
        { "Shared/own chord progressions", LoadSave::ownChordProgressionsDirectoryShared() },
        { "Tonalyx/presets/Piano Pack", LoadSave::presetsDirectory().getChildFile ("Piano Pack") },
        { "\"a/b\"", tavernel().getChildFile ("\"a").getChildFile ("b\"") },   // quotes are not special
    };

    for (const auto& c : cases)
        EXPECT_EQ (LoadSave::getSubFolderFromTavernelDirectory (c.path), c.expected) << "path: " << c.path;

    EXPECT_FALSE (tavernel().exists());   // creates nothing
}

TEST_F (LoadSaveFolders, SubFolderNeverLeavesTheMakerFolder)
{
    struct Case
    {
        const char* path;
        juce::File expected;
    };

    // Each ".." piece is dropped rather than climbing, so "../../etc" becomes tavernel()/etc and
    // "Tonalyx/../../x" ends at the product folder's x.
    const Case cases[] = {
        { "..", tavernel() },
        { "../../etc", tavernel().getChildFile ("etc") },
        { "Tonalyx/../../x", LoadSave::baseDirectory().getChildFile ("x") },
        { "./Tonalyx/./presets", LoadSave::presetsDirectory() },
        { "~", juce::File (tavernel().getFullPathName() + "/~") },        // a name, not the home folder
        { "~root/x", juce::File (tavernel().getFullPathName() + "/~root/x") },
    };

    for (const auto& c : cases)
    {
        const auto folder = LoadSave::getSubFolderFromTavernelDirectory (c.path);
        EXPECT_EQ (folder.getFullPathName(), c.expected.getFullPathName()) << "path: " << c.path;
        // This check does not depend on the table: whatever the path, the result is tavernel() or
        // something inside it.
        EXPECT_TRUE (folder == tavernel() || folder.isAChildOf (tavernel())) << "path: " << c.path;
    }
}

TEST_F (LoadSaveFolders, LastPresetsFolderCanMoveAndIsResetWithTheFolders)
{
    // Assigning through the returned reference moves only the last-used folder; the next check
    // shows that presetsDirectory stays where it was.
    LoadSave::lastPresetsDirectory() = LoadSave::presetsDirectory().getChildFile ("Bass");
    EXPECT_EQ (LoadSave::lastPresetsDirectory(), LoadSave::presetsDirectory().getChildFile ("Bass"));
    EXPECT_EQ (LoadSave::presetsDirectory(), tavernel().getChildFile ("Tonalyx").getChildFile ("presets"));

    // Resetting the static folders also puts the last presets folder back on the presets folder.
    LoadSave::initialiseStaticFolders();
    EXPECT_EQ (LoadSave::lastPresetsDirectory(), LoadSave::presetsDirectory());
}
