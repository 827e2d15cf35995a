#include <gtest/gtest.h>

#include "support/HostRunner.h"
#include "tonalyx/ToolArguments.h"

namespace
{
juce::File inWork (const juce::File& work, const juce::String& relative)
{
    return juce::File (work.getFullPathName() + "/" + relative);   // as text: "~" is no home folder
}
}

// Relative paths on the command line start in the current folder, whatever their first
// character; only "/..." is absolute.
TEST (ToolArguments, FileArgumentsStartInTheCurrentFolder)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();

    const std::pair<const char*, juce::String> cases[] = {
        { "", cwd },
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
