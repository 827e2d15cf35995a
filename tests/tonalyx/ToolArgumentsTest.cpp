#include <gtest/gtest.h>

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"
#include "tonalyx/ToolArguments.h"

namespace
{
juce::File inWork (const juce::File& work, const juce::String& relative)
{
    return juce::File (work.getFullPathName() + "/" + relative);   // as text: "~" is no home folder
}
}

// Relative paths on the command line start in the current folder, whatever their first
// character; only "/..." is absolute. An empty path names nothing, not the folder.
TEST (ToolArguments, FileArgumentsStartInTheCurrentFolder)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();

    const std::pair<const char*, juce::String> cases[] = {
        { "", "" },
        { "a/b.mid", cwd + "/a/b.mid" },
        { "~", cwd + "/~" },
        { "~/x", cwd + "/~/x" },
        { "~root/x", cwd + "/~root/x" },
        { "~user", cwd + "/~user" },
        { "/abs/x", "/abs/x" },
    };

    for (const auto& [argument, expected] : cases)
        EXPECT_EQ (ToolArguments::fileArgument (argument).getFullPathName(), expected) << argument;
}

// Every command reads and writes the files it is named, "~" names included, in the folder
// it runs from.
TEST (ToolArguments, CommandsTakeTildeNamesFromTheCurrentFolder)
{
    const char* const progression = "bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;"
                                    "data:N57,100:0|N60,100:0|N64,100:0|n57:384|n60:384|n64:384|;"
                                    "^bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:1;"
                                    "data:N45,100:0|N57,100:0|N60,100:0|N64,100:0|n45:384|n57:384|n60:384|n64:384|;";

    for (const juce::String folder : { "~", "~root", "~user" })
    {
        const auto work = hosttest::workFolder();
        ASSERT_TRUE (inWork (work, folder).createDirectory().wasOk());
        ASSERT_TRUE (inWork (work, folder + "/p.txt").replaceWithText (progression));

        const auto load = hosttest::runToolFrom (work, { "chords", "load", folder + "/p.txt" }, 120);
        EXPECT_EQ (load.exitCode, 0) << folder << ": " << load.output;
        EXPECT_TRUE (load.output.contains ("0-384 [57 60 64]")) << folder << ": " << load.output;

        const auto ui = hosttest::runToolFrom (work, { "ui", "--flavour", "3", "--png", folder + "/shot.png",
                                                        "--home", folder + "/home" }, 120);
        EXPECT_EQ (ui.exitCode, 0) << folder << ": " << ui.output;
        EXPECT_TRUE (inWork (work, folder + "/shot.png").existsAsFile()) << folder << ": " << ui.output;
        EXPECT_TRUE (inWork (work, folder + "/home").isDirectory()) << folder;
    }
}

// An empty value names nothing: refused, unless the option is a text that may be empty.
TEST (ToolArguments, EmptyValuesAreRefusedUnlessAllowed)
{
    struct Case { juce::StringArray args; bool refused; };
    const Case cases[] = {
        { { "--png", "" }, true },
        { { "--png", "a.png", "--click", "" }, true },
        { { "--png", "a.png" }, false },
        { { "--filter", "" }, false },
        { { "--png", "a.png", "--filter", "" }, false },
    };

    for (const auto& c : cases)
    {
        ToolArguments arguments;
        const auto error = arguments.parse (c.args, { { "--png", true }, { "--click", true }, { "--filter", true, true } });
        EXPECT_EQ (error.isNotEmpty(), c.refused) << c.args.joinIntoString (" ") << ": " << error;

        if (c.refused)
            EXPECT_TRUE (error.startsWith ("empty value after --")) << error;
    }

    EXPECT_EQ (ToolArguments::checkPaths ({ "a.mid", "out" }), "");
    EXPECT_EQ (ToolArguments::checkPaths ({ "a.mid", "" }), "an empty path names no file");
}

