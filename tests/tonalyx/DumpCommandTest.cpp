#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

#include "support/UserNotRoot.h"
#include "tonalyx/FolderCases.h"

using tooltest::writeBelow;

// A flavour's folder is emptied only when it holds nothing but files of the names a dump
// writes (a page file of no preset is foreign, whatever its ending), and never when it is the
// working folder or one above it. A refusal says why and changes nothing; an earlier dump
// is replaced by the new one. A file that does not fit (a file-size limit, as on a full
// disk) is named with the reason. A run of every flavour in which one flavour fails takes
// back what the flavours before it put in place: the folders it made go, an earlier dump
// comes back. Earlier contents that their user made read-only in part do not stop the new
// dump: the run says where they stay, the same way with one flavour and with all. The
// hand-over from the run of all flavours to each flavour's run is no option of a user's,
// nor taken from the environment unless such a run holds the place it names.
TEST (DumpCommand, EmptiesOnlyAFolderThatHoldsNothingButAnEarlierDump)
{
    struct Row
    {
        const char* what;
        std::function<bool (const juce::File& work)> setUp;   // false: not set up
        const char* runIn;          // below the work folder
        const char* out;
        const char* refusal;        // null: accepted; "WORK" stands for the work folder
        bool allFlavours = false;   // else flavour "0" alone
        int fileSizeLimit = 0;      // bytes, in homes where the factory content is installed already; 0: none
        std::vector<const char*> options = {};   // after the others
        int exitCode = 1;           // of a refusal
        const char* environment = nullptr;       // "NAME=VALUE", "WORK" standing for the work folder
        const char* readOnly = nullptr;          // a folder below the work folder that the user made read-only
        const char* warning = nullptr;           // what an accepted run says; "HIDDEN" stands for the hidden folder left
        bool freshHome = false;                  // with fileSizeLimit: a home the factory content is still to go into
    };

    const auto earlierDump = [] (const juce::File& w)
    {
        return writeBelow (w, "dumps/0/pages/Foundations/Quarter chords.xml", "<page/>")
            && writeBelow (w, "dumps/0/restored/Foundations/Quarter chords.refused", "why")
            && writeBelow (w, "dumps/0/state-fresh.bin", "old");
    };

    const Row rows[] = {
        { "the working folder", {}, "0", "..", "it is the working folder" },
        { "above the working folder", {}, "0/deeper", "../..", "it holds the working folder" },
        { "another file", [] (const juce::File& w) { return writeBelow (w, "dumps/0/notes.txt", "mine"); }, ".", "dumps",
          "it holds \"notes.txt\"" },
        { "another file among the pages", [] (const juce::File& w) { return writeBelow (w, "dumps/0/pages/notes.txt", "mine"); }, ".",
          "dumps", "it holds \"pages/notes.txt\"" },
        { "a link", [] (const juce::File& w)
          {
              return writeBelow (w, "elsewhere/state-fresh.bin", "mine") && w.getChildFile ("dumps").createDirectory().wasOk()
                  && w.getChildFile ("elsewhere").createSymbolicLink (w.getChildFile ("dumps/0"), true);
          }, ".", "dumps", "something other than a folder is there" },
        { "a page of no preset", [] (const juce::File& w) { return writeBelow (w, "dumps/0/pages/zzz-not-a-preset.xml", "<mine/>"); },
          ".", "dumps", "it holds \"pages/zzz-not-a-preset.xml\"" },
        { "a restored page of no preset", [] (const juce::File& w)
          { return writeBelow (w, "dumps/0/restored/zzz-not-a-preset.xml", "<mine/>"); },
          ".", "dumps", "it holds \"restored/zzz-not-a-preset.xml\"" },
        { "a refusal of no preset", [] (const juce::File& w) { return writeBelow (w, "dumps/0/restored/Gone.refused", "why"); },
          ".", "dumps", "it holds \"restored/Gone.refused\"" },
        { "an earlier dump", earlierDump, ".", "dumps", nullptr },
        { "another file in the next flavour's folder", [] (const juce::File& w) { return writeBelow (w, "dumps/1/notes.txt", "mine"); },
          ".", "dumps", "WORK/dumps/1: it holds \"notes.txt\"", true },
        { "an earlier dump, and another file in the next flavour's folder", [&] (const juce::File& w)
          { return earlierDump (w) && writeBelow (w, "dumps/1/notes.txt", "mine"); },
          ".", "dumps", "WORK/dumps/1: it holds \"notes.txt\"", true },
        // The first page that does not fit; the fresh state fits.
        { "a disk that fills up", {}, ".", "dumps", "cannot write WORK/dumps/0/pages/Grooves/MultiPlay groove.xml: File too large",
          false, 20000 },
        // Flavour 0 fits whole, the fresh state of flavour 1 does not.
        { "a disk that fills up in the next flavour", earlierDump, ".", "dumps",
          "cannot write WORK/dumps/1/state-fresh.bin: File too large", true, 30000 },
        // The factory content does not fit: no dump without it, the earlier one stays.
        { "a first start whose factory content does not fit", {}, ".", "dumps",
          "tonalyx dump: cannot install the factory content: cannot write ", false, 40 * 1024, {}, 1, nullptr, nullptr, nullptr, true },
        { "a first start whose factory content does not fit, over an earlier dump", earlierDump, ".", "dumps",
          "tonalyx dump: cannot install the factory content: cannot write ", false, 40 * 1024, {}, 1, nullptr, nullptr, nullptr, true },
        // Run as a user who is not root, for whom a folder's mode counts.
        { "an earlier dump whose pages the user made read-only", earlierDump, ".", "dumps", nullptr, false, 0, {}, 1, nullptr,
          "dumps/0/pages", "tonalyx dump: warning: the earlier contents of WORK/dumps/0 could not be removed; they are left in HIDDEN" },
        { "an earlier dump whose pages the user made read-only, every flavour", earlierDump, ".", "dumps", nullptr, true, 0, {}, 1,
          nullptr, "dumps/0/pages",
          "tonalyx dump: warning: the earlier contents of WORK/dumps/0 could not be removed; they are left in HIDDEN" },
        { "the hand-over given on the command line, into a folder of the user's",
          [] (const juce::File& w) { return w.getChildFile ("mine").createDirectory().wasOk(); }, ".", "dumps",
          "unknown option --earlier-into", false, 0, { "--earlier-into", "mine" }, 2 },
        { "the hand-over given on the command line, into the dump", earlierDump, ".", "dumps", "unknown option --earlier-into",
          false, 0, { "--earlier-into", "dumps/1/x" }, 2 },
        { "a hand-over in the environment that no run of every flavour holds",
          [] (const juce::File& w) { return w.getChildFile ("mine").createDirectory().wasOk(); }, ".", "dumps",
          "tonalyx dump: cannot keep the earlier contents of WORK/dumps/0 for the run of every flavour: WORK/mine is no place",
          false, 0, {}, 1, "TONALYX_DUMP_EARLIER_INTO=WORK/mine" },
    };

    // Homes of every flavour with the factory content installed: under a file-size limit a
    // first start could not install it (the sound font alone is larger).
    const auto homes = hosttest::workFolder().getSiblingFile ("DumpCommand-installed-homes");
    homes.deleteRecursively();
    const juce::ScopeGuard removeHomes { [&] { homes.deleteRecursively(); } };
    const auto installed = hosttest::runTool ({ "dump", "--out", homes.getChildFile ("dump").getFullPathName(),
                                                "--home", homes.getFullPathName() }, 280);
    ASSERT_EQ (installed.exitCode, 0) << installed.output;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        const auto runIn = work.getChildFile (row.runIn);
        ASSERT_TRUE (runIn.createDirectory().wasOk());
        ASSERT_TRUE (writeBelow (work, "keep.txt", "mine"));
        if (row.setUp)
            ASSERT_TRUE (row.setUp (work));

        const testenv::FolderContents before (work);
        juce::StringArray args { "dump", "--out", row.out };

        if (! row.allFlavours)
            args.addArray ({ "--flavour", "0" });

        const bool installedHomes = (row.fileSizeLimit > 0 && ! row.freshHome) || row.readOnly != nullptr;

        if (installedHomes)
            args.addArray ({ "--home", (row.allFlavours ? homes : homes.getChildFile ("flavour-0")).getFullPathName() });

        for (const auto* option : row.options)
            args.add (option);

        // A read-only folder keeps what it holds from its user; root it would not stop.
        const auto temporary = work.getSiblingFile (work.getFileName() + "-tmp");
        const juce::ScopeGuard writableAgain { [&]
        {
            for (const auto& folder : work.findChildFiles (juce::File::findDirectories, true, "*", juce::File::FollowSymlinks::no))
                ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

            temporary.deleteRecursively();
        } };

        if (row.readOnly != nullptr)
        {
            ASSERT_TRUE (temporary.createDirectory().wasOk());
            testenv::giveToUserNotRoot (work);
            testenv::giveToUserNotRoot (homes);
            testenv::giveToUserNotRoot (temporary);
            ASSERT_EQ (::chmod (work.getChildFile (row.readOnly).getFullPathName().toRawUTF8(), 0555), 0);
        }

        const auto run = row.fileSizeLimit > 0
                             ? hosttest::runInFolder ("tonalyx", runIn, homes, "prlimit --fsize=" + juce::String (row.fileSizeLimit), args, {})
                         : row.readOnly != nullptr
                             ? hosttest::runInFolder ("tonalyx", runIn, homes, "env TMPDIR=" + temporary.getFullPathName().quoted ('\'') + " "
                                                                                   + hosttest::asUserNotRoot(), args, {})
                         : row.environment != nullptr
                             ? hosttest::runInFolder ("tonalyx", runIn, homes,
                                                      "env " + juce::String (row.environment).replace ("WORK", work.getFullPathName()).quoted ('\''),
                                                      args, {})
                             : hosttest::runToolFrom (runIn, args, 280);

        if (row.refusal != nullptr)
        {
            const auto refusal = juce::String (row.refusal).replace ("WORK", work.getFullPathName());
            tooltest::expectRefusedAndUnchanged (run, refusal.toRawUTF8(), before, work, row.exitCode);
            EXPECT_TRUE (tooltest::hiddenFoldersBelow (work).isEmpty()) << tooltest::hiddenFoldersBelow (work).joinIntoString (", ");
            continue;
        }

        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The earlier contents that could not go stay in one hidden folder, which the run names.
        const auto hidden = tooltest::hiddenFoldersBelow (work);

        if (row.warning != nullptr)
        {
            ASSERT_EQ (hidden.size(), 1) << run.output;
            EXPECT_TRUE (run.output.contains (juce::String (row.warning).replace ("WORK", work.getFullPathName()).replace ("HIDDEN", hidden[0])))
                << run.output;
            EXPECT_TRUE (juce::File (hidden[0]).findChildFiles (juce::File::findDirectories, true, "pages").size() > 0)
                << "the earlier pages are not in " << hidden[0];
            EXPECT_FALSE (run.output.contains ("cannot")) << run.output;
            EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "something was left in TMPDIR";
        }
        else
        {
            EXPECT_TRUE (hidden.isEmpty()) << hidden.joinIntoString (", ");
        }

        EXPECT_NE (work.getChildFile ("dumps/0/pages/Foundations/Quarter chords.xml").loadFileAsString(), "<page/>");
        EXPECT_FALSE (work.getChildFile ("dumps/0/restored/Foundations/Quarter chords.refused").exists());
        EXPECT_NE (work.getChildFile ("dumps/0/state-fresh.bin").loadFileAsString(), "old");
        EXPECT_TRUE (work.getChildFile ("dumps/0/state-presets.bin").existsAsFile());
        EXPECT_EQ (work.getChildFile ("keep.txt").loadFileAsString(), "mine");
    }
}

