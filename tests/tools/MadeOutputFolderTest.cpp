#include "tools/MadeOutputFolder.h"
#include "tools/OutputFile.h"

#include "support/NameSwap.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

// The folders a run made for its output are swapped, after they were made, for a link to a
// folder of the run's user that has folders of the same names: what the run then writes
// through them goes into the folders it made, and what the link leads to keeps every entry.
TEST (MadeOutputFolderTest, WhatIsWrittenThroughTheFolderMadeGoesThereAfterItsNameIsSwapped)
{
    struct Row
    {
        const char* what;
        const char* written;    // below the folder "new/deeper" that the run made
        const char* runsFile;   // where it is afterwards, below the shared folder
    };

    const Row rows[] = {
        { "a file in the folder made", "new/deeper/a.txt", "new.away/deeper/a.txt" },
        { "a file in the outermost folder made", "new/a.txt", "new.away/a.txt" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        testenv::ScratchFolder place;
        const auto shared = place.folder.getChildFile ("shared");
        const auto victim = place.folder.getChildFile ("private");
        ASSERT_TRUE (shared.createDirectory().wasOk());
        ASSERT_TRUE (victim.getChildFile ("deeper").createDirectory().wasOk());
        ASSERT_TRUE (victim.getChildFile ("deeper/b.txt").replaceWithText ("secret"));
        const auto victimBefore = testenv::everythingOf (victim);

        MadeOutputFolder made;
        ASSERT_EQ (made.make (shared.getChildFile ("new/deeper")), "");
        ASSERT_TRUE (testenv::swapForLink (shared.getChildFile ("new"), victim));

        EXPECT_EQ (OutputFile::write (made.through (shared.getChildFile (row.written)), "new", 3), "");
        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
        EXPECT_EQ (shared.getChildFile (row.runsFile).loadFileAsString(), "new");
        made.keep();
    }
}

// Where the run made no folder, the path is the user's and is followed as given: a link the
// user made to a folder takes the output into that folder.
TEST (MadeOutputFolderTest, AFolderThatWasThereIsReachedAsItsPathLeads)
{
    testenv::ScratchFolder place;
    const auto real = place.folder.getChildFile ("real");
    const auto link = place.folder.getChildFile ("link");
    ASSERT_TRUE (real.createDirectory().wasOk());
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    MadeOutputFolder made;
    ASSERT_EQ (made.make (link), "");
    const auto file = link.getChildFile ("a.txt");
    EXPECT_EQ (made.through (file), file);
    EXPECT_EQ (OutputFile::write (made.through (file), "new", 3), "");
    EXPECT_EQ (real.getChildFile ("a.txt").loadFileAsString(), "new");
}
