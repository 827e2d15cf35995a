/*
 * Tests the tool's "script" command end to end. The fixture writes the page XML and a script into
 * its work folder, runs the tool with "script", any extra options, then --page and --script
 * pointing at those files, and returns the run's output and exit code. The tests then compare the
 * printed lines: each pattern and its settings, the page's settings, and one "record:" line with
 * the script's result. The last test builds its command lines itself, so that files or options can
 * be missing or wrong.
 */
#include <gtest/gtest.h>

#include "support/HostRunner.h"

namespace
{
// Two active patterns: slot 0 "0|-|1|-" in sixteenths, slot 3 "2|#|-" in thirty-seconds one
// octave up; the page is one octave down.
const char* const pageFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<page versionCode="3.0" index="0" patternTriggerType="1" arpType="0" swing="0.5" speedModificator="1.0"
      swingType="16" inputTransform="" presetName="" tags="" octaveShift="-1" deterministicFactor="-1">
  <pattern versionCode="1.0" index="0" version="1.0" active="1" hasBeenTouched="1" length="4" weight="10"
           startHere="0" inputSource="0" repeat="0" inputTransform="" octShift="0" gate="1.0" mode="1"
           noteLength="24" channel="1">
    <patternsteps length="4" version="1.0">
      <step index="0" stepType="2" noteValue="0" octaveShift="0" strum="0" velocity="1.0"/>
      <step index="1" stepType="0"/>
      <step index="2" stepType="2" noteValue="1" octaveShift="0" strum="0" velocity="1.0"/>
      <step index="3" stepType="0"/>
    </patternsteps>
  </pattern>
  <pattern versionCode="1.0" index="3" version="1.0" active="1" hasBeenTouched="1" length="3" weight="10"
           startHere="0" inputSource="0" repeat="0" inputTransform="" octShift="1" gate="1.0" mode="1"
           noteLength="12" channel="1">
    <patternsteps length="3" version="1.0">
      <step index="0" stepType="2" noteValue="2" octaveShift="0" strum="0" velocity="1.0"/>
      <step index="1" stepType="1"/>
      <step index="2" stepType="0"/>
    </patternsteps>
  </pattern>
</page>
)";

// Chords at 0 and 384 of two 4/4 bars.
const char* const progression = "bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;data:N57,100:0|N60,100:0|N64,100:0|n57:384|n60:384|"
                                "n64:384|N55,100:384|N59,100:384|N62,100:384|n55:768|n59:768|n62:768|;"
                                "^bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;data:N45,100:0|N57,100:0|N60,100:0|N64,100:0|"
                                "n45:384|n57:384|n60:384|n64:384|N43,100:384|N55,100:384|N59,100:384|N62,100:384|n43:768|"
                                "n55:768|n59:768|n62:768|;";

// Fixture shared by the tests that go through run(); each TEST_F gets its own instance and so its
// own work member.
class ScriptCommand : public ::testing::Test
{
protected:
    // Uses EXPECT_TRUE, not ASSERT_TRUE, because gtest's ASSERT macros return void and cannot be
    // used in a function that returns a value. A second call with the same name replaces the file.
    juce::String write (const char* name, const juce::String& text)
    {
        const auto file = work.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file.getFullPathName();
    }

    hosttest::HostRun run (const juce::String& script, juce::StringArray options = {})
    {
        // The command name must come first. The caller's options follow it, and --page and
        // --script are appended after them.
        options.insert (0, "script");
        // The page file is rewritten from pageFile on every run, so each run starts from the same
        // page.
        options.addArray ({ "--page", write ("page.pge", pageFile), "--script", write ("script.txt", script) });
        return hosttest::runTool (options, 120);
    }

    // The record's line of a run.
    static juce::String record (const hosttest::HostRun& run)
    {
        // Joined with newlines; a run that printed no record gives an empty string.
        return run.linesStartingWith ("record:").joinIntoString ("\n");
    }

    juce::File work { hosttest::workFolder() };
};
}

TEST_F (ScriptCommand, PrintsThePatternsThePageAndTheRecord)
{
    // Three script lines; THEN chains a second action onto the first on the same line, so
    // setArpType and Action target run alongside Velocity and Input.
    const auto result = run ("Pitch: 2\nVelocity: fixed 70 THEN setArpType: ARP_OCTAVE_CYCLE\nInput: bass THEN Action target: 2\n");

    // Stops this test on a failing run and prints the tool's whole output.
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Steps print by type, traced from pageFile: stepType 2 prints its noteValue, 0 prints "-", 1
    // prints "#". So pattern 3's steps (2, type 1, type 0) print "2|#|-". The page's arpType reads
    // 1 here, not the file's 0, after setArpType.
    const juce::StringArray expected {
        "pattern 0: 0|-|1|-",
        "  noteLength 24 octShift 0 mode 1 weight 10 repeat 0 inputSource 0 inputTransform \"\"",
        "pattern 3: 2|#|-",
        "  noteLength 12 octShift 1 mode 1 weight 10 repeat 0 inputSource 0 inputTransform \"\"",
        "page: triggerType 1 arpType 1 swing 0.5 swingType 16 speed 1 octaveShift -1 inputTransform \"\"",
        "record: fixed true pitch 2 velocity \"fixed 70\" input \"bass\" gain 1.45",
    };
    auto lines = result.lines();
    // Blank lines are dropped so that only the printed content and its order are compared.
    lines.removeEmptyStrings();
    EXPECT_EQ (lines, expected) << result.output;
}

