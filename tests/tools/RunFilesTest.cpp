#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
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
