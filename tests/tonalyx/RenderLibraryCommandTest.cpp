#include <gtest/gtest.h>

#include "support/HostRunner.h"

namespace
{
// The "name | package | tags" lines of a --list run.
juce::StringArray listed (const juce::StringArray& options)
{
    juce::StringArray args { "render", "--list" };
    args.addArray (options);
    const auto run = hosttest::runTool (args, 120);
    EXPECT_EQ (run.exitCode, 0) << run.output;

    juce::StringArray lines;
    for (const auto& line : run.lines())
        if (line.contains (" | "))
            lines.add (line);

    return lines;
}
}

TEST (RenderLibraryCommand, ListsTheShippedLibraryWithPackagesAndTags)
{
    const auto lines = listed ({});
    ASSERT_GE (lines.size(), 60);

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "|", "");
        ASSERT_EQ (fields.size(), 3) << line;
        EXPECT_TRUE (fields[1].trim().isNotEmpty()) << line;
        EXPECT_TRUE (fields[2].trim().isNotEmpty()) << line;
    }
}

TEST (RenderLibraryCommand, ListRefusesOtherOptions)
{
    const auto run = hosttest::runTool ({ "render", "--list", "--out", "x" }, 60);
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("--list goes only with --filter and --tags")) << run.output;
}

// Every shipped preset is exported as a MIDI file with notes in it.
TEST (RenderLibraryCommand, LibraryAllExportsEveryShippedPreset)
{
    const auto out = hosttest::workFolder().getChildFile ("all");
    const auto run = hosttest::runTool ({ "render", "--library-all", "--out", out.getFullPathName(), "--threads", "2" }, 300);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const int presets = listed ({}).size();
    auto files = out.findChildFiles (juce::File::findFiles, true, "*.mid");
    ASSERT_EQ (files.size(), presets) << run.output;

    for (const auto& file : files)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        ASSERT_TRUE (in.openedOk() && midi.readFrom (in)) << file.getFullPathName();

        int noteOns = 0;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* event : *midi.getTrack (t))
                if (event->message.isNoteOn())
                {
                    ++noteOns;
                    EXPECT_LE (event->message.getNoteNumber(), 127);
                }

        EXPECT_GT (noteOns, 0) << file.getFullPathName();
    }
}
