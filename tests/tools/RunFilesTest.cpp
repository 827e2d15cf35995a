#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

#include "support/TestEnvironment.h"
#include "tools/OutputFile.h"
#include "tools/RunFiles.h"

// Two outputs of one run that are not there yet are one file when their folders are one
// (a link to the folder, a bind mount) and the name is the same; outputs written through
// a device or a descriptor of the process replace nothing and may share it.
TEST (RunFiles, NewOutputsAreComparedByTheirFolderAndDevicesAreLeftAlone)
{
    struct Row
    {
        const char* what;
        const char* first;      // below the test's folder unless absolute
        const char* second;
        bool refused;
    };

    const Row rows[] = {
        { "one new name", "real/new.wav", "real/new.wav", true },
        { "one new name through a linked folder", "real/new.wav", "linked/new.wav", true },
        { "one new name below a new folder", "real/sub/more/new.wav", "linked/sub/more/new.wav", true },
        { "two new names", "real/new.wav", "linked/new.mid", false },
        { "the null device twice", "/dev/null", "/dev/null", false },
        { "the standard output twice", "/dev/stdout", "/dev/stdout", false },
    };

    const auto folder = testenv::homeFolder().getChildFile ("RunFiles");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.getChildFile ("real").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("real").createSymbolicLink (folder.getChildFile ("linked"), true));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto file = [&folder] (const juce::String& path) { return path.startsWith ("/") ? juce::File (path) : folder.getChildFile (path); };
        RunFiles files;
        files.output (file (row.first), row.first, "the output given with --out-midi");
        files.output (file (row.second), row.second, "the output given with --out-wav");

        EXPECT_EQ (files.check(), row.refused ? juce::String (row.second) + " is the output given with --out-midi" : juce::String());
    }
}

// While a run that passed its check lives, the writer refuses its inputs by any name: a
// hard link in an output folder, a file of an input folder, a link that leads to one (a
// dragged file copied over one of them is such a write). Afterwards the file is written.
TEST (RunFiles, TheWriterRefusesTheInputsOfARunThatLives)
{
    const auto folder = testenv::homeFolder().getChildFile ("RunFilesInputs");
    folder.deleteRecursively();
    const auto chords = folder.getChildFile ("c.mid");
    const auto script = folder.getChildFile ("lib/pages/a.pge");
    ASSERT_TRUE (folder.getChildFile ("out/sub").createDirectory().wasOk() && script.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (chords.replaceWithText ("chords") && script.replaceWithText ("page"));

    struct Row
    {
        const char* what;
        const char* target;     // below the folder
        std::function<bool (const juce::File& target)> make;
        juce::String refusal;   // empty: written
        const char* keeps;      // what the target holds after a refusal
    };

    const auto hardLinkOf = [] (const juce::File& input)
    {
        return [input] (const juce::File& target)
        { return ::link (input.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0; };
    };

    const Row rows[] = {
        { "a hard link in an output folder", "out/c.mid", hardLinkOf (chords), "it is the input given with --chords", "chords" },
        { "a hard link in a folder below it", "out/sub/c.mid", hardLinkOf (chords), "it is the input given with --chords", "chords" },
        { "a file of an input folder", "out/a.mid", hardLinkOf (script), "it is pages/a.pge in the folder given with --library", "page" },
        { "a link to an input", "out/link.mid", [chords] (const juce::File& target) { return chords.createSymbolicLink (target, true); },
          "it is the input given with --chords", "chords" },
        { "a file apart", "out/new.mid", [] (const juce::File& target) { return target.replaceWithText ("old"); }, {}, "new" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto target = folder.getChildFile (row.target);
        ASSERT_TRUE (row.make (target));

        {
            RunFiles files;
            files.input (chords, "the input given with --chords");
            files.inputFolder (folder.getChildFile ("lib"), "the folder given with --library");
            files.outputFolder (folder.getChildFile ("out"), "out", "the output given with --out");
            ASSERT_EQ (files.check(), juce::String());

            EXPECT_EQ (OutputFile::writeText (target, "new", nullptr), row.refusal);
        }

        EXPECT_EQ (chords.loadFileAsString(), "chords");
        EXPECT_EQ (script.loadFileAsString(), "page");
        EXPECT_EQ (target.loadFileAsString(), row.keeps);

        // Once the run is over, nothing is refused.
        ASSERT_TRUE (target.deleteFile());
        ASSERT_TRUE (row.make (target));
        EXPECT_EQ (OutputFile::writeText (target, "new", nullptr), juce::String());
        ASSERT_TRUE (chords.replaceWithText ("chords") && script.replaceWithText ("page") && target.deleteFile());
    }
}
