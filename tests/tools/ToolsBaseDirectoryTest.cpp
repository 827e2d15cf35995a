/*
 * Tests Tools::getBaseDirectory, which gives the folder of a name one level below a fixed parent
 * in the user's documents folder, or in the common documents folder when shared is asked for,
 * without creating anything. The test program runs with a home folder of its own, so the user's
 * documents lie below it.
 */
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
#include "tools/Tools.h"

TEST (ToolsBaseDirectory, LiesBelowTavernelInTheUsersDocuments)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto folder = Tools::getBaseDirectory ("Tonalyx", false);

    EXPECT_EQ (folder.getFileName(), juce::String ("Tonalyx"));
    EXPECT_EQ (folder.getParentDirectory().getFileName(), juce::String ("Tavernel"));
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(), documents);
    // The test program runs in a home folder of its own.
    EXPECT_TRUE (folder.isAChildOf (testenv::homeFolder()));
}

TEST (ToolsBaseDirectory, SharedDiffersOnlyInTheDocumentsFolder)
{
    const auto own = Tools::getBaseDirectory ("Shared", false);
    const auto shared = Tools::getBaseDirectory ("Shared", true);
    const auto commonDocuments = juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);

    EXPECT_EQ (shared, commonDocuments.getChildFile ("Tavernel").getChildFile ("Shared"));
    // The path below each documents folder is the same in both cases; only the documents folder
    // differs.
    EXPECT_EQ (own.getRelativePathFrom (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)),
               shared.getRelativePathFrom (commonDocuments));
}

TEST (ToolsBaseDirectory, CreatesNothing)
{
    const auto folder = Tools::getBaseDirectory ("NeverMadeByTheTest", false);
    EXPECT_FALSE (folder.exists());
    // Neither the folder nor a same-named sibling exists afterwards, so the call only computes a
    // path.
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("NeverMadeByTheTest").exists());
}
