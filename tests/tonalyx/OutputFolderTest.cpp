#include "tonalyx/OutputFolder.h"

#include "support/NameSwap.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include "support/ScratchFolder.h"

namespace
{
using Place = testenv::ScratchFolder;

bool writeFile (const juce::File& file, const char* text)
{
    return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
}
}

// Another user who may write the folder beside the output swaps the run's hidden staging
// folder for a link to a folder of the run's user, at each moment the run acts on it by
// name: before the new contents go in place, before the hidden folder (holding the earlier
// contents) is removed after that, and before it is removed by a run that failed. The run
// refuses where it can still fail, the linked folder keeps every entry (also one named as
// the staging folder's mark, and one named as its contents), and the output is either as
// it was or the new contents.
TEST (OutputFolderTest, AHiddenFolderSwappedForALinkIsRefusedAndWhatItLinksToStaysAsItWas)
{
    struct Row
    {
        const char* what;
        bool earlier;       // an earlier output is there
        bool finishes;      // the run comes to put the new contents in place
        int atCall;         // the moment the name is swapped: the n-th the run acts on it
        bool refused;       // finish() fails for it
    };

    const Row rows[] = {
        { "before the new contents go in place", false, true, 1, true },
        { "before the new contents go over earlier ones", true, true, 1, true },
        { "before the earlier contents are removed", true, true, 2, false },
        { "before a failed run removes it", true, false, 1, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Place place;
        const auto shared = place.folder.getChildFile ("shared");
        const auto victim = place.folder.getChildFile ("private");
        ASSERT_TRUE (writeFile (victim.getChildFile ("keys/a.key"), "secret"));
        ASSERT_TRUE (writeFile (victim.getChildFile ("target"), "out"));
        ASSERT_TRUE (writeFile (victim.getChildFile ("contents/b.key"), "secret too"));
        ASSERT_TRUE (shared.createDirectory().wasOk());
        ::chmod (shared.getFullPathName().toRawUTF8(), 0777);

        const auto out = shared.getChildFile ("out");
        if (row.earlier)
        {
            ASSERT_TRUE (writeFile (out.getChildFile ("a.pge"), "earlier"));
        }

        const auto victimBefore = testenv::everythingOf (victim);
        const auto outBefore = testenv::everythingOf (out);
        juce::String why;
        juce::String swapped;

        {
            std::optional<OutputFolder> output;
            output.emplace();
            const auto ownItems = [] (const juce::String&, bool) { return true; };
            ASSERT_TRUE (output->replace (out, {}, ownItems).isEmpty());
            ASSERT_TRUE (writeFile (output->contents().getChildFile ("a.pge"), "new"));
            testenv::NameSwap swap (victim, shared.getFullPathName() + "/.out.tonalyx-", row.atCall);

            if (row.finishes)
                why = output->finish();

            // A run that failed lets it go without a finish.
            output.reset();
            swapped = swap.swapped;
        }

        EXPECT_TRUE (swapped.isNotEmpty()) << "the run never came to its hidden folder";
        EXPECT_EQ (why.isNotEmpty(), row.refused) << why;

        if (row.refused)
        {
            EXPECT_TRUE (why.contains ("is no longer the folder this run made")) << why;
        }

        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);

        if (row.refused || ! row.finishes)
        {
            EXPECT_EQ (testenv::everythingOf (out), outBefore);
        }
        else
        {
            EXPECT_EQ (out.getChildFile ("a.pge").loadFileAsString(), "new");
        }
    }
}

namespace
{
// A folder of the run's user, and a folder that another user may write, beside it.
struct SharedPlace : Place
{
    juce::File shared = folder.getChildFile ("shared");
    juce::File victim = folder.getChildFile ("private");

    bool make()
    {
        const bool made = writeFile (victim.getChildFile ("contents/b.key"), "secret")
                       && writeFile (victim.getChildFile ("target"), "out") && shared.createDirectory().wasOk();
        return made && ::chmod (shared.getFullPathName().toRawUTF8(), 0777) == 0;
    }
};
}

// The hidden folder's name is swapped for a link while the run still writes its new
// contents: what it writes goes into the folder it made, never into what the link names.
TEST (OutputFolderTest, WhatIsWrittenAfterTheHiddenFolderIsSwappedStaysInTheFolderMade)
{
    SharedPlace place;
    ASSERT_TRUE (place.make());
    const auto victimBefore = testenv::everythingOf (place.victim);

    OutputFolder output;
    ASSERT_TRUE (output.replace (place.shared.getChildFile ("out"), {}, [] (const juce::String&, bool) { return true; }).isEmpty());
    juce::String swapped;

    {
        testenv::NameSwap swap (place.victim, place.shared.getFullPathName() + "/.out.tonalyx-");
        EXPECT_TRUE (output.checkHiddenFolder().isNotEmpty());
        swapped = swap.swapped;
    }

    ASSERT_TRUE (swapped.isNotEmpty());
    EXPECT_TRUE (writeFile (output.contents().getChildFile ("pages/a.pge"), "new"));
    EXPECT_EQ (testenv::everythingOf (place.victim), victimBefore);
    EXPECT_EQ (juce::File (swapped + ".away/contents/pages/a.pge").loadFileAsString(), "new");
    EXPECT_TRUE (output.finish().contains ("is no longer the folder this run made"));
    EXPECT_FALSE (place.shared.getChildFile ("out").exists());
}

