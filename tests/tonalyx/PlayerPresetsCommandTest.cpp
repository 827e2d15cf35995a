#include <gtest/gtest.h>
#include <functional>
#include <iterator>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FolderContents.h"
#include "support/HostRunner.h"
#include "support/UserNotRoot.h"
#include "tonalyx/FolderCases.h"

using tooltest::writeBelow;

// Package and file names starting with "~" are names in the target folder, and a relative
// --to starting with "~" is a folder below the current one.
TEST (PlayerPresetsCommand, TildeNamesStayInTheTargetFolder)
{
    const auto work = hosttest::workFolder();
    const juce::File package (work.getFullPathName() + "/from/~pkg");   // as text: no home folder
    ASSERT_TRUE (package.createDirectory().wasOk());
    ASSERT_TRUE (juce::File (package.getFullPathName() + "/~cover.png").replaceWithText ("picture"));

    const auto run = hosttest::runToolFrom (work, { "player-presets", "--from", "from", "--to", "~out" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const juce::File copied (work.getFullPathName() + "/~out/~pkg/~cover.png");
    EXPECT_EQ (copied.loadFileAsString(), "picture");
    EXPECT_EQ (work.findChildFiles (juce::File::findFiles, true).size(), 2) << "the source and its copy";
}

// The target is emptied only when that loses nothing: it must be apart from --from and
// from the working folder, compared as the file system resolves the paths, and hold only
// what the command writes (a package folder of --from with copies of its files). A refusal
// names the reason and leaves every file as it was; an accepted target ends with the new
// output alone, and nothing beside it changes.
TEST (PlayerPresetsCommand, EmptiesOnlyAFolderThatHoldsNothingButItsOwnOutput)
{
    struct Row
    {
        const char* what;
        std::function<bool (const juce::File& work)> setUp;   // false: not set up
        juce::StringArray args;
        const char* refusal;   // null: accepted
    };

    const auto link = [] (const juce::File& work, const char* path, const char* to)
    {
        const juce::File at (work.getFullPathName() + "/" + path);
        return at.getParentDirectory().createDirectory().wasOk()
            && juce::File (work.getFullPathName() + "/" + to).createSymbolicLink (at, true);
    };

    const Row rows[] = {
        { "the source", {}, { "--from", "from", "--to", "from" }, "it is the folder" },
        { "a source package", {}, { "--from", "from", "--to", "from/pkg" }, "it lies inside the folder" },
        { "the working folder", {}, { "--from", "from", "--to", "." }, "it is the working folder" },
        { "above the working folder", {}, { "--from", "from", "--to", ".." }, "it holds the working folder" },
        { "around the source", [&] (const juce::File& w) { return writeBelow (w, "a/from/pkg/cover.png", "picture"); },
          { "--from", "a/from", "--to", "a" }, "it holds the folder" },
        { "the source through a link and ..", [&] (const juce::File& w) { return link (w, "out/l", "from/pkg"); },
          { "--from", "from", "--to", "out/l/.." }, "it is the folder" },
        { "a package linked from the target", [&] (const juce::File& w)
          { return writeBelow (w, "out/mine/a.pge", "<page/>") && link (w, "from/mine", "out/mine"); },
          { "--from", "from", "--to", "out" }, "it holds the folder" },
        { "a package file linked from the target", [&] (const juce::File& w)
          { return writeBelow (w, "out/pkg/a.pge", "<page/>") && link (w, "from/pkg/a.pge", "out/pkg/a.pge"); },
          { "--from", "from", "--to", "out" }, "it holds the file" },
        { "a link", [&] (const juce::File& w) { return writeBelow (w, "elsewhere/keep.txt", "mine") && link (w, "out", "elsewhere"); },
          { "--from", "from", "--to", "out" }, "something other than a folder is there" },
        { "another file", [&] (const juce::File& w) { return writeBelow (w, "out/notes.txt", "mine"); },
          { "--from", "from", "--to", "out" }, "it holds \"notes.txt\"" },
        { "a package file the source lacks", [&] (const juce::File& w) { return writeBelow (w, "out/pkg/old.pge", "mine"); },
          { "--from", "from", "--to", "out" }, "it holds \"pkg/old.pge\"" },
        { "a file where a package folder goes", [&] (const juce::File& w) { return writeBelow (w, "out/pkg", "mine"); },
          { "--from", "from", "--to", "out" }, "it holds \"pkg\"" },
        { "a FIFO in the source", [] (const juce::File& w)
          {
              const auto info = w.getChildFile ("from/pkg/info.txt");
              return info.deleteFile() && ::mkfifo (info.getFullPathName().toRawUTF8(), 0644) == 0;
          }, { "--from", "from", "--to", "out" }, "/from/pkg/info.txt: not a regular file" },
        { "an earlier output", [&] (const juce::File& w) { return writeBelow (w, "out/pkg/cover.png", "old picture"); },
          { "--from", "from", "--to", "out" }, nullptr },
        { "a new folder", {}, { "--from", "from", "--to", "new" }, nullptr },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        ASSERT_TRUE (writeBelow (work, "from/pkg/cover.png", "picture"));
        ASSERT_TRUE (writeBelow (work, "from/pkg/info.txt", "about"));
        if (row.setUp)
            ASSERT_TRUE (row.setUp (work));

        const testenv::FolderContents before (work);
        auto command = row.args;
        command.insert (0, "player-presets");
        const auto run = hosttest::runToolFrom (work, command, 120);

        if (row.refusal != nullptr)
        {
            tooltest::expectRefusedAndUnchanged (run, row.refusal, before, work);
            continue;
        }

        const testenv::FolderContents after (work);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto to = work.getChildFile (row.args[3]);
        const testenv::FolderContents output (to);
        juce::StringArray written;
        for (const auto& [path, item] : output.items)
            written.add (path + (item.isFolder ? "/" : " " + item.bytes.toString()));
        EXPECT_EQ (written.joinIntoString (", "), "pkg/, pkg/cover.png picture, pkg/info.txt about");

        // Everything else is as it was.
        const auto outside = [&to, &work] (testenv::FolderContents contents)
        {
            for (auto it = contents.items.begin(); it != contents.items.end();)
                it = work.getChildFile (it->first) == to || work.getChildFile (it->first).isAChildOf (to) ? contents.items.erase (it)
                                                                                                          : std::next (it);
            return contents;
        };
        EXPECT_TRUE (outside (before) == outside (after)) << outside (before).differencesTo (outside (after)).joinIntoString (", ");
    }
}

// A package folder of --from that is a link into --to is read from there: the target is
// refused for a user who is not root too, and the sources stay.
TEST (PlayerPresetsCommand, APackageLinkedFromTheTargetIsRefusedForAUserNotRoot)
{
    const auto work = hosttest::workFolder();
    const auto folder = work.getChildFile ("w");
    ASSERT_TRUE (writeBelow (folder, "from/pkg/info.txt", "about"));
    ASSERT_TRUE (writeBelow (folder, "out/mine/a.pge", "<page/>"));
    ASSERT_TRUE (folder.getChildFile ("out/mine").createSymbolicLink (folder.getChildFile ("from/mine"), true));
    ASSERT_TRUE (work.getChildFile ("home").createDirectory().wasOk());
    testenv::giveToUserNotRoot (work);

    const testenv::FolderContents before (folder);
    const auto run = hosttest::runInFolder ("tonalyx", folder, work.getChildFile ("home"), hosttest::asUserNotRoot(),
                                            { "player-presets", "--from", "from", "--to", "out" }, {});
    tooltest::expectRefusedAndUnchanged (run, "it holds the folder", before, folder);
}

// A bind mount of --from given as --to is the same folder, whatever its path.
TEST (PlayerPresetsCommand, ABindMountOfTheSourceIsRefused)
{
    const auto work = hosttest::workFolder();
    const auto folder = work.getChildFile ("w");
    ASSERT_TRUE (writeBelow (folder, "from/pkg/info.txt", "about"));
    ASSERT_TRUE (folder.getChildFile ("to").createDirectory().wasOk());
    ASSERT_TRUE (work.getChildFile ("home").createDirectory().wasOk());

    // The mount lives in a mount namespace of the run's own (of its own user namespace
    // too when the tests do not run as root) and ends with it.
    const juce::String mounted = juce::String (::geteuid() == 0 ? "unshare -m" : "unshare -rm")
                               + " sh -c 'mount --bind from to && exec \"$0\" \"$@\"'";
    const testenv::FolderContents before (folder);
    const auto run = hosttest::runInFolder ("tonalyx", folder, work.getChildFile ("home"), mounted,
                                            { "player-presets", "--from", "from", "--to", "to" }, {});

    if (run.output.contains ("unshare: ") || run.output.contains ("mount: "))
        GTEST_SKIP() << "no bind mount can be made here: " << run.output;

    tooltest::expectRefusedAndUnchanged (run, "it is the folder", before, folder);
}

// A preset that cannot be read is named with the reason, and the run that fails there, part
// way through a package, leaves the earlier output as it was and nothing beside it.
TEST (PlayerPresetsCommand, APresetThatCannotBeReadSaysWhy)
{
    const auto work = hosttest::workFolder();
    ASSERT_TRUE (writeBelow (work, "from/pkg/a.png", "picture"));
    ASSERT_TRUE (writeBelow (work, "from/pkg/bad.pge", "not a page"));
    ASSERT_TRUE (writeBelow (work, "out/pkg/a.png", "earlier picture"));
    ASSERT_TRUE (writeBelow (work, "out/pkg/bad.pge", "earlier page"));
    const testenv::FolderContents before (work);

    const auto run = hosttest::runToolFrom (work, { "player-presets", "--from", "from", "--to", "out" }, 120);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot load " + work.getFullPathName() + "/from/pkg/bad.pge: it is not an XML document"))
        << run.output;

    const testenv::FolderContents after (work);
    EXPECT_TRUE (after == before) << "changed: " << before.differencesTo (after).joinIntoString (", ");
}

// A run stopped by SIGINT, SIGTERM or SIGHUP sent to its pid alone leaves every one of the
// earlier presets as it was, wherever the new ones had got to, and nothing in TMPDIR.
TEST (PlayerPresetsCommand, AStoppedRunLeavesTheEarlierPresets)
{
    const auto folder = hosttest::workFolder();
    const auto work = folder.getChildFile ("w");
    const juce::File factory (juce::String (TONALYX_SOURCE_DIR) + "/resources/factory/content/presets");
    const auto from = folder.getChildFile ("from");

    // The factory packages a few times over, for a run that lasts a while.
    for (int copy = 0; copy < 4; ++copy)
        for (const auto& package : factory.findChildFiles (juce::File::findDirectories, false))
            ASSERT_TRUE (package.copyDirectoryTo (from.getChildFile (package.getFileName() + " " + juce::String (copy))));

    // An earlier output: every file of the packages, of other bytes.
    const auto earlierOutput = [&from] (const juce::File& w)
    {
        for (const auto& package : from.findChildFiles (juce::File::findDirectories, false))
            for (const auto& file : package.findChildFiles (juce::File::findFiles, false))
                if (! writeBelow (w, ("out/" + package.getFileName() + "/" + file.getFileName()).toRawUTF8(), "earlier"))
                    return false;

        return true;
    };

    const auto newFolder = [] (const juce::File& w)
    {
        const auto made = w.findChildFiles (juce::File::findDirectories, false, ".out.tonalyx-*");
        return made.isEmpty() ? juce::File() : made[0];
    };

    // The last file written is there and new only in a folder replaced whole.
    const auto replacedWhole = [] (const juce::File& w)
    {
        const auto last = w.getChildFile ("out/Grooves 3/info.txt");
        return last.existsAsFile() && last.loadFileAsString() != "earlier";
    };

    tooltest::expectEachStopLeavesAllAsItWas (
        work, earlierOutput, { "player-presets", "--from", from.getFullPathName(), "--to", work.getChildFile ("out").getFullPathName() },
        replacedWhole, {
        { "its home is made", [] (const juce::File&, const juce::File& temporary) { return tooltest::numItemsBelow (temporary) > 0; } },
        { "the new folder is made", [&] (const juce::File& w, const juce::File&) { return newFolder (w) != juce::File(); } },
        { "two new presets are written", [] (const juce::File& w, const juce::File&)
          {
              int written = 0;

              for (const auto& file : w.findChildFiles (juce::File::findFiles, true, "*.pge"))
                  written += file.loadFileAsString() != "earlier" ? 1 : 0;

              return written >= 2;
          } },
        { "the new presets took their place", [&] (const juce::File& w, const juce::File&) { return replacedWhole (w); }, true },
    });
}

// A hidden folder that a killed run left beside the target (marked with the target's full
// name) is removed by the next run; one that a live run holds stays, and so does anything
// that only looks like one: a folder of that name the user made, a link, a file, another
// target's, also one whose name shares the first 200 bytes of the target's.
TEST (PlayerPresetsCommand, AHiddenFolderThatAKilledRunLeftGoesWithTheNextRun)
{
    const auto work = hosttest::workFolder();

    // What a killed run leaves: its mark and the part of the new contents it wrote.
    const auto leftover = [&work] (const juce::String& name, const juce::String& target, const char* text)
    {
        const juce::File folder (work.getFullPathName() + "/" + name);
        return folder.getChildFile ("contents/Pack").createDirectory().wasOk()
            && folder.getChildFile ("contents/Pack/a.pge").replaceWithText (text) && folder.getChildFile ("target").replaceWithText (target);
    };

    const juce::String longName (std::string (200, 'n'));
    ASSERT_TRUE (writeBelow (work, "from/Pack/cover.png", "picture"));
    ASSERT_TRUE (leftover (".out.tonalyx-Stale1", "out", "half"));
    ASSERT_TRUE (leftover (".out.tonalyx-Held01", "out", "busy"));
    ASSERT_TRUE (writeBelow (work, ".out.tonalyx-backup/Pack/a.pge", "the user's own"));
    ASSERT_TRUE (writeBelow (work, ".out.tonalyx-File01", "a file"));
    ASSERT_TRUE (leftover (".other.tonalyx-Stale2", "other", "another target's"));
    ASSERT_TRUE (leftover ("." + longName + ".tonalyx-Stale3", longName + "a", "a longer name's"));
    ASSERT_TRUE (leftover ("." + longName + ".tonalyx-Stale4", longName + "b", "half"));
    ASSERT_TRUE (writeBelow (work, "elsewhere/keep", "kept"));
    ASSERT_TRUE (work.getChildFile ("elsewhere").createSymbolicLink (work.getChildFile (".out.tonalyx-Link01"), false));

    const int held = ::open (work.getChildFile (".out.tonalyx-Held01").getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE (held, 0);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);

    const auto run = hosttest::runToolFrom (work, { "player-presets", "--from", "from", "--to", "out" }, 120);
    ::close (held);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    EXPECT_EQ (work.getChildFile ("out/Pack/cover.png").loadFileAsString(), "picture");
    EXPECT_FALSE (work.getChildFile (".out.tonalyx-Stale1").exists());
    EXPECT_EQ (work.getChildFile (".out.tonalyx-Held01/contents/Pack/a.pge").loadFileAsString(), "busy");
    EXPECT_EQ (work.getChildFile (".out.tonalyx-backup/Pack/a.pge").loadFileAsString(), "the user's own");
    EXPECT_EQ (work.getChildFile (".out.tonalyx-File01").loadFileAsString(), "a file");
    EXPECT_EQ (work.getChildFile (".other.tonalyx-Stale2/contents/Pack/a.pge").loadFileAsString(), "another target's");
    EXPECT_TRUE (work.getChildFile (".out.tonalyx-Link01").isSymbolicLink());
    EXPECT_EQ (work.getChildFile ("elsewhere/keep").loadFileAsString(), "kept");

    // Of two targets whose names share their first 200 bytes, each takes only its own leftover.
    const auto longer = hosttest::runToolFrom (work, { "player-presets", "--from", "from", "--to", longName + "b" }, 120);
    ASSERT_EQ (longer.exitCode, 0) << longer.output;
    EXPECT_EQ (work.getChildFile ("." + longName + ".tonalyx-Stale3/contents/Pack/a.pge").loadFileAsString(), "a longer name's");
    EXPECT_FALSE (work.getChildFile ("." + longName + ".tonalyx-Stale4").exists());

    // A target whose name holds wildcard characters takes only its own leftovers.
    ASSERT_TRUE (leftover (".out.tonalyx-Other1", "out", "out's"));
    const auto starred = hosttest::runToolFrom (work, { "player-presets", "--from", "from", "--to", "o*" }, 120);
    ASSERT_EQ (starred.exitCode, 0) << starred.output;
    EXPECT_EQ (work.getChildFile (".out.tonalyx-Other1/contents/Pack/a.pge").loadFileAsString(), "out's");
}
