/*
 * Tests FileBytes, which reads a whole file under a byte cap or just its first bytes, and refuses
 * anything that is not a regular file; whyNotRead gives the reason as text. The cases cover the
 * edges of the cap, an empty file, a FIFO, devices, a folder, missing paths and a symbolic link.
 * TextInput::readFile is checked to refuse the same places. Each test works inside a TempFolder,
 * which deletes the folder and its contents when it goes out of scope.
 */
#include "tools/FileBytes.h"
#include "tools/TextInput.h"

#include "support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
struct TempFolder
{
    // createTempFile supplies an unused name, which the constructor then creates as a directory.
    juce::File folder = juce::File::createTempFile ("filebytes");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};
}

TEST (FileBytesTest, ReadsRegularFilesUpToTheCap)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("a.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    struct Case { juce::int64 cap; bool read; const char* why; };
    // The file holds ten bytes, so caps of 10 and 11 read it while caps of 9 and 0 refuse it: a
    // file exactly at the cap is allowed.
    const Case cases[] = { { 10, true, "" }, { 11, true, "" }, { 9, false, "it is larger than 9 bytes" },
                           { 0, false, "it is larger than 0 bytes" } };

    for (const auto& c : cases)
    {
        // bytes starts out as "old", so each failed read is seen to leave it empty rather than
        // keep the earlier contents.
        juce::MemoryBlock bytes ("old", 3);
        EXPECT_EQ (FileBytes::read (file, bytes, c.cap), c.read) << c.cap;
        EXPECT_EQ (bytes.toString(), c.read ? "0123456789" : "") << c.cap;

        if (! c.read)
            EXPECT_EQ (FileBytes::whyNotRead (file, c.cap), c.why) << c.cap;
    }

    juce::MemoryBlock start;
    // readStart takes at most the given count: 4 yields "0123", and 100, past the end, yields all
    // ten bytes and still succeeds.
    EXPECT_TRUE (FileBytes::readStart (file, start, 4));
    EXPECT_EQ (start.toString(), "0123");
    EXPECT_TRUE (FileBytes::readStart (file, start, 100));
    EXPECT_EQ (start.toString(), "0123456789");
}

TEST (FileBytesTest, AnEmptyFileReadsAsNoBytes)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("empty");
    ASSERT_TRUE (file.create().wasOk());
    juce::MemoryBlock bytes;
    EXPECT_TRUE (FileBytes::read (file, bytes));
    EXPECT_EQ (bytes.getSize(), 0u);
}

// A FIFO with no writer blocks a plain open for ever and a device never ends: neither
// is a file, and both are refused at once.
TEST (FileBytesTest, RefusesEverythingButRegularFilesWithoutWaiting)
{
    TempFolder temp;
    const auto fifo = temp.folder.getChildFile ("theme.xml");
    // A named pipe with no writer; a plain open for reading would block on it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const std::pair<juce::File, const char*> places[] = {
        { fifo, "it is not a regular file" },
        { juce::File ("/dev/zero"), "it is not a regular file" },
        { juce::File ("/dev/null"), "it is not a regular file" },
        { temp.folder, "it is a folder" },
        { temp.folder.getChildFile ("missing"), "no such file" },
        { juce::File(), "no such file" },
    };

    // Guards the loop below against any call that blocks, naming this case if one does.
    testenv::HangWatchdog watchdog ("reading a FIFO or a device");

    for (const auto& [place, why] : places)
    {
        EXPECT_EQ (FileBytes::whyNotRead (place), why) << place.getFullPathName();

        juce::MemoryBlock bytes;
        EXPECT_FALSE (FileBytes::isRegularFile (place)) << place.getFullPathName();
        EXPECT_FALSE (FileBytes::read (place, bytes)) << place.getFullPathName();
        EXPECT_FALSE (FileBytes::readStart (place, bytes, 16)) << place.getFullPathName();

        juce::String text;
        EXPECT_FALSE (TextInput::readFile (place, text)) << place.getFullPathName();
    }
}

TEST (FileBytesTest, FollowsALinkToARegularFile)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("real");
    ASSERT_TRUE (file.replaceWithText ("abc"));
    const auto link = temp.folder.getChildFile ("link");
    ASSERT_TRUE (file.createSymbolicLink (link, true));

    juce::MemoryBlock bytes;
    // Reading through the link yields the target's bytes.
    EXPECT_TRUE (FileBytes::read (link, bytes));
    EXPECT_EQ (bytes.toString(), "abc");
}