// A run that keeps aside the earlier contents of the folders that other runs (its children)
// replace hands them contents().getChildFile (name). Its hidden folder's name is swapped for
// a link after the hand-over is checked: the earlier contents still go into the folder it
// holds, and what the link names gets nothing.
TEST (OutputFolderTest, EarlierContentsHandedOverGoIntoTheKeptFolderWhateverItsNameLeadsTo)
{
    SharedPlace place;
    ASSERT_TRUE (place.make());
    const auto out = place.shared.getChildFile ("1");
    const auto keeperName = place.shared.getChildFile ("flavours");
    ASSERT_TRUE (writeFile (out.getChildFile ("a.pge"), "earlier"));
    const auto victimBefore = testenv::everythingOf (place.victim);

    OutputFolder keeper;
    ASSERT_TRUE (keeper.keepAside (keeperName).isEmpty());
    const auto into = keeper.contents().getChildFile ("1");

    OutputFolder output;
    ASSERT_TRUE (output.replace (out, {}, [] (const juce::String&, bool) { return true; }).isEmpty());
    ASSERT_TRUE (writeFile (output.contents().getChildFile ("a.pge"), "new"));
    EXPECT_EQ (OutputFolder::checkHandOver (into, keeperName), "");
    juce::String swapped;

    {
        testenv::NameSwap swap (place.victim, place.shared.getFullPathName() + "/.flavours.tonalyx-");
        keeper.checkHiddenFolder();
        swapped = swap.swapped;
    }

    ASSERT_TRUE (swapped.isNotEmpty());
    EXPECT_EQ (output.finish (into), "");
    EXPECT_EQ (testenv::everythingOf (place.victim), victimBefore);
    EXPECT_EQ (out.getChildFile ("a.pge").loadFileAsString(), "new");
    EXPECT_TRUE (juce::File (swapped + ".away/contents/1").isDirectory());

    // Taken back later, once the name is found swapped, it is refused and stays there.
    const int sharedFd = ::open (place.shared.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (sharedFd, 0);
    const auto takenBack = keeper.takeBack (sharedFd, "1", "1");
    ::close (sharedFd);
    EXPECT_TRUE (takenBack.contains ("is no longer the folder this run made")) << takenBack;
    EXPECT_EQ (out.getChildFile ("a.pge").loadFileAsString(), "new");
    EXPECT_EQ (testenv::everythingOf (place.victim), victimBefore);
}

// A run that failed puts back the earlier contents it kept aside for a folder another run
// replaced. The name of the folder that holds that folder, or of the hidden folder that
// keeps them, is swapped for a link to a folder of the run's user right as the run checks
// its hidden folder before it acts: the earlier contents go back into the folder the run
// holds, or the run refuses; what the link leads to keeps every entry.
TEST (OutputFolderTest, EarlierContentsPutBackGoWhereTheRunHoldsOrAreRefused)
{
    struct Row
    {
        const char* what;
        int levelsUp;           // the name swapped: the hidden folder's (0) or the one holding it
        const char* putBack;    // where the earlier contents are afterwards, below the shared folder
        bool refused;
    };

    const Row rows[] = {
        { "the folder that holds the output", 1, "D.away/1/a.pge", false },
        { "the hidden folder", 0, nullptr, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        SharedPlace place;
        ASSERT_TRUE (place.make());
        ASSERT_TRUE (writeFile (place.victim.getChildFile ("1/b.key"), "secret"));
        const auto holder = place.shared.getChildFile ("D");
        const auto out = holder.getChildFile ("1");
        ASSERT_TRUE (writeFile (out.getChildFile ("a.pge"), "earlier"));
        ASSERT_EQ (::chmod (holder.getFullPathName().toRawUTF8(), 0777), 0);
        const auto victimBefore = testenv::everythingOf (place.victim);

        OutputFolder keeper;
        ASSERT_TRUE (keeper.keepAside (holder.getChildFile ("flavours")).isEmpty());

        {
            OutputFolder output;
            ASSERT_TRUE (output.replace (out, {}, [] (const juce::String&, bool) { return true; }).isEmpty());
            ASSERT_TRUE (writeFile (output.contents().getChildFile ("a.pge"), "new"));
            ASSERT_EQ (output.finish (keeper.contents().getChildFile ("1")), "");
        }

        const int holderFd = ::open (holder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE (holderFd, 0);
        juce::String why, swapped;

        {
            testenv::NameSwap swap (place.victim, "/.flavours.tonalyx-", 1, row.levelsUp);
            why = keeper.takeBack (holderFd, "1", "1");
            swapped = swap.swapped;
        }

        ::close (holderFd);
        EXPECT_TRUE (swapped.isNotEmpty()) << "the run never checked its hidden folder";
        EXPECT_EQ (why.isNotEmpty(), row.refused) << why;
        EXPECT_EQ (testenv::everythingOf (place.victim), victimBefore);

        if (row.putBack != nullptr)
        {
            EXPECT_EQ (place.shared.getChildFile (row.putBack).loadFileAsString(), "earlier");
        }
    }
}

// A run of one flavour takes the hand-over of the run of every flavour, then a name it was
// checked by is swapped for a link to a folder of the run's user: the output's folder, or
// the contents of the folder kept aside. The run works on through the folders it opened
// when it took the hand-over: its staging folder and its new contents go into the output's
// folder checked, the earlier contents into the kept folder's contents; what the link leads
// to keeps every entry.
TEST (OutputFolderTest, ARunHandedAPlaceWorksInTheFoldersItCheckedWhateverTheirNamesLeadTo)
{
    struct Row
    {
        const char* what;
        bool swapsOutput;           // the output's folder, else the kept folder's contents
        const char* newContents;    // where the new contents are, below the shared folder
    };

    const Row rows[] = {
        { "the output's folder", true, "D.away/1/a.pge" },
        { "the kept folder's contents", false, "D/1/a.pge" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        SharedPlace place;
        ASSERT_TRUE (place.make());
        const auto holder = place.shared.getChildFile ("D");
        const auto keeperName = holder.getChildFile ("flavours");
        ASSERT_TRUE (holder.createDirectory().wasOk());
        const auto victimBefore = testenv::everythingOf (place.victim);

        OutputFolder keeper;
        ASSERT_EQ (keeper.keepAside (keeperName), "");
        const auto into = keeper.contents().getChildFile ("1");
        const auto kept = keeper.hiddenFolder();

        OutputFolder output;
        ASSERT_EQ (output.holdHandOver (into, keeperName), "");
        ASSERT_TRUE (testenv::swapForLink (row.swapsOutput ? holder : kept.getChildFile ("contents"), place.victim));

        ASSERT_EQ (output.replace (holder.getChildFile ("1"), {}, [] (const juce::String&, bool) { return true; }), "");
        ASSERT_TRUE (writeFile (output.contents().getChildFile ("a.pge"), "new"));
        EXPECT_EQ (output.finish (into), "");

        EXPECT_EQ (testenv::everythingOf (place.victim), victimBefore);
        EXPECT_EQ (place.shared.getChildFile (row.newContents).loadFileAsString(), "new");
        const auto keptContents = (row.swapsOutput ? place.shared.getChildFile ("D.away/" + kept.getFileName()) : kept).getChildFile (
            row.swapsOutput ? "contents/1" : "contents.away/1");
        EXPECT_TRUE (keptContents.isDirectory()) << "the staging folder is not in the kept folder's contents";
    }
}

// The folders above the output that the run makes are swapped for a link to a folder of the
// run's user right after they are made: the staging folder, the new contents and their
// place are in the folders the run made; what the link leads to keeps every entry.
TEST (OutputFolderTest, FoldersMadeAboveTheOutputAreWorkedInWhateverTheirNamesLeadTo)
{
    SharedPlace place;
    ASSERT_TRUE (place.make());
    ASSERT_TRUE (writeFile (place.victim.getChildFile ("deeper/b.key"), "secret"));
    const auto out = place.shared.getChildFile ("new/deeper/out");
    const auto victimBefore = testenv::everythingOf (place.victim);
    OutputFolder output;
    juce::String swapped;

    {
        testenv::NameSwap swap (place.victim, place.shared.getFullPathName() + "/new");
        ASSERT_EQ (output.replace (out, {}, [] (const juce::String&, bool) { return true; }), "");
        swapped = swap.swapped;
    }

    EXPECT_TRUE (swapped.isNotEmpty()) << "the folders were never made";
    ASSERT_TRUE (writeFile (output.contents().getChildFile ("a.pge"), "new"));
    EXPECT_EQ (output.finish(), "");
    EXPECT_EQ (testenv::everythingOf (place.victim), victimBefore);
    EXPECT_EQ (place.shared.getChildFile ("new.away/deeper/out/a.pge").loadFileAsString(), "new");
}
