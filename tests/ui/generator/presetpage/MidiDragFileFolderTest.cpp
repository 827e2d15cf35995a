#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/TestEnvironment.h"
#include "ui/generator/presetpage/MidiDragFileFolder.h"

namespace
{
// A temporary root of this test's own, so the folder is new to the process.
juce::File freshRoot (const juce::String& name)
{
    auto root = testenv::homeFolder().getChildFile ("tmp-" + name);
    root.deleteRecursively();
    EXPECT_TRUE (root.createDirectory().wasOk());
    return root;
}

mode_t modeOf (const juce::File& f)
{
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 0777;
}

juce::MemoryBlock bytesOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

std::function<juce::uint32()> numbers (std::vector<juce::uint32> list)
{
    auto next = std::make_shared<size_t> (0);
    return [list, next] { return list[(*next)++ % list.size()]; };
}
}

TEST (MidiDragFileFolder, NamesAreLowerCaseHexWithoutLeadingZerosTable)
{
    const std::pair<juce::uint32, const char*> cases[] = {
        { 0xab12u, "midi-ab12.mid" }, { 0u, "midi-0.mid" }, { 0x80000001u, "midi-80000001.mid" }, { 0xffffffffu, "midi-ffffffff.mid" },
    };

    for (const auto& [number, name] : cases)
        EXPECT_EQ (MidiDragFileFolder::fileNameFor (number), name);
}

// The folder is the user's own and closed to others, also when it was there already.
TEST (MidiDragFileFolder, FolderIsMadePrivateAndAnOpenOneOfOursIsClosed)
{
    const auto root = freshRoot ("private");
    const auto folder = MidiDragFileFolder::prepare (root);

    ASSERT_EQ (folder, root.getChildFile (MidiDragFileFolder::folderName()));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (modeOf (folder), 0700u);

    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    EXPECT_EQ (MidiDragFileFolder::prepare (root), folder);
    EXPECT_EQ (modeOf (folder), 0700u);
}

// A link at the folder's name, or a folder of another user, is refused: nothing is written
// through it.
TEST (MidiDragFileFolder, LinkOrForeignFolderIsRefused)
{
    const auto root = freshRoot ("refused");
    const auto elsewhere = root.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    const auto name = root.getChildFile (MidiDragFileFolder::folderName());
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (MidiDragFileFolder::prepare (root), juce::File());
    EXPECT_EQ (MidiDragFileFolder::writeNewFile (MidiDragFileFolder::prepare (root), bytesOf ("x"), numbers ({ 1 })), juce::File());
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Another user's folder (only a privileged test run can make one).
    ::unlink (name.getFullPathName().toRawUTF8());
    ASSERT_TRUE (name.createDirectory().wasOk());
    if (::chown (name.getFullPathName().toRawUTF8(), 65534, 65534) != 0)
        GTEST_SKIP() << "cannot give a folder to another user here";

    EXPECT_EQ (MidiDragFileFolder::prepare (root), juce::File());
}

// A taken name is left alone and another drawn; the file holds exactly the bytes and is
// the user's only.
TEST (MidiDragFileFolder, TakenNamesAreSkippedAndTheirFilesKept)
{
    const auto folder = MidiDragFileFolder::prepare (freshRoot ("taken"));
    const auto taken = folder.getChildFile ("midi-ab12.mid");
    ASSERT_TRUE (taken.replaceWithText ("someone else's"));

    // A link at a drawn name is not followed either.
    const auto target = folder.getSiblingFile ("target");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), folder.getChildFile ("midi-1.mid").getFullPathName().toRawUTF8()), 0);

    const auto file = MidiDragFileFolder::writeNewFile (folder, bytesOf ("MThd"), numbers ({ 0xab12, 1, 0x5 }));

    EXPECT_EQ (file, folder.getChildFile ("midi-5.mid"));
    EXPECT_EQ (file.loadFileAsString(), "MThd");
    EXPECT_EQ (modeOf (file), 0600u);
    EXPECT_EQ (taken.loadFileAsString(), "someone else's");
    EXPECT_FALSE (target.exists());

    // With every name taken nothing is written.
    EXPECT_EQ (MidiDragFileFolder::writeNewFile (folder, bytesOf ("x"), numbers ({ 0xab12 })), juce::File());
}

// The first use in a process removes drag files older than a day and keeps younger ones
// (another running instance may be dragging them) and anything else.
TEST (MidiDragFileFolder, FirstUseClearsOnlyStaleDragFiles)
{
    const auto root = freshRoot ("stale");
    const auto folder = root.getChildFile (MidiDragFileFolder::folderName());
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    const auto old = folder.getChildFile ("midi-1.mid");
    const auto young = folder.getChildFile ("midi-2.mid");
    const auto other = folder.getChildFile ("notes.txt");
    for (const auto& f : { old, young, other })
        ASSERT_TRUE (f.replaceWithText ("x"));

    const auto twoDaysAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (2);
    ASSERT_TRUE (old.setLastModificationTime (twoDaysAgo));
    ASSERT_TRUE (other.setLastModificationTime (twoDaysAgo));

    EXPECT_EQ (MidiDragFileFolder::prepare (root), folder);
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (young.exists());
    EXPECT_TRUE (other.exists());

    // Later uses of the same folder leave it alone.
    ASSERT_TRUE (old.replaceWithText ("x"));
    ASSERT_TRUE (old.setLastModificationTime (twoDaysAgo));
    EXPECT_EQ (MidiDragFileFolder::prepare (root), folder);
    EXPECT_TRUE (old.exists());
}
