/*
 * Exercises `tonalyx chords load`, which reads a chord progression from a file and prints
 * "original:" and "transformed:" chord lines followed by a "data:" line. The text form is two data
 * strings joined by "^". LoadSaveDataStrings::convertStringToDatastring wraps that text in the
 * clipboard form, and the tool must read both forms alike. Each refusal exits 1 with a reason and
 * prints no "original:" heading, while a wrong argument count exits 2 with the usage line.
 */
#include <gtest/gtest.h>

#include "storage/LoadSaveDataStrings.h"
#include "support/HostRunner.h"

namespace
{
// Both parts use sRoot 9 and sScale 1 and one bar of 384 ticks (4 beats at tpq 96). The second
// part adds bass 45 under the first part's chord of 57, 60 and 64.
const char* const progression = "bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;data:N57,100:0|N60,100:0|N64,100:0|n57:384|n60:384|n64:384|;"
                                 "^bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;data:N45,100:0|N57,100:0|N60,100:0|N64,100:0|"
                                 "n45:384|n57:384|n60:384|n64:384|;";
}

TEST (ChordsLoadCommand, AClipboardDataStringAndTheBareTextLoadAlike)
{
    const auto work = hosttest::workFolder();
    const auto bare = work.getChildFile ("bare.txt");
    ASSERT_TRUE (bare.replaceWithText (progression));
    const auto copied = work.getChildFile ("copied.txt");
    // The blank lines around the clipboard form must be skipped.
    ASSERT_TRUE (copied.replaceWithText ("\n" + LoadSaveDataStrings::convertStringToDatastring (progression, "cps1") + "\n"));

    const auto fromText = hosttest::runTool ({ "chords", "load", bare.getFullPathName() }, 120);
    const auto fromData = hosttest::runTool ({ "chords", "load", copied.getFullPathName() }, 120);

    ASSERT_EQ (fromText.exitCode, 0) << fromText.output;
    ASSERT_EQ (fromData.exitCode, 0) << fromData.output;
    const juce::StringArray expected { "original:", "0-384 [57 60 64]", "transformed:", "0-384 [45 57 60 64]",
                                       "data: " + juce::String (progression) };
    auto lines = fromText.lines();
    lines.removeEmptyStrings();
    EXPECT_EQ (lines, expected) << fromText.output;
    // The whole outputs must be identical, and this includes the data line, which prints the bare
    // text either way.
    EXPECT_EQ (fromData.output, fromText.output);
}

TEST (ChordsLoadCommand, ATextWithoutAProgressionSaysWhy)
{
    const auto work = hosttest::workFolder();
    auto write = [&] (const char* name, const juce::String& text)
    {
        const auto file = work.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };

    auto damaged = LoadSaveDataStrings::convertStringToDatastring (progression, "cps1");
    // The character a fixed distance after the first "_" becomes "A", or "B" when it already is
    // "A", so the change always alters the text and the tool must call it damaged.
    damaged = damaged.replaceSection (damaged.indexOf ("_") + 4, 1, damaged[damaged.indexOf ("_") + 4] == 'A' ? "B" : "A");

    struct Case { juce::File file; const char* says; };
    const Case cases[] = {
        { write ("page.txt", LoadSaveDataStrings::convertStringToDatastring ("<page/>", "txp1")), "\"txp1\"" },
        { write ("damaged.txt", damaged), "damaged" },
        { write ("silent.txt", juce::String (progression).upToFirstOccurrenceOf ("^", true, false) + "bpm:100;data:;"),
          "no chord progression with notes" },
        { write ("empty.txt", ""), "no chord progression in" },
        { write ("words.txt", "C Am F G"), "expected the text that `tonalyx chords generate` prints or a .cps file holds" },
        { work.getChildFile ("missing.txt"), "no such file" },
    };

    for (const auto& c : cases)
    {
        const auto run = hosttest::runTool ({ "chords", "load", c.file.getFullPathName() }, 120);
        EXPECT_EQ (run.exitCode, 1) << c.file.getFileName() << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << c.file.getFileName() << ": " << run.output;
        EXPECT_FALSE (run.output.contains ("original:")) << run.output;
    }

    const auto run = hosttest::runTool ({ "chords", "load" }, 60);
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("usage: tonalyx chords load")) << run.output;
}

// A text over one of the limits of the longest progression is refused by both commands
// with the limit's reason, as the window's box gives it, and a failing exit.
TEST (ChordsLoadCommand, AProgressionBeyondALimitIsRefusedWithTheLimitsReason)
{
    const auto work = hosttest::workFolder();

    // Both parts of the text form hold these events.
    auto write = [&] (const char* name, const juce::String& tokens)
    {
        const auto part = "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:" + tokens + ";";
        const auto file = work.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (part + "^" + part));
        return file;
    };

    // count chords of three notes, one every step ticks from the start.
    auto chords = [] (int count, int step)
    {
        juce::MemoryOutputStream text;

        for (int i = 0; i < count; ++i)
            for (int note : { 48 + i % 5, 52 + i % 3, 55 + i % 4 })
                text << "N" << note << ",100:" << i * step << "|n" << note << ":" << (i + 1) * step << "|";

        return text.toString();
    };

    struct Case { juce::File file; const char* says; };
    const Case cases[] = {
        { write ("bar1025.cps", chords (1, 384) + "N60,100:393216|n60:393600|"),
          "The chord progression is longer than 1024 bars of 4/4." },
        { write ("chords8193.cps", chords (8193, 24)), "The chord progression has more than 8192 chords." },
        { write ("notes257.cps", juce::String::repeatedString ("N60,100:0|", 257) + "n60:384|"),
          "The chord progression has more than 256 notes starting at one time." },
        { write ("early.cps", "N60,100:-1|n60:384|" + chords (1, 384)), "The chord progression has notes before its first bar." },
    };

    // tidy gets the same files and must refuse them with the same reasons under its own command
    // name, never the generic "no chord progression" one.
    for (const char* command : { "load", "tidy" })
        for (const auto& c : cases)
        {
            const auto label = juce::String (command) + " " + c.file.getFileName();
            const auto run = hosttest::runTool ({ "chords", command, c.file.getFullPathName() }, 120);
            EXPECT_EQ (run.exitCode, 1) << label << ": " << run.output;
            EXPECT_TRUE (run.output.contains ("tonalyx chords " + juce::String (command) + ": " + c.says)) << label << ": " << run.output;
            EXPECT_FALSE (run.output.contains ("no chord progression")) << label << ": " << run.output;
            EXPECT_FALSE (run.output.contains ("original:")) << label << ": " << run.output;
        }
}
