#include <gtest/gtest.h>

#include "library/TagBrowserDataModel.h"
#include "support/HostileXml.h"
#include "support/ScriptedProgress.h"
#include "support/TestEnvironment.h"

namespace
{
juce::StringArray keysOf (const juce::HashMap<juce::String, FileInfo>& files)
{
    juce::StringArray keys;
    for (juce::HashMap<juce::String, FileInfo>::Iterator i (files); i.next();)
        keys.add (i.getKey());
    keys.sort (true);
    return keys;
}

juce::File freshPresetsFolder()
{
    auto folder = testenv::homeFolder().getNonexistentChildFile ("database", "", false);
    EXPECT_TRUE (folder.createDirectory().wasOk());
    return folder;
}
}

TEST (TagBrowserDataModel, DatabaseListsThePresetFilesAndReadsBack)
{
    const auto folder = freshPresetsFolder();
    folder.getChildFile ("b.pge").replaceWithText ("<page/>");
    folder.getChildFile ("Pack/a \"x\" & y.pge").create();
    folder.getChildFile ("notes.txt").create();

    TagBrowserDataModel scanned (folder, "*.pge", {}, nullptr);
    scanned.scanBaseDirectoryNonThreaded (nullptr);
    const juce::StringArray expected { "b.pge", "Pack/a \"x\" & y.pge" };
    EXPECT_EQ (keysOf (scanned.files), expected);

    TagBrowserDataModel read (folder, "*.pge", {}, nullptr);
    read.initFilesFromDatabase();
    EXPECT_EQ (keysOf (read.files), expected);
    folder.deleteRecursively();
}

// A scan that is asked to exit (its instance is going) leaves the database as it was.
TEST (TagBrowserDataModel, AStoppedScanChangesNothing)
{
    const auto folder = freshPresetsFolder();
    folder.getChildFile ("a.pge").replaceWithText ("<page/>");
    TagBrowserDataModel database (folder, "*.pge", {}, nullptr);
    database.scanBaseDirectoryNonThreaded (nullptr);
    const auto written = database.getDatabaseFile().loadFileAsString();

    folder.getChildFile ("b.pge").replaceWithText ("<page/>");
    testenv::ScriptedProgress stopped (0);
    database.scanBaseDirectoryNonThreaded (&stopped);

    EXPECT_EQ (keysOf (database.files), juce::StringArray { "a.pge" });
    EXPECT_EQ (database.getDatabaseFile().loadFileAsString(), written);

    testenv::ScriptedProgress running;
    database.scanBaseDirectoryNonThreaded (&running);
    EXPECT_EQ (keysOf (database.files), (juce::StringArray { "a.pge", "b.pge" }));
    folder.deleteRecursively();
}

TEST (TagBrowserDataModel, HostileDatabaseFilesAreRefusedQuickly)
{
    const auto folder = freshPresetsFolder();
    TagBrowserDataModel model (folder, "*.pge", {}, nullptr);

    for (const auto& d : hostilexml::documents ("fileData"))
    {
        // A listed file before the hostile part: nothing of the document may be used.
        ASSERT_TRUE (model.getDatabaseFile().replaceWithText (d.text.replaceFirstOccurrenceOf ("<fileData>", "<fileData><preset file=\"x.pge\"/>")));
        model.files.set ("stale", {});
        hostilexml::finishesWithin (1.0, d.name, [&] { model.initFilesFromDatabase(); });
        EXPECT_EQ (model.files.size(), 0) << d.name;
    }

    folder.deleteRecursively();
}