// A dump stopped by SIGINT, SIGTERM or SIGHUP sent to its pid alone stops whole: the run of
// a flavour it started ends too, the temporary home goes, and the folders of an earlier
// dump stay as they were, wherever the new one had got to; a flavour whose new dump took
// its place keeps it whole, and no hidden folder is left.
TEST (DumpCommand, AStoppedDumpStopsWholeAndLeavesTheEarlierDump)
{
    const auto work = hosttest::workFolder().getChildFile ("w");

    const auto earlierDump = [] (const juce::File& w)
    {
        return writeBelow (w, "dumps/0/pages/Foundations/Quarter chords.xml", "<page/>")
            && writeBelow (w, "dumps/0/state-fresh.bin", "old") && writeBelow (w, "dumps/1/state-fresh.bin", "old");
    };

    const auto newFolder = [] (const juce::File& w)
    {
        const auto made = w.getChildFile ("dumps").findChildFiles (juce::File::findDirectories, false, ".0.tonalyx-*");
        return made.isEmpty() ? juce::File() : made[0];
    };

    const auto flavourHome = [] (const juce::File&, const juce::File& temporary)
    {
        for (const auto& home : temporary.findChildFiles (juce::File::findDirectories, false, "tonalyx-home-*"))
            if (home.getChildFile ("flavour-0").isDirectory())
                return true;

        return false;
    };

    // The earlier dump has no second state: a folder that has one was replaced whole.
    const auto replacedWhole = [] (const juce::File& w) { return w.getChildFile ("dumps/0/state-presets.bin").exists(); };

    tooltest::expectEachStopLeavesAllAsItWas (work, earlierDump, { "dump", "--out", work.getChildFile ("dumps").getFullPathName() },
                                              replacedWhole, {
        { "the first flavour's home is made", flavourHome },
        { "its new folder is made", [&] (const juce::File& w, const juce::File&) { return newFolder (w) != juce::File(); } },
        { "it waits to write a page", [&] (const juce::File& w, const juce::File&)
          {
              const auto made = newFolder (w);
              const auto page = made.getChildFile ("contents/pages/Foundations/Quarter chords.xml");
              return made != juce::File() && page.getParentDirectory().createDirectory().wasOk()
                  && ::mkfifo (page.getFullPathName().toRawUTF8(), 0644) == 0;
          } },
        { "the first flavour's new dump took its place", [&] (const juce::File& w, const juce::File&) { return replacedWhole (w); },
          true },
    });
}

