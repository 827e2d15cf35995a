#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FolderCases.h"

// A `ui` run stopped after it dragged a preset's MIDI file out and dropped it: the file it
// dragged goes from TMPDIR, with the folder of drag files it made there, and the drop folder
// it made goes too. The picture is a FIFO that no one reads, so the run waits there.
TEST (UiDropStop, AStoppedRunLeavesNoDraggedFileAndNoDropFolder)
{
    const auto work = hosttest::workFolder().getChildFile ("w");
    const auto drops = work.getChildFile ("drops");
    const auto progression = juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/progression.mid").getFullPathName();

    const auto setUp = [] (const juce::File& w)
    {
        return w.createDirectory().wasOk() && ::mkfifo (w.getChildFile ("page.png").getFullPathName().toRawUTF8(), 0644) == 0;
    };

    tooltest::expectEachStopLeavesAllAsItWas (
        work, setUp,
        { "ui", "--flavour", "2", "--click", "Import chords from MIDI file", "--file", progression, "--click", "OK",
          "--click", "midiField:Wide Arpeggio", "--drop", drops.getFullPathName(), "--png", work.getChildFile ("page.png").getFullPathName() },
        [] (const juce::File&) { return false; },
        { { "the dragged file is dropped", [drops] (const juce::File&, const juce::File&)
            { return ! drops.findChildFiles (juce::File::findFiles, false, "*.mid").isEmpty(); } } });
}