// A path left empty on the command line writes nothing: before, the tools took it for
// the working folder and wrote into it or replaced it.
TEST (ToolArguments, AnEmptyPathIsRefusedAndTheWorkingFolderStays)
{
    const auto midi = testenv::dataFolder().getChildFile ("c-major-chord.mid").getFullPathName();
    const auto work = hosttest::workFolder();
    const auto cMinor = work.getChildFile ("Cm Test.mid");
    ASSERT_TRUE (juce::File (midi).copyFileTo (cMinor));

    const juce::StringArray commands[] = {
        { "ui", "--flavour", "3", "--png", "" },
        { "ui", "--flavour", "3", "--png", "shot.png", "--drop", "" },
        { "ui", "--flavour", "3", "--png", "shot.png", "--click", "" },
        { "ui", "--flavour", "3", "--png", "shot.png", "--home", "" },
        { "chords", "convert", cMinor.getFullPathName(), "" },
        { "chords", "tidy", "" },
        { "chords", "load", "" },
        { "convert", "" },
        { "dump", "--out", "" },
        { "library", "build", "--source", "x", "--out", "" },
        { "render", "--preset", "Chords", "--out", "" },
    };

    for (const auto& command : commands)
    {
        const auto run = hosttest::runToolFrom (work, command, 120);
        const auto label = command.joinIntoString (" ");
        EXPECT_EQ (run.exitCode, 2) << label << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("empty")) << label << ": " << run.output;
        EXPECT_TRUE (work.isDirectory()) << label;
        EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << label;
    }
}

// In a working folder that was removed, the system would read a relative path against
// "/": every command refuses one, input or output, with the reason and before it writes
// anything; absolute paths still work there.
TEST (ToolArguments, RelativePathsAreRefusedOnceTheWorkingFolderIsGone)
{
    const auto work = hosttest::workFolder();
    const auto midi = testenv::dataFolder().getChildFile ("c-major-chord.mid");
    const auto cMinor = work.getChildFile ("Cm Test.mid");
    ASSERT_TRUE (midi.copyFileTo (cMinor));
    const auto abs = [&work] (const char* name) { return work.getChildFile (name).getFullPathName(); };
    const juce::String gone = ": a relative path, and the working folder no longer exists";

    struct Row
    {
        juce::StringArray args;
        juce::String refusal;   // empty: accepted
    };

    const Row rows[] = {
        { { "render", "--chords", "zzz-gone.mid", "--preset", "Chords" }, "zzz-gone.mid" + gone },
        { { "render", "--preset", "Chords", "--out", "gone-out.mid" }, "gone-out.mid" + gone },
        { { "chords", "tidy", "zzz-gone.mid" }, "zzz-gone.mid" + gone },
        { { "chords", "convert", cMinor.getFullPathName(), "gone-out" }, "gone-out" + gone },
        { { "dump", "--out", "gone-out" }, "gone-out" + gone },
        { { "ui", "--flavour", "3", "--png", abs ("shot.png"), "--home", "gone-home" }, "--home gone-home" + gone },
        { { "render", "--preset", "Chords", "--out", abs ("out.mid") }, {} },
        { { "chords", "convert", cMinor.getFullPathName(), abs ("converted") }, {} },
    };

    for (const auto& row : rows)
    {
        const auto label = row.args.joinIntoString (" ");
        const auto run = hosttest::runInRemovedFolder ("tonalyx", work, row.args);

        if (row.refusal.isEmpty())
        {
            EXPECT_EQ (run.exitCode, 0) << label << ": " << run.output;
            continue;
        }

        // Refused as a command line that cannot work, --home as every other path.
        EXPECT_EQ (run.exitCode, 2) << label << ": " << run.output;
        EXPECT_TRUE (run.output.contains (row.refusal)) << label << ": " << run.output;
    }

    EXPECT_TRUE (work.getChildFile ("out.mid").existsAsFile());
    EXPECT_TRUE (work.getChildFile ("converted").isDirectory());
    EXPECT_FALSE (work.getChildFile ("shot.png").exists());
}
