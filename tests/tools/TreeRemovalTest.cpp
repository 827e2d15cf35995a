/*
 * Tests a recursive removal of a path that reports each entry it reaches through a callback. In
 * the first test, a second thread changes the tree at one chosen entry while the removal is under
 * way. Afterwards the root must be gone, and the file that a symbolic link in the tree points to
 * must be untouched. The second test covers a single file, a link, a missing path, an empty path
 * and a folder whose permissions block listing.
 */
#include "tools/TreeRemoval.h"

#include "support/AudioThreadStandIn.h"
#include "support/HangWatchdog.h"
#include "support/HostRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace
{
// Creates the file's parent folders and then writes a one-character text, so a deep path can be
// built in one call. Returns false if either step fails.
bool write (const juce::File& file)
{
    return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText ("x");
}

// One race scenario: a label for the trace, the entry name at which to act, and the change made to
// the tree at that moment.
struct Race
{
    const char* what;
    const char* atEntry;    // the step at which the other thread acts: an entry's name
    std::function<void (const juce::File& root)> act;
};

struct Step
{
    const Race* race;
    juce::File root;
    // Another thread of the run: it acts when the removal reaches the chosen entry, and the
    // removal goes on only once it is done, so the race is held open at that one step.
    testenv::AudioThreadStandIn* other;
    // Makes the action fire only at the first entry whose name matches, and never again during the
    // same removal.
    bool acted = false;
};

// Callback handed to the removal. It matches on the bare entry name with strcmp, so the entry's
// folder plays no part, and its int argument is not used.
void atStep (void* context, int, const char* name)
{
    auto& step = *static_cast<Step*> (context);

    if (! step.acted && std::strcmp (name, step.race->atEntry) == 0)
    {
        step.acted = true;
        step.other->run ([&step] { step.race->act (step.root); });
    }
}
}

// Whatever another thread removes or makes in the tree while the removal is under way,
// the path is gone when it returns, and nothing is removed through a link.
TEST (TreeRemoval, RemovesUntilThePathIsGoneWhateverAnotherThreadDoesMeanwhile)
{
    // The error_code overload swallows errors, so removing a path that is already gone fails
    // neither an action nor the cleanup.
    const auto removeAll = [] (const juce::File& f) { std::error_code e; std::filesystem::remove_all (f.getFullPathName().toStdString(), e); };

    const Race races[] = {
        { "removes the folder being reached", "sub", [&] (const juce::File& r) { removeAll (r.getChildFile ("sub")); } },
        { "removes the file about to be removed", "b.txt", [&] (const juce::File& r) { r.getChildFile ("sub/b.txt").deleteFile(); } },
        { "removes every other entry of the tree", "c.txt", [&] (const juce::File& r)
          {
              // Removes everything except the folder holding c.txt, the entry being reached.
              // remove_all takes the link itself away and does not follow it to its target.
              for (const char* name : { "a.txt", "other", "link", "sub/b.txt" })
                  removeAll (r.getChildFile (name));
          } },
        { "makes files in folders already listed", "c.txt", [] (const juce::File& r)
          { write (r.getChildFile ("late.txt")); write (r.getChildFile ("sub/late.txt")); } },
        { "makes a new tree in the root", "d.txt", [] (const juce::File& r) { write (r.getChildFile ("new/x/y/z.txt")); } },
        { "puts a file where the folder being emptied was", "c.txt", [&] (const juce::File& r)
          { removeAll (r.getChildFile ("sub/deeper")); write (r.getChildFile ("sub/deeper")); } },
        { "puts a folder where a file was", "a.txt", [] (const juce::File& r)
          { r.getChildFile ("a.txt").deleteFile(); write (r.getChildFile ("a.txt/z.txt")); } },
        { "does nothing", "none", [] (const juce::File&) {} },
    };

    testenv::HangWatchdog watchdog ("a removal with another thread at work");
    const auto work = hosttest::workFolder();
    const auto outside = work.getChildFile ("outside");
    // The file outside the tree that each root's link points to; it must survive every race.
    ASSERT_TRUE (write (outside.getChildFile ("keep.txt")));
    testenv::AudioThreadStandIn other;

    for (const auto& race : races)
    {
        SCOPED_TRACE (race.what);
        // The same root path is rebuilt for every race and removed at the end of the loop. Each
        // race therefore starts from a.txt, sub/b.txt, sub/deeper/c.txt, other/d.txt and the link.
        const auto root = work.getChildFile ("root");
        ASSERT_TRUE (write (root.getChildFile ("a.txt")) && write (root.getChildFile ("sub/b.txt"))
                     && write (root.getChildFile ("sub/deeper/c.txt")) && write (root.getChildFile ("other/d.txt")));
        ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), root.getChildFile ("link").getFullPathName().toRawUTF8()), 0);

        Step step { &race, root, &other };
        EXPECT_TRUE (TreeRemoval::remove (root.getFullPathName().toRawUTF8(), atStep, &step));

        // No entry is named "none", so the do-nothing race checks a plain removal with no action
        // taken.
        EXPECT_TRUE (step.acted || std::strcmp (race.atEntry, "none") == 0) << "the step was never reached";
        // isSymbolicLink is checked as well, so a link whose target is gone still counts as left
        // behind.
        EXPECT_FALSE (juce::File (root).exists() || juce::File (root).isSymbolicLink()) << "the tree is left";
        EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile()) << "removed through a link";
        removeAll (root);
    }
}

// A file, a link (not what it leads to) and a missing path; a folder that cannot be listed
// is reported, not passed over.
TEST (TreeRemoval, FilesLinksMissingPathsAndAFolderThatCannotBeRead)
{
    const auto work = hosttest::workFolder();
    const auto file = work.getChildFile ("file.txt");
    const auto target = work.getChildFile ("target");
    const auto link = work.getChildFile ("link");
    ASSERT_TRUE (write (file) && write (target.getChildFile ("t.txt")));
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (TreeRemoval::remove (file.getFullPathName().toRawUTF8()));
    EXPECT_FALSE (file.exists());
    // Removing a link takes away only the link; its target folder and file stay in place.
    EXPECT_TRUE (TreeRemoval::remove (link.getFullPathName().toRawUTF8()));
    EXPECT_FALSE (link.isSymbolicLink());
    EXPECT_TRUE (target.getChildFile ("t.txt").existsAsFile());
    // A path that does not exist counts as removed, while an empty path is reported as a failure.
    EXPECT_TRUE (TreeRemoval::remove (work.getChildFile ("missing").getFullPathName().toRawUTF8()));
    EXPECT_FALSE (TreeRemoval::remove (""));

    // Skipped when running as root, because a mode of 0 does not stop root from listing the
    // folder.
    if (::geteuid() != 0)
    {
        const auto locked = work.getChildFile ("locked");
        ASSERT_TRUE (write (locked.getChildFile ("inner/f.txt")));
        ASSERT_EQ (::chmod (locked.getChildFile ("inner").getFullPathName().toRawUTF8(), 0), 0);
        // With inner unreadable, its file cannot be reached, so the removal must return false.
        EXPECT_FALSE (TreeRemoval::remove (locked.getFullPathName().toRawUTF8()));
        ::chmod (locked.getChildFile ("inner").getFullPathName().toRawUTF8(), 0755);
        // Once the mode is restored, the same tree is removed in full.
        EXPECT_TRUE (TreeRemoval::remove (locked.getFullPathName().toRawUTF8()));
        EXPECT_FALSE (locked.exists());
    }
}
