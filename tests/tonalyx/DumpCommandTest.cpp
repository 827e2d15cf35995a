#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>

#include "tonalyx/FolderCases.h"

using tooltest::writeBelow;

// A flavour's folder is emptied only when it holds nothing but files of the names a dump
// writes (a page file of no preset is foreign, whatever its ending), and never when it is the
// working folder or one above it. A refusal says why and changes nothing; an earlier dump
// is replaced by the new one. A file that does not fit (a file-size limit, as on a full
// disk) is named with the reason. A run of every flavour in which one flavour fails takes
// back what the flavours before it put in place: the folders it made go, an earlier dump
// comes back.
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

        if (row.fileSizeLimit > 0)
            args.addArray ({ "--home", (row.allFlavours ? homes : homes.getChildFile ("flavour-0")).getFullPathName() });

        const auto run = row.fileSizeLimit > 0
                             ? hosttest::runInFolder ("tonalyx", runIn, homes, "prlimit --fsize=" + juce::String (row.fileSizeLimit), args, {})
                             : hosttest::runToolFrom (runIn, args, 280);

        if (row.refusal != nullptr)
        {
            const auto refusal = juce::String (row.refusal).replace ("WORK", work.getFullPathName());
            tooltest::expectRefusedAndUnchanged (run, refusal.toRawUTF8(), before, work);
            EXPECT_TRUE (tooltest::hiddenFoldersBelow (work).isEmpty()) << tooltest::hiddenFoldersBelow (work).joinIntoString (", ");
            continue;
        }

        ASSERT_EQ (run.exitCode, 0) << run.output;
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
