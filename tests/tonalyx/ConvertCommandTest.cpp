#include <gtest/gtest.h>

#include "converter/MidiFileBuilder.h"
#include "support/HostRunner.h"

namespace
{
// One bar at 96 ticks per quarter: four notes, the second and the last softer.
juce::File fourNotes()
{
    testmidi::Track track;
    track.note (60, 127, 0, 48).note (64, 100, 96, 120).note (67, 127, 192, 288).note (72, 64, 288, 300);
    return testmidi::write (hosttest::workFolder().getChildFile ("four notes.mid"), { track });
}

// One bar: C4, E4 and G4 in the first beats, C5 on the third; E4 and G4 softer.
juce::File fourShortNotes()
{
    testmidi::Track track;
    track.note (60, 127, 0, 24).note (64, 64, 48, 96).note (67, 100, 96, 120).note (72, 127, 192, 240);
    return testmidi::write (hosttest::workFolder().getChildFile ("four.mid"), { track });
}

// The printed lines; what the tool says of them on stderr ("tonalyx convert: ...") goes to said.
juce::StringArray convert (const juce::StringArray& args, int& exitCode, juce::String& output, juce::StringArray* said = nullptr)
{
    auto run = hosttest::runTool (args, 60);
    exitCode = run.exitCode;
    output = run.output;
    const auto all = juce::StringArray::fromLines (run.output.trimEnd());

    if (said == nullptr)
        return all;

    juce::StringArray printed;

    for (const auto& line : all)
    {
        if (line.startsWith ("tonalyx convert: "))
            said->add (line.fromFirstOccurrenceOf (": ", false, false));
        else
            printed.add (line);
    }

    return printed;
}

// What `tonalyx convert` prints for a file with some options: the window and the pattern
// (not compared when null), and what it says of them on stderr, one line each.
struct Case
{
    juce::StringArray options;
    const char* window;
    const char* pattern;
    juce::StringArray said = {};
};

template <size_t n>
void expectConversions (const juce::String& file, const Case (&cases)[n])
{
    for (const auto& c : cases)
    {
        juce::StringArray args { "convert", file };
        args.addArray (c.options);
        int exitCode = -1;
        juce::String output;
        juce::StringArray said;
        const auto lines = convert (args, exitCode, output, &said);

        ASSERT_EQ (exitCode, 0) << output;
        ASSERT_EQ (lines.size(), 2) << output;
        EXPECT_EQ (lines[0], c.window) << c.options.joinIntoString (" ");

        if (c.pattern != nullptr)
            EXPECT_EQ (lines[1], c.pattern) << c.options.joinIntoString (" ");

        EXPECT_EQ (said.joinIntoString ("\n"), c.said.joinIntoString ("\n")) << c.options.joinIntoString (" ");
    }
}
}

TEST (ConvertCommand, PrintsTheWindowAndTheStringOfGroupZero)
{
    const auto file = fourNotes().getFullPathName();

    // Worked out by hand: velocity 100 is V(78), 64 is V(50); triggers are note - 60.
    const Case cases[] = {
        { { "--group-all", "--triggers-from-notes" }, "start 0 end 384 ticksPerStep 24",
          "0|-|#|-|4V(78)|#|-|-|7|-|-|-|12V(50)|#|-|-" },
        { {}, "start 0 end 384 ticksPerStep 24", "#|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-",
          { "no note of four notes.mid is in group 0, so the pattern plays none; --group-all puts every note into it" } },
        { { "--group-all" }, "start 0 end 384 ticksPerStep 24", "0|-|#|-|0V(78)|#|-|-|0|-|-|-|0V(50)|#|-|-" },
        // Eighth steps from step 2 to 6; the first note starts before the window.
        { { "--ticks-per-step", "48", "--start", "100", "--end", "250", "--group-all", "--triggers-from-notes" },
          "start 96 end 336 ticksPerStep 48", "4V(78)|#|7|-|12V(50)" },
        // Half-note steps: the window needs four of them, two more than the material has,
        // and a start of 300 cannot keep four steps before the end.
        { { "--ticks-per-step", "192", "--start", "300", "--group-all", "--triggers-from-notes" },
          "start 0 end 768 ticksPerStep 192", "4V(78)|12V(50)|#",
          { "--start 300 is taken as 0: the window starts at least 4 steps before its end (768)" } },
    };

    expectConversions (file, cases);
}

