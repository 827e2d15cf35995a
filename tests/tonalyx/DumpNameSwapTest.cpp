#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/HostRunner.h"
#include "support/NameSwap.h"
#include "support/PumpUntil.h"
#include "tonalyx/FolderCases.h"

using tooltest::writeBelow;

namespace
{
// Another process that may write the folder of a running dump: as soon as it sees the
// run's hidden folder (prefix and six letters) it renames it away and puts a link to victim
// at its name. The path swapped, once it was.
juce::String swapHiddenFolder (const juce::File& folder, const juce::String& prefix, const juce::File& victim)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, prefix + "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto path = entry.getFile().getFullPathName();
        struct stat info {};

        if (entry.getFile().getFileName().length() != prefix.length() + 6 || ::lstat (path.toRawUTF8(), &info) != 0
            || ! S_ISDIR (info.st_mode))
            continue;

        // Not made when the folder went meanwhile: the run got there first.
        if (testenv::swapForLink (entry.getFile(), victim))
            return path;
    }

    return {};
}
}

// A dump runs while another process swaps a hidden folder of the run in the output's folder
// for a link to a folder of the run's user, whenever it first sees it: a flavour's staging
// folder, or the folder where the run of every flavour keeps the earlier contents. Whatever
// the moment, what the link leads to keeps every entry, and the run either puts its whole
// new dump in place or refuses with a reason and leaves the folders as they were; a run the
// swap never met puts its dump in place.
TEST (DumpCommand, AHiddenFolderSwappedByAnotherProcessLeadsTheRunNowhereElse)
{
    struct Row
    {
        const char* what;
        const char* flavour;    // the one dumped, every one when null
        const char* hidden;     // what the hidden folder's name starts with
        bool earlierDump;       // of flavour 1
    };

    const Row rows[] = {
        { "one flavour, a new folder", "1", ".1.tonalyx-", false },
        { "one flavour, an earlier dump", "1", ".1.tonalyx-", true },
        { "every flavour, a flavour's staging folder", nullptr, ".2.tonalyx-", true },
        { "every flavour, the folder keeping earlier dumps", nullptr, ".flavours.tonalyx-", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        const auto out = work.getChildFile ("D");
        const auto victim = work.getChildFile ("private");
        ASSERT_TRUE (out.createDirectory().wasOk());
        ASSERT_TRUE (writeBelow (victim, "target", "1") && writeBelow (victim, "contents/state-fresh.bin", "mine"));
        ASSERT_TRUE (! row.earlierDump || writeBelow (out, "1/state-fresh.bin", "old"));
        const auto victimBefore = testenv::everythingOf (victim);

        std::atomic<bool> ended { false };
        hosttest::HostRun run;
        std::thread runner ([&]
        {
            juce::StringArray args { "dump", "--out", out.getFullPathName() };

            if (row.flavour != nullptr)
                args.addArray ({ "--flavour", row.flavour });

            run = hosttest::runTool (args, 280);
            ended = true;
        });

        juce::String swapped;
        testenv::waitUntil ([&]
        {
            swapped = swapHiddenFolder (out, row.hidden, victim);
            return swapped.isNotEmpty() || ended.load();
        }, 280000);

        runner.join();
        SCOPED_TRACE (swapped.isEmpty() ? "the swap never met the run" : "swapped " + swapped);
        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);

        const auto dumped = row.flavour != nullptr ? juce::StringArray (row.flavour) : juce::StringArray { "0", "1", "2", "3" };

        if (run.exitCode == 0)
        {
            EXPECT_NE (out.getChildFile ("1/state-fresh.bin").loadFileAsString(), "old");

            for (const auto& flavour : dumped)
            {
                EXPECT_TRUE (out.getChildFile (flavour + "/state-presets.bin").existsAsFile()) << flavour << ": " << run.output;
                EXPECT_TRUE (out.getChildFile (flavour + "/pages").isDirectory()) << flavour << ": " << run.output;
            }
        }
        else
        {
            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_FALSE (swapped.isEmpty()) << "a run the swap never met failed: " << run.output;
            EXPECT_TRUE (run.output.contains ("tonalyx dump: ")) << run.output;
            EXPECT_EQ (out.getChildFile ("1").exists(), row.earlierDump);
            EXPECT_TRUE (! row.earlierDump || out.getChildFile ("1/state-fresh.bin").loadFileAsString() == "old");

            for (const auto& flavour : { "0", "2", "3" })
                EXPECT_FALSE (out.getChildFile (flavour).exists()) << flavour << " stays after a refusal: " << run.output;
        }
    }
}