// The preset's name and the page index seed the page: "Keys0" picks the first of three
// lines, "Keys2" the third and "Pads0" the second (see the page-script tests).
TEST_F (ScriptCommand, NameAndIndexSeedThePage)
{
    const juce::String block ("SelectJustOne\nPitch: 1\nPitch: 2\nPitch: 3\nEndOfSelectJustOne\n");

    struct Case { const char* name; const char* index; int pitch; };
    // The fourth case repeats the first, so the same name and index must pick the same line again
    // on a separate run.
    for (const auto& c : { Case { "Keys", "0", 1 }, Case { "Keys", "2", 3 }, Case { "Pads", "0", 2 }, Case { "Keys", "0", 1 } })
    {
        const auto result = run (block, { "--name", c.name, "--index", c.index });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The space after the number keeps pitch 1 from also matching a record such as "pitch 12".
        EXPECT_TRUE (record (result).startsWith ("record: fixed true pitch " + juce::String (c.pitch) + " "))
            << c.name << c.index << ": " << result.output;
    }
}

// The chord changes come from the progression; the render is its two bars unless a
// length is given, and a length past 1.0 of it makes the end an event.
TEST_F (ScriptCommand, ChordChangesLengthAndHash)
{
    // With tpq 96 and 4/4, a bar is 4 × 96 = 384 ticks. The chords change at 0 and 384, and the
    // two bars end at 768.
    const auto chords = write ("chords.cps", progression);
    // The script stores the event's position and range start in TmpVarA and picks the Input line
    // by that pair. With the progression's own two bars that gives "two bars"; with --length 1536
    // it gives "four bars".
    const juce::String script ("IfEventChordChange_(0, 1.1, 0): setTmpVarA: tmpVarA eventPosition/eventPositionRangeStart\n"
                               "IfTmpVarAEquals_384/0 768/384: Input: two bars\n"
                               "IfTmpVarAEquals_384/0 1536/384: Input: four bars\n"
                               "IfHashCodeForChordsAndScaleIsSet: Pitch: 5\n");

    struct Case { juce::StringArray options; const char* record; };
    const Case cases[] = {
        { { "--chords", chords }, "record: fixed false pitch 0 velocity \"fixed 100\" input \"two bars\" gain 1" },
        { { "--chords", chords, "--length", "1536" }, "record: fixed false pitch 0 velocity \"fixed 100\" input \"four bars\" gain 1" },
        { { "--hash", "-12" }, "record: fixed false pitch 5 velocity \"fixed 100\" input \"chords\" gain 1" },
    };

    for (const auto& c : cases)
    {
        const auto result = run (script, c.options);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_EQ (record (result), c.record) << result.output;
    }
}

// Calls runTool directly instead of run(), so --page or --script can be absent or point at bad
// files. Exit code 1 marks an input that failed to load or run; 2 marks a bad or missing option.
TEST_F (ScriptCommand, FailuresSayWhy)
{
    // Written once and shared by every case that needs a good page or script.
    const auto page = write ("page.pge", pageFile);
    const auto script = write ("script.txt", "Pitch: 1");

    struct Case { juce::StringArray args; int exitCode; const char* says; };
    const Case cases[] = {
        { { "--page", work.getChildFile ("none.pge").getFullPathName(), "--script", script }, 1, "no such page file" },
        { { "--page", write ("text.pge", "not xml"), "--script", script }, 1, "not an XML document" },
        { { "--page", write ("note.pge", "<note/>"), "--script", script }, 1, "the page file was refused" },
        { { "--page", page, "--script", work.getChildFile ("none.txt").getFullPathName() }, 1, "no such script file" },
        { { "--page", page, "--script", script, "--chords", write ("empty.cps", "nothing") }, 1,
          "no chord progression with notes" },
        { { "--page", page, "--script", script, "--chords", work.getChildFile ("none.cps").getFullPathName() }, 1,
          "no such chord-progression file" },
        { { "--page", page, "--script",
            write ("doubling.txt", "setTmpVarA: 12345678\n" + juce::String::repeatedString ("setTmpVarA: tmpVarAtmpVarA\n", 20)) },
          1, "the script stopped at line 15: TmpVarA would be longer than 65536 characters" },
        { { "--page", page, "--script", script, "--index", "-1" }, 2, "bad value for --index" },
        { { "--page", page, "--script", script, "--length", "many" }, 2, "bad value for --length" },
        { { "--page", page, "--script", script, "--hash", "0x10" }, 2, "bad value for --hash" },
        { { "--page", page }, 2, "--page and --script are required" },
    };

    for (const auto& c : cases)
    {
        // A copy, because the case is const and the command name has to go in front.
        auto args = c.args;
        args.insert (0, "script");
        const auto result = hosttest::runTool (args, 120);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.says << ": " << result.output;
        EXPECT_TRUE (result.output.contains (c.says)) << result.output;
        // A failing run never prints a record, whatever the cause.
        EXPECT_FALSE (result.output.contains ("record:")) << result.output;
    }
}