// A stop that falls past the material's two half-note steps, inside the four-step window,
// stays on its step.
TEST (ConvertCommand, AStopPastTheMaterialStaysOnItsStep)
{
    const auto file = fourShortNotes().getFullPathName();

    // Worked out by hand: velocity 64 is V(50), 100 is V(78).
    const Case cases[] = {
        { { "--group-all", "--triggers-from-notes" }, "start 0 end 384 ticksPerStep 24",
          "0|#|4V(50)|-|7V(78)|#|-|-|12|-|#|-|-|-|-|-" },
        { { "--group-all", "--triggers-from-notes", "--ticks-per-step", "192" }, "start 0 end 768 ticksPerStep 192",
          "7V(78)|12|#" },
    };

    expectConversions (file, cases);
}

// A window holds 4 to 512 steps within the material: what it cannot take of --start,
// --end or the material is said, and a start that the first end held back follows the
// end given (or the end of the material).
TEST (ConvertCommand, WhatTheWindowCannotTakeIsSaid)
{
    // 40 bars of 4/4, a quarter note on every beat: 15360 ticks.
    testmidi::Track track;

    for (int beat = 0; beat < 160; ++beat)
        track.note (36, 100, beat * 96, beat * 96 + 48);

    const auto file = testmidi::write (hosttest::workFolder().getChildFile ("forty bars.mid"), { track }).getFullPathName();
    const juce::String longest = "a window holds at most 512 steps (12288 ticks at 24 ticks per step)";

    const Case cases[] = {
        { { "--group-all" }, "start 0 end 12288 ticksPerStep 24", nullptr,
          { "the window ends at 12288, before the material does at 15360: " + longest + "; --start moves it" } },
        { { "--group-all", "--end", "15360" }, "start 0 end 12288 ticksPerStep 24", nullptr,
          { "--end 15360 is taken as 12288: " + longest } },
        { { "--group-all", "--end", "20000", "--start", "3072" }, "start 3072 end 15360 ticksPerStep 24", nullptr,
          { "--end 20000 is taken as 15360: the material ends there" } },
        { { "--group-all", "--start", "3072", "--end", "15360" }, "start 3072 end 15360 ticksPerStep 24", nullptr },
        { { "--group-all", "--start", "13000" }, "start 13008 end 15360 ticksPerStep 24", nullptr },
        { { "--group-all", "--start", "13000", "--end", "14000" }, "start 13008 end 14040 ticksPerStep 24", nullptr },
        { { "--group-all", "--start", "20000" }, "start 15264 end 15360 ticksPerStep 24", nullptr,
          { "--start 20000 is taken as 15264: the window starts at least 4 steps before its end (15360)" } },
        { { "--group-all", "--start", "96", "--end", "100" }, "start 96 end 192 ticksPerStep 24", nullptr,
          { "--end 100 is taken as 192: a window holds at least 4 steps" } },
        { { "--group-all", "--start", "-50" }, "start 0 end 12288 ticksPerStep 24", nullptr,
          { "--start -50 is taken as 0: the window starts at 0 at the earliest",
            "the window ends at 12288, before the material does at 15360: " + longest + "; --start moves it" } },
        { { "--group-all", "--ticks-per-step", "48" }, "start 0 end 15360 ticksPerStep 48", nullptr },
        { { "--group-all", "--ticks-per-step", "12", "--start", "96" }, "start 96 end 6240 ticksPerStep 12", nullptr,
          { "the window ends at 6240, before the material does at 15360: "
            "a window holds at most 512 steps (6144 ticks at 12 ticks per step); --start moves it" } },
    };

    expectConversions (file, cases);
}

