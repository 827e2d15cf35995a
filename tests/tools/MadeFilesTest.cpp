#include "tools/MadeFiles.h"

#include "support/NameSwap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include "support/ScratchFolder.h"

namespace
{
using TempFolder = testenv::ScratchFolder;
}

// A failed run takes back what it made in a folder that another user may write, who swaps
// a name (the file, the folder it is in, the folder above) for a link to a folder of the
// run's user at the moment the run removes the file. The run removes only what it made,
// through the folders it made them in: what the link leads to keeps every entry, and a
// link put at a name the run made stays.
TEST (MadeFilesTest, ATakeBackAfterANameIsSwappedForALinkLeavesWhatItLinksTo)
{
    struct Row
    {
        const char* what;
        int levelsUp;           // the name swapped: the file's, its folder's, the one above
        const char* runsFile;   // where the run's file is after the swap, below the shared folder,
                                // when the run can still reach it
    };

    const Row rows[] = {
        { "the file", 0, nullptr },
        { "the folder it is in", 1, "new/deeper.away/a.txt" },
        { "the folder above", 2, "new.away/deeper/a.txt" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TempFolder place;
        const auto shared = place.folder.getChildFile ("shared");
        const auto victim = place.folder.getChildFile ("private");
        ASSERT_TRUE (shared.createDirectory().wasOk());
        ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0777), 0);
        ASSERT_TRUE (victim.getChildFile ("deeper").createDirectory().wasOk());
        ASSERT_TRUE (victim.getChildFile ("a.txt").replaceWithText ("secret"));
        ASSERT_TRUE (victim.getChildFile ("deeper/a.txt").replaceWithText ("secret too"));
        const auto victimBefore = testenv::everythingOf (victim);

        const auto file = shared.getChildFile ("new/deeper/a.txt");
        MadeFiles made;
        ASSERT_TRUE (made.makeFolder (file.getParentDirectory()));
        ASSERT_EQ (made.write (file, "new", 3), "");
        juce::String swapped;

        {
            testenv::NameSwap swap (victim, file.getFullPathName(), 1, row.levelsUp);
            made.remove();
            swapped = swap.swapped;
        }

        EXPECT_TRUE (swapped.isNotEmpty()) << "the run never came to remove its file";
        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
        if (row.runsFile != nullptr)
        {
            EXPECT_FALSE (shared.getChildFile (row.runsFile).existsAsFile()) << "the run's own file stays";
        }

        EXPECT_TRUE (juce::File (swapped).isSymbolicLink()) << "the link put at the name is gone";
    }
}
