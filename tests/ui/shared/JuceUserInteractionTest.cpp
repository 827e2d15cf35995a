/*
 * Checks two things about JuceUserInteraction. First, openUrl must hand an address to the xdg-open
 * found on the PATH as exactly one argument, with no shell expanding it. Second,
 * getDefaultDialogParent must follow the windows that are on the desktop. FakeOpener prepends its
 * own folder to the PATH for the life of one test and records the arguments it receives. Its
 * destructor puts the old PATH back and deletes the folder, so the recorded arguments must be read
 * before it goes out of scope.
 */
#include <gtest/gtest.h>
#include <cstdlib>

#include "support/PumpUntil.h"
#include "support/TestEnvironment.h"
#include "tonalyx/HeadlessWindow.h"
#include "ui/shared/JuceUserInteraction.h"

namespace
{
// Puts a stand-in "xdg-open" first on the PATH that writes its arguments, one per line; the
// record appears whole, by a rename.
struct FakeOpener
{
    // The script writes the arguments to a ".part" file and then renames it. waitForRecord only
    // polls for the record to exist, so it can never see a half-written list.
    FakeOpener()
    {
        // createTempFile only picks an unused name; createDirectory makes a folder at that path to
        // hold the script.
        folder.createDirectory();
        auto script = folder.getChildFile ("xdg-open");
        const auto path = record.getFullPathName();
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + path + ".part\"\n"
                                "mv \"" + path + ".part\" \"" + path + "\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        // getenv gives null when PATH is unset. An empty string is kept in that case, so the
        // destructor still has something to restore.
        oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
        // Putting the folder first makes the shell find this xdg-open before any installed one.
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~FakeOpener()
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String waitForRecord() const
    {
        EXPECT_TRUE (testenv::waitUntil ([this] { return record.existsAsFile(); }));
        return record.loadFileAsString();
    }

    juce::File folder = juce::File::createTempFile ("opener");
    // The record lies beside the folder, not inside it, so deleteRecursively leaves it; the test
    // deletes it itself.
    juce::File record = folder.getSiblingFile (folder.getFileName() + "-record.txt");
    juce::String oldPath;
};
}

TEST (JuceUserInteraction, AnAddressReachesTheBrowserAsOneArgumentWithNoShellBetween)
{
    const auto marker = juce::File::createTempFile ("ran");
    // The address carries both a $(...) and a backtick command substitution that would create the
    // marker file. If any shell evaluated the address, the marker would exist afterwards.
    const juce::String hostile = "https://news.example/a$(touch " + marker.getFullPathName() + ")\"`touch " + marker.getFullPathName() + "`";

    FakeOpener opener;
    JuceUserInteraction ui;
    ASSERT_TRUE (ui.openUrl (juce::URL (hostile)));

    // trimEnd drops the final newline so that fromLines yields no empty trailing entry; one line
    // then means one argument.
    const auto args = juce::StringArray::fromLines (opener.waitForRecord().trimEnd());
    ASSERT_EQ (args.size(), 1) << args.joinIntoString ("|");
    EXPECT_TRUE (args[0].startsWith ("https://news.example/a")) << args[0];
    EXPECT_TRUE (args[0].contains ("touch")) << args[0];
    EXPECT_FALSE (marker.exists());
    opener.record.deleteFile();
}

// A box whose caller has no window of its own goes to the first window on the desktop,
// while there is one.
TEST (JuceUserInteraction, TheDefaultDialogParentIsTheFirstWindowOnTheDesktop)
{
    JuceUserInteraction ui;
    // The desktop must start empty, or another window would be taken as the parent.
    ASSERT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_EQ (ui.getDefaultDialogParent(), nullptr);

    juce::Component firstContent, secondContent;
    {
        HeadlessWindow first (firstContent);
        HeadlessWindow second (secondContent);
        // With two windows open, the one created first is returned.
        EXPECT_EQ (ui.getDefaultDialogParent(), &first);
    }

    // Both windows were destroyed at the end of the block, so no parent is left.
    EXPECT_EQ (ui.getDefaultDialogParent(), nullptr);
}
