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

// A folder the run made is swapped for a link to a folder of the run's user; what the run
// makes and writes below it afterwards goes into the folder it made, never through the
// link, and taking it back leaves what the link leads to as it was.
TEST (MadeFilesTest, WhatIsWrittenBelowAFolderItMadeGoesThereAfterItsNameIsSwapped)
{
    struct Row
    {
        const char* what;
        const char* written;    // below the folder made, "new"
        const char* runsFile;   // where the run's file is after the swap, below the shared folder
    };

    const Row rows[] = {
        { "a file in it", "a.txt", "new.away/a.txt" },
        { "a file in a folder it already had", "deeper/a.txt", "new.away/deeper/a.txt" },
        { "a file in a folder made in it", "made/a.txt", "new.away/made/a.txt" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        testenv::ScratchFolder place;
        const auto shared = place.folder.getChildFile ("shared");
        const auto victim = place.folder.getChildFile ("private");
        ASSERT_TRUE (shared.createDirectory().wasOk());
        ASSERT_TRUE (victim.getChildFile ("deeper").createDirectory().wasOk());
        ASSERT_TRUE (victim.getChildFile ("made").createDirectory().wasOk());
        ASSERT_TRUE (victim.getChildFile ("deeper/a.txt").replaceWithText ("secret"));
        const auto victimBefore = testenv::everythingOf (victim);

        const auto folder = shared.getChildFile ("new");
        const auto file = folder.getChildFile (row.written);
        MadeFiles made;
        ASSERT_TRUE (made.makeFolder (folder.getChildFile ("deeper")));
        ASSERT_TRUE (testenv::swapForLink (folder, victim));

        EXPECT_TRUE (made.makeFolder (file.getParentDirectory()));
        EXPECT_EQ (made.write (file, "new", 3), "");
        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
        EXPECT_EQ (shared.getChildFile (row.runsFile).loadFileAsString(), "new");

        made.remove();
        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
        EXPECT_FALSE (shared.getChildFile (row.runsFile).exists()) << "the run's own file stays";
        EXPECT_TRUE (folder.isSymbolicLink()) << "the link put at the name is gone";
    }
}

// The folder a new file goes into is swapped for a link to a folder that holds a file of
// that name, while the run writes the file or right after: the run records the file it
// wrote, and taking it back removes that one, never the file the link leads to.
TEST (MadeFilesTest, ANewFileIsRecordedAsWrittenNotAsItsNameLeadsAfterASwap)
{
    testenv::ScratchFolder place;
    const auto out = place.folder.getChildFile ("out");
    const auto victim = place.folder.getChildFile ("private");
    ASSERT_TRUE (out.createDirectory().wasOk());
    ASSERT_TRUE (victim.createDirectory().wasOk());
    ASSERT_TRUE (victim.getChildFile ("a.txt").replaceWithText ("secret"));
    const auto victimBefore = testenv::everythingOf (victim);
    const auto file = out.getChildFile ("a.txt");
    MadeFiles made;

    {
        // At the moment the run puts a file of its own in place, if it has one.
        testenv::NameSwap swap (victim, out.getFullPathName() + "/", 1, 1);
        EXPECT_EQ (made.write (file, "new", 3), "");

        if (swap.swapped.isEmpty())
            ASSERT_TRUE (testenv::swapForLink (out, victim));
    }

    EXPECT_EQ (made.numFiles(), 1);
    EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
    made.remove();
    EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
    EXPECT_FALSE (place.folder.getChildFile ("out.away/a.txt").exists()) << "the run's own file stays";
}

// A file that is there before the run, also a link to a file the user keeps elsewhere, is
// written as any output is (through the link) and left by a run that fails; a new one is
// made with the mode a shell gives a new file, and taken back.
TEST (MadeFilesTest, AFileThatWasThereIsReplacedAndLeftANewOneTakenBack)
{
    testenv::ScratchFolder place;
    const auto out = place.folder.getChildFile ("out");
    const auto kept = place.folder.getChildFile ("kept.txt");
    ASSERT_TRUE (out.createDirectory().wasOk());
    ASSERT_TRUE (out.getChildFile ("there.txt").replaceWithText ("old"));
    ASSERT_TRUE (kept.replaceWithText ("old"));
    ASSERT_EQ (::symlink (kept.getFullPathName().toRawUTF8(), out.getChildFile ("link.txt").getFullPathName().toRawUTF8()), 0);

    const auto mask = ::umask (022);
    MadeFiles made;
    EXPECT_EQ (made.write (out.getChildFile ("there.txt"), "new", 3), "");
    EXPECT_EQ (made.write (out.getChildFile ("link.txt"), "new", 3), "");
    EXPECT_EQ (made.write (out.getChildFile ("fresh.txt"), "new", 3), "");
    ::umask (mask);

    struct stat info {};
    ASSERT_EQ (::lstat (out.getChildFile ("fresh.txt").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0644u);
    EXPECT_EQ (made.numFiles(), 1);
    EXPECT_EQ (kept.loadFileAsString(), "new");

    made.remove();
    EXPECT_EQ (out.getChildFile ("there.txt").loadFileAsString(), "new");
    EXPECT_TRUE (out.getChildFile ("link.txt").isSymbolicLink());
    EXPECT_EQ (kept.loadFileAsString(), "new");
    EXPECT_FALSE (out.getChildFile ("fresh.txt").exists());
}

// What the run reads back of what it made goes through the folders it made, also after
// their names were swapped for a link to a folder that has items of the same names; a file
// in a folder the run does not hold is reached by its path.
TEST (MadeFilesTest, WhatItMadeIsReadBackThroughTheFolderItWasMadeIn)
{
    testenv::ScratchFolder place;
    const auto shared = place.folder.getChildFile ("shared");
    const auto victim = place.folder.getChildFile ("private");
    ASSERT_TRUE (shared.createDirectory().wasOk());
    ASSERT_TRUE (victim.getChildFile ("deeper").createDirectory().wasOk());
    ASSERT_TRUE (victim.getChildFile ("deeper/a.txt").replaceWithText ("theirs"));

    const auto folder = shared.getChildFile ("new/deeper");
    const auto file = folder.getChildFile ("a.txt");
    MadeFiles made;
    ASSERT_TRUE (made.makeFolder (folder));
    ASSERT_EQ (made.write (file, "mine", 4), "");
    ASSERT_TRUE (testenv::swapForLink (shared.getChildFile ("new"), victim));

    EXPECT_EQ (made.through (file).loadFileAsString(), "mine");
    const auto listed = made.through (folder).findChildFiles (juce::File::findFiles, true, "a.txt");
    ASSERT_EQ (listed.size(), 1);
    EXPECT_EQ (listed[0].loadFileAsString(), "mine");

    const auto elsewhere = place.folder.getChildFile ("b.txt");
    EXPECT_EQ (made.through (elsewhere), elsewhere);
}

namespace
{
// What the folder shows at the moment between a new file's writing and its naming.
struct SeenBeforeNaming
{
    static SeenBeforeNaming*& current()
    {
        static SeenBeforeNaming* seen = nullptr;
        return seen;
    }

    static void look (const char* path)
    {
        auto& seen = *current();
        const auto staged = juce::File (juce::String::fromUTF8 (path));
        seen.stagedHidden = staged.getFileName().startsWithChar ('.');
        seen.stagedBytes = staged.loadFileAsString();
        seen.nameTaken = seen.file.exists() || seen.file.isSymbolicLink();
    }

    juce::File file;
    bool stagedHidden = false;
    juce::String stagedBytes;
    bool nameTaken = true;
};
}

// A new file is written whole under a hidden name beside it and only then given its name:
// under its own name it is never half written, and nothing of the staging stays.
TEST (MadeFilesTest, ANewFileIsGivenItsNameOnlyWhenWhole)
{
    testenv::ScratchFolder place;
    const auto file = place.folder.getChildFile ("a.txt");
    SeenBeforeNaming seen;
    seen.file = file;
    SeenBeforeNaming::current() = &seen;
    NameSwapHook::set (&SeenBeforeNaming::look);
    MadeFiles made;
    const auto error = made.write (file, "whole", 5);
    NameSwapHook::set (nullptr);
    SeenBeforeNaming::current() = nullptr;

    EXPECT_EQ (error, "");
    EXPECT_TRUE (seen.stagedHidden);
    EXPECT_EQ (seen.stagedBytes, "whole") << "all of it written before it is named";
    EXPECT_FALSE (seen.nameTaken) << "nothing under its name while it is written";
    EXPECT_EQ (file.loadFileAsString(), "whole");
    EXPECT_EQ (place.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               place.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"))
        << "no hidden file left";

    made.remove();
    EXPECT_FALSE (file.exists());
}

// The staged file swapped for a link to a file elsewhere before it is named: the run refuses
// with its reason, puts nothing at the name, and the linked file stays as it was.
TEST (MadeFilesTest, AStagedFileSwappedForALinkIsNeverNamed)
{
    testenv::ScratchFolder place;
    const auto out = place.folder.getChildFile ("out");
    const auto victim = place.folder.getChildFile ("private.txt");
    ASSERT_TRUE (out.createDirectory().wasOk());
    ASSERT_TRUE (victim.replaceWithText ("secret"));
    const auto victimBefore = testenv::everythingOf (victim);
    const auto file = out.getChildFile ("a.txt");
    MadeFiles made;
    juce::String error;

    {
        testenv::NameSwap swap (victim, out.getFullPathName() + "/.tonalyx-");
        error = made.write (file, "new", 3);
        EXPECT_TRUE (swap.swapped.isNotEmpty()) << "the staged file was swapped";
    }

    EXPECT_TRUE (error.contains ("taken away while this run wrote it")) << error;
    EXPECT_FALSE (file.exists() || file.isSymbolicLink()) << "nothing put at its name";
    EXPECT_EQ (made.numFiles(), 0);
    made.remove();
    EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
}
