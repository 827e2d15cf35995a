#include <gtest/gtest.h>

#include "support/PathSpellings.h"
#include "tonalyx/FolderCases.h"

using tooltest::writeBelow;

// An output that is an input of the same run, or lies inside a folder it reads, is refused
// before anything is written, however it is spelled: the reason starts with the output as
// typed, the exit status is 1, every input is as it was and nothing new is on disk.
TEST (OutputsApartCommand, AnOutputThatIsAnInputIsRefusedHoweverItIsSpelled)
{
    struct Row
    {
        const char* what;
        juce::StringArray args;     // "OUT" stands for the output's spelling
        const char* file;           // the file (below the folder) that OUT names
        const char* reason;         // after OUT and "is" or "lies inside"
    };

    const Row rows[] = {
        { "a render's chords", { "render", "--chords", "n.mid", "--preset", "Chords", "--out", "OUT" }, "n.mid",
          "the input given with --chords" },
        { "a render's script", { "render", "--script", "s.txt", "--out", "OUT" }, "s.txt", "the input given with --script" },
        { "a folder render's chords", { "render", "--library", "lib", "--chords", "n.mid", "--out", "OUT" }, "n.mid",
          "the input given with --chords" },
        { "the library script", { "library", "build", "--source", "lib", "--out", "OUT" }, "lib/library.txt",
          "the folder given with --source" },
        { "a library page", { "library", "build", "--source", "lib", "--out", "OUT" }, "lib/pages/chords.pge",
          "the folder given with --source" },
        { "a picture's state", { "ui", "--flavour", "1", "--state-xml", "s.xml", "--png", "OUT" }, "s.xml",
          "the input given with --state-xml" },
        { "a picture's MIDI file", { "ui", "--flavour", "1", "--midi", "n.mid", "--png", "OUT" }, "n.mid",
          "the input given with --midi" },
        { "a picture's dialog file", { "ui", "--flavour", "2", "--file", "n.mid", "--png", "OUT" }, "n.mid",
          "the file given with --file" },
    };

    for (const auto& row : rows)
    {
        for (const auto& spelling : testenv::pathSpellings)
        {
            SCOPED_TRACE (juce::String (row.what) + ", " + spelling.what);
            const auto work = hosttest::workFolder();
            ASSERT_TRUE (writeBelow (work, "n.mid", "MThd chords"));
            ASSERT_TRUE (writeBelow (work, "s.txt", "Name: mine"));
            ASSERT_TRUE (writeBelow (work, "s.xml", "<state/>"));
            ASSERT_TRUE (writeBelow (work, "lib/library.txt", "page @chords@"));
            ASSERT_TRUE (writeBelow (work, "lib/pages/chords.pge", "<page/>"));
            const auto out = spelling.make (work, row.file);
            ASSERT_TRUE (out.isNotEmpty());

            const testenv::FolderContents before (work);
            auto args = row.args;
            args.set (args.indexOf ("OUT"), out);
            const auto run = hosttest::runToolFrom (work, args, 120);

            tooltest::expectRefusedAndUnchanged (run, row.reason, before, work);
            EXPECT_TRUE (run.output.contains (": " + out + " is ") || run.output.contains (": " + out + " lies inside "))
                << run.output;
        }
    }
}
