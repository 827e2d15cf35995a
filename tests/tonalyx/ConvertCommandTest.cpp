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

juce::StringArray convert (const juce::StringArray& args, int& exitCode, juce::String& output)
{
    auto run = hosttest::runTool (args, 60);
    exitCode = run.exitCode;
    output = run.output;
    return juce::StringArray::fromLines (run.output.trimEnd());
}

// What `tonalyx convert` prints for a file with some options: the window and the pattern.
struct Case
{
    juce::StringArray options;
    const char* window;
    const char* pattern;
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
        const auto lines = convert (args, exitCode, output);

        ASSERT_EQ (exitCode, 0) << output;
        ASSERT_EQ (lines.size(), 2) << output;
        EXPECT_EQ (lines[0], c.window) << c.options.joinIntoString (" ");
        EXPECT_EQ (lines[1], c.pattern) << c.options.joinIntoString (" ");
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
        { {}, "start 0 end 384 ticksPerStep 24", "#|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-" },
        { { "--group-all" }, "start 0 end 384 ticksPerStep 24", "0|-|#|-|0V(78)|#|-|-|0|-|-|-|0V(50)|#|-|-" },
        // Eighth steps from step 2 to 6; the first note starts before the window.
        { { "--ticks-per-step", "48", "--start", "100", "--end", "250", "--group-all", "--triggers-from-notes" },
          "start 96 end 336 ticksPerStep 48", "4V(78)|#|7|-|12V(50)" },
        // Half-note steps: the window needs four of them, two more than the material has,
        // and a start of 300 cannot keep four steps before the end.
        { { "--ticks-per-step", "192", "--start", "300", "--group-all", "--triggers-from-notes" },
          "start 0 end 768 ticksPerStep 192", "4V(78)|12V(50)|#" },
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

    // The longest pattern from the start: 512 sixteenths, the pickup's hit first.
    int exitCode = -1;
    juce::String output;
    const auto whole = convert ({ "convert", pickupFile, "--group-all" }, exitCode, output);
    ASSERT_EQ (exitCode, 0) << output;
    ASSERT_EQ (whole.size(), 2) << output;
    EXPECT_EQ (whole[0], "start 0 end 12288 ticksPerStep 24");
    EXPECT_TRUE (whole[1].startsWith ("0|#|0|#|-|-|0|#|-|-|0|#|-|-|0|#|")) << whole[1];

    // From the first beat, the same as the file without the pickup.
    const auto withPickup = convert ({ "convert", pickupFile, "--group-all", "--start", "48", "--end", "12288" }, exitCode, output);
    ASSERT_EQ (exitCode, 0) << output;
    const auto without = convert ({ "convert", drums ("plain.mid", 0), "--group-all" }, exitCode, output);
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
