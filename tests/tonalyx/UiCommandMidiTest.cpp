/*
 * Tests the ui command's --midi option. Each run paints a PNG into the test's folder, with a
 * settings home folder there too. Loading a small generated MIDI file must change the picture
 * compared with a run without the file. A file that cannot be loaded must end the run with the
 * converter's message and no picture, and the usage must list the option.
 */
#include <gtest/gtest.h>

#include "converter/MidiFileBuilder.h"
#include "support/HostRunner.h"

namespace
{
// Both the picture and the home folder go inside the given folder, so nothing is written
// elsewhere.
juce::StringArray uiArguments (const juce::File& folder, const juce::File& midi)
{
    return { "ui", "--flavour", "3", "--png", folder.getChildFile ("roll.png").getFullPathName(), "--midi",
             midi.getFullPathName(), "--home", folder.getChildFile ("home").getFullPathName() };
}
}

TEST (UiCommandMidi, LoadsTheFileIntoTheConverterBeforePainting)
{
    const auto folder = hosttest::workFolder();
    testmidi::Track track;
    track.note (60, 100, 0, 96).note (64, 100, 96, 192);
    // A one-track file with two notes, written into the test's own folder.
    const auto midi = testmidi::write (folder.getChildFile ("two notes.mid"), juce::Array<testmidi::Track> { track });

    const auto run = hosttest::runTool (uiArguments (folder, midi), 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (folder.getChildFile ("roll.png").existsAsFile());
    EXPECT_FALSE (run.output.contains ("box:")) << run.output;

    // Without the file the roll shows its drop prompt: a different picture.
    auto withoutFile = uiArguments (folder, midi);
    // Removes both "--midi" and its value, which follow each other.
    withoutFile.removeRange (withoutFile.indexOf ("--midi"), 2);
    // Writes the second picture under another name, so that roll.png stays for the comparison.
    withoutFile.set (withoutFile.indexOf ("--png") + 1, folder.getChildFile ("empty.png").getFullPathName());
    const auto emptyRun = hosttest::runTool (withoutFile, 120);
    ASSERT_EQ (emptyRun.exitCode, 0) << emptyRun.output;

    juce::MemoryBlock roll, empty;
    ASSERT_TRUE (folder.getChildFile ("roll.png").loadFileAsData (roll));
    ASSERT_TRUE (folder.getChildFile ("empty.png").loadFileAsData (empty));
    // Compared byte for byte: the two pictures only have to differ.
    EXPECT_TRUE (roll != empty) << "the same picture with and without the file";
}

TEST (UiCommandMidi, AFileThatCannotBeLoadedEndsWithTheConvertersMessage)
{
    const auto folder = hosttest::workFolder();
    const auto broken = folder.getChildFile ("broken.mid");
    ASSERT_TRUE (broken.replaceWithText ("no MIDI here"));

    const struct
    {
        juce::File file;
        const char* message;
    } cases[] = {
        { broken, "Couldn't load MIDI file!" },
        { folder.getChildFile ("missing.mid"), "File not available: " },
    };

    for (const auto& c : cases)
    {
        // The test's folder has no roll.png yet, so any PNG found afterwards was written by this
        // failing run.
        const auto run = hosttest::runTool (uiArguments (folder, c.file), 120);
        EXPECT_NE (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_FALSE (folder.getChildFile ("roll.png").existsAsFile());
    }
}

TEST (UiCommandMidi, TheUsageNamesTheOption)
{
    // "--help" makes the ui command print its usage.
    const auto run = hosttest::runTool ({ "ui", "--help" }, 60);
    EXPECT_TRUE (run.output.contains ("--midi FILE")) << run.output;
}