// A dump started by its name through PATH, from another folder, starts its flavours from
// its own file, however the shell found it: the folder of the programs in PATH, a link to
// the program in another folder of PATH. A program of that name in the working folder,
// which a path made of the working folder and the typed name would lead to, never runs.
TEST (DumpCommand, StartsItsFlavoursFromItsOwnFileHoweverItWasFound)
{
    struct Row
    {
        const char* what;
        bool throughLink;       // PATH leads to a link to the program, else to its folder
        bool planted;           // the working folder holds another program named tonalyx
    };

    const Row rows[] = {
        { "through PATH", false, false },
        { "through a link in PATH", true, false },
        { "with a program of that name in the working folder", false, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        const auto elsewhere = work.getChildFile ("elsewhere");
        const auto links = work.getChildFile ("links");
        const auto home = work.getChildFile ("home");
        const auto ran = work.getChildFile ("planted-ran");
        ASSERT_TRUE (elsewhere.createDirectory().wasOk() && home.createDirectory().wasOk() && links.createDirectory().wasOk());
        ASSERT_TRUE (hosttest::binFolder().getChildFile ("tonalyx").createSymbolicLink (links.getChildFile ("tonalyx"), true));

        if (row.planted)
        {
            const auto planted = elsewhere.getChildFile ("tonalyx");
            ASSERT_TRUE (planted.replaceWithText ("#!/bin/sh\ntouch " + ran.getFullPathName().quoted ('\'') + "\n"));
            ASSERT_EQ (::chmod (planted.getFullPathName().toRawUTF8(), 0755), 0);
        }

        const auto path = (row.throughLink ? links : hosttest::binFolder()).getFullPathName();
        const auto run = hosttest::runInFolder ("tonalyx", elsewhere, home,
                                                "sh -c 'PATH=" + path.quoted ('"') + ":\"$PATH\" exec tonalyx \"$@\"'",
                                                { "dump", "--out", "out" }, {});

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_FALSE (ran.exists()) << "the program in the working folder ran";

        for (const auto* flavour : { "0", "1", "2", "3" })
        {
            EXPECT_TRUE (run.output.contains ("flavour " + juce::String (flavour) + ": ")) << run.output;
            EXPECT_TRUE (elsewhere.getChildFile ("out").getChildFile (flavour).getChildFile ("state-presets.bin").existsAsFile())
                << flavour;
        }
    }
}