// A drum file of 130 bars of 4/4 after a pickup bar of 1/8 (1041 bars of the first
// signature) converts as the same file without the pickup does from its first beat.
TEST (ConvertCommand, APickupBarBeforeALongFileDoesNotMakeItTooLong)
{
    // A hit in the pickup, then a kick on every beat.
    const auto work = hosttest::workFolder();
    const auto drums = [&work] (const char* name, int pickup)
    {
        testmidi::Track track;

        if (pickup > 0)
            track.timeSignature (1, 8, 0).note (42, 127, 0, 24);

        track.timeSignature (4, 4, pickup);

        for (int beat = 0; beat < 130 * 4; ++beat)
            track.note (36, 127, pickup + beat * 96, pickup + beat * 96 + 24);

        return testmidi::write (work.getChildFile (name), { track }).getFullPathName();
    };
    const auto pickupFile = drums ("pickup.mid", 48);

    // The longest pattern from the start: 512 sixteenths, the pickup's hit first; the rest
    // of the file is said to be cut.
    int exitCode = -1;
    juce::String output;
    juce::StringArray said;
    const auto whole = convert ({ "convert", pickupFile, "--group-all" }, exitCode, output, &said);
    ASSERT_EQ (exitCode, 0) << output;
    ASSERT_EQ (whole.size(), 2) << output;
    EXPECT_EQ (whole[0], "start 0 end 12288 ticksPerStep 24");
    EXPECT_TRUE (whole[1].startsWith ("0|#|0|#|-|-|0|#|-|-|0|#|-|-|0|#|")) << whole[1];
    EXPECT_EQ (said.joinIntoString ("\n"), "the window ends at 12288, before the material does at 49920: a window holds at most"
                                            " 512 steps (12288 ticks at 24 ticks per step); --start moves it");

    // From the first beat, the same as the file without the pickup.
    said.clear();
    const auto withPickup = convert ({ "convert", pickupFile, "--group-all", "--start", "48", "--end", "12288" }, exitCode, output, &said);
    ASSERT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (said.isEmpty()) << output;
    juce::StringArray plainSaid;
    const auto without = convert ({ "convert", drums ("plain.mid", 0), "--group-all" }, exitCode, output, &plainSaid);
    ASSERT_EQ (exitCode, 0) << output;

    ASSERT_EQ (withPickup.size(), 2) << output;
    ASSERT_EQ (without.size(), 2) << output;
    EXPECT_EQ (withPickup[0], "start 48 end 12336 ticksPerStep 24");
    EXPECT_EQ (without[0], "start 0 end 12288 ticksPerStep 24");
    EXPECT_EQ (withPickup[1], without[1]);
}

TEST (ConvertCommand, AFileThatCannotBeLoadedPrintsTheReasonAndFails)
{
    const auto missing = hosttest::workFolder().getChildFile ("missing.mid");
    const auto text = testmidi::write (hosttest::workFolder().getChildFile ("text.mid"), juce::MemoryBlock ("hello", 5));

    struct Case
    {
        juce::File file;
        juce::String reason;
    };

    // A pickup bar of 1/8, then notes up to a tick past 1000 bars of 4/4.
    testmidi::Track longTrack;
    longTrack.timeSignature (1, 8, 0).timeSignature (4, 4, 48).note (36, 100, 0, 24).note (36, 100, 48, 384001);
    const auto tooLong = testmidi::write (text.getSiblingFile ("long.mid"), { longTrack });
    const auto zeroDivision = testmidi::write (text.getSiblingFile ("zero.mid"), { testmidi::Track().note (60, 100, 0, 96) }, 0);

    const auto folder = text.getSiblingFile ("folder.mid");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (const auto& c : { Case { missing, "no such file" },
                           Case { folder, "it is a folder" },
                           Case { text, "it is not a standard MIDI file" },
                           Case { zeroDivision, "The MIDI file's division is 0 ticks per quarter note." },
                           Case { tooLong, "The MIDI file is too long: longer than 1000 bars of 4/4." } })
    {
        int exitCode = -1;
        juce::String output;
        convert ({ "convert", c.file.getFullPathName() }, exitCode, output);

        EXPECT_EQ (exitCode, 1) << output;
        EXPECT_EQ (output.trim(), "tonalyx convert: cannot read " + c.file.getFullPathName() + ": " + c.reason);
    }
}

TEST (ConvertCommand, RefusesBadArguments)
{
    const auto file = fourNotes().getFullPathName();

    for (const auto& args : { juce::StringArray { "convert" }, juce::StringArray { "convert", file, file },
                              juce::StringArray { "convert", file, "--ticks-per-step", "0" },
                              juce::StringArray { "convert", file, "--ticks-per-step", "x" },
                              juce::StringArray { "convert", file, "--ticks-per-step", "10000" },
                              juce::StringArray { "convert", file, "--start" },
                              juce::StringArray { "convert", file, "--end", "99999999999" },
                              juce::StringArray { "convert", file, "--loud" } })
    {
        int exitCode = -1;
        juce::String output;
        convert (args, exitCode, output);

        EXPECT_EQ (exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (output.contains ("usage: tonalyx convert")) << output;
    }
}
