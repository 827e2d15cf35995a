/*
 * Tests TextInput: isValidUtf8 judges a byte range, fromUtf8 turns it into text, and readFile
 * reads a whole file under a size cap. The table shows that each byte of an invalid or cut-short
 * sequence, and each zero byte, becomes one fffd character while valid bytes are kept. Byte order
 * marks are dropped, and files marked as UTF-16 in either byte order are converted.
 */
#include <gtest/gtest.h>

#include "tools/TextInput.h"

#include <string>
#include <vector>

namespace
{
// Inputs may hold zero bytes, so those cases build the string with an explicit length.
struct Case
{
    std::string bytes;
    bool valid;
    std::string repaired; // what fromUtf8 turns the bytes into
};

const std::string fffd = "\xef\xbf\xbd";

const std::vector<Case> cases = {
    { "plain", true, "plain" },
    { "", true, "" },
    { "\xc3\xa9t\xc3\xa9", true, "\xc3\xa9t\xc3\xa9" },                   // two-byte
    { "\xe2\x82\xac", true, "\xe2\x82\xac" },                             // three-byte
    { "\xf0\x9f\x8e\xb9", true, "\xf0\x9f\x8e\xb9" },                     // four-byte
    { "ab\xc3", false, "ab" + fffd },                                     // truncated at the end
    { "\xe2\x82", false, fffd + fffd },
    { "\xf0\x9f\x8e", false, fffd + fffd + fffd },
    { "\x80x", false, fffd + "x" },                                       // lone continuation
    { "\xc0\xaf", false, fffd + fffd },                                   // overlong "/"
    { "\xe0\x80\xaf", false, fffd + fffd + fffd },                        // overlong, three bytes
    { "\xed\xa0\x80", false, fffd + fffd + fffd },                        // surrogate
    { "\xf4\x90\x80\x80", false, fffd + fffd + fffd + fffd },             // above U+10FFFF
    { "\xff\xfe", false, fffd + fffd },
    { std::string ("a\0b", 3), false, "a" + fffd + "b" },                 // NUL
    { "\xe9t\xe9", false, fffd + "t" + fffd },                            // Latin-1
    { std::string ("\x00<a>\xf7", 5), false, fffd + "<a>" + fffd },               // the state block seen in the wild
};
}

TEST (TextInputTest, ValidatesAndRepairsUtf8)
{
    for (const auto& c : cases)
    {
        // A copy on the heap of exactly the input's size, so a read past it shows.
        std::vector<char> heap (c.bytes.begin(), c.bytes.end());
        // An empty input is passed as a null pointer with size 0, so both functions must take that
        // without reading.
        const void* data = heap.empty() ? nullptr : heap.data();

        // Failures show the input as hex, since its bytes may not print.
        EXPECT_EQ (TextInput::isValidUtf8 (data, heap.size()), c.valid) << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
        EXPECT_EQ (TextInput::fromUtf8 (data, heap.size()).toStdString(), c.repaired)
            << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size());
    }
}

TEST (TextInputTest, SkipsByteOrderMark)
{
    // The three leading bytes are the UTF-8 byte order mark; the text must come back without it.
    const std::string bytes = "\xef\xbb\xbf<page/>";
    EXPECT_EQ (TextInput::fromUtf8 (bytes.data(), bytes.size()), "<page/>");
}

TEST (TextInputTest, ReadsFilesUpToTheCap)
{
    // createTempFile only picks an unused name; it is made a folder here and removed with all its
    // files at the end.
    const auto folder = juce::File::createTempFile ("textinput");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("a.txt");

    // The last byte is not valid UTF-8, so it reads as fffd while readFile still returns true: the
    // text is repaired, not refused.
    const std::string bytes = "caf\xc3\xa9\xff";
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    juce::String text;
    EXPECT_TRUE (TextInput::readFile (file, text));
    EXPECT_EQ (text.toStdString(), "caf\xc3\xa9" + fffd);

    // A cap of 5 bytes refuses this 6-byte file and clears the text, so the earlier contents do
    // not remain; a missing file and a folder are refused too.
    EXPECT_FALSE (TextInput::readFile (file, text, 5));
    EXPECT_TRUE (text.isEmpty());
    EXPECT_FALSE (TextInput::readFile (folder.getChildFile ("missing.txt"), text));
    EXPECT_FALSE (TextInput::readFile (folder, text));

    // Text files saved as UTF-16 by other editors read as their text.
    const std::pair<std::string, std::string> marked[] = {
        { std::string ("\xff\xfe" "C\0m\0a\0j\0" "7\0", 12), "Cmaj7" },
        { std::string ("\xfe\xff" "\0\xe9\0b", 6), "\xc3\xa9" "b" },
        { "\xef\xbb\xbf" "Am", "Am" },
    };

    for (const auto& [stored, expected] : marked)
    {
        ASSERT_TRUE (file.replaceWithData (stored.data(), stored.size()));
        EXPECT_TRUE (TextInput::readFile (file, text));
        EXPECT_EQ (text.toStdString(), expected) << juce::String::toHexString (stored.data(), (int) stored.size());
    }

    folder.deleteRecursively();
}
