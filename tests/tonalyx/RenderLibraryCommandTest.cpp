#include <gtest/gtest.h>

#include "support/HostRunner.h"

TEST (RenderLibraryCommand, ArgumentsThatCannotWorkTogetherAreRefused)
{
    const struct
    {
        juce::StringArray args;
        const char* says;
    } cases[] = {
        { { "render", "--list", "--out", "x" }, "--list goes without" },
        { { "render", "--list", "--chords", "x.mid" }, "--list goes without" },
        { { "render", "--list", "--library-all", "--out", "x" }, "--list goes without" },
        { { "render", "--preset", "Chords", "--filter", "pkg(a)" }, "--filter and --tags go with --list or --library-all" },
        { { "render", "--library", "/", "--tags", "a", "--out", "x" }, "--filter and --tags go with --list or --library-all" },
        { { "render", "--library-all" }, "--library-all needs --out DIR" },
        { { "render", "--library-all", "--script", "x.txt", "--out", "x" }, "--library-all goes without" },
        { { "render", "--library-all", "--out", "x", "--threads", "0" }, "--threads takes 1 to 4" },
        { { "render", "--list", "--filter" }, "missing value after --filter" },
    };

    for (const auto& c : cases)
    {
        const auto run = hosttest::runTool (c.args, 60);
        EXPECT_EQ (run.exitCode, 2) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
    }
}
