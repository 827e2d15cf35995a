// What the tool prints, and its outputs named by a standard descriptor, when the standard
// output is full or a standard descriptor is closed: a failure is said and never exit 0.
#include <gtest/gtest.h>

#include "support/HostRunner.h"

namespace
{
struct PrintedOutputCase
{
    const char* name;
    std::vector<const char*> args;
    const char* shellAfter;   // the redirections
    int exitCode;
    const char* said;         // on stderr (null: nothing to read there)
};

void PrintTo (const PrintedOutputCase& c, std::ostream* out) { *out << c.name; }

class PrintedOutputToolTest : public ::testing::TestWithParam<PrintedOutputCase> {};
}

TEST_P (PrintedOutputToolTest, AFailedOrImpossibleWriteIsSaidAndNeverExitsZero)
{
    const auto& c = GetParam();
    const auto dir = hosttest::workFolder();
    const auto home = dir.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory().wasOk());

    juce::StringArray args;
    for (const auto* a : c.args)
        args.add (a);
    if (args[0] != "--help")
        args.addArray ({ "--home", home.getFullPathName() });

    const auto run = hosttest::runInFolder ("tonalyx", dir, home, {}, args, c.shellAfter);

    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    if (c.said != nullptr)
        EXPECT_TRUE (run.output.contains (c.said)) << run.output;
    EXPECT_FALSE (run.output.contains ("MThd")) << "a MIDI file went to the output left open: " << run.output;
}

INSTANTIATE_TEST_SUITE_P (Commands, PrintedOutputToolTest, ::testing::Values (
    PrintedOutputCase { "HelpIntoAFullDevice", { "--help" }, "> /dev/full", 1,
                        "tonalyx: cannot write the standard output: No space left on device" },
    PrintedOutputCase { "ListIntoAFullDevice", { "chords", "list" }, "> /dev/full", 1,
                        "tonalyx chords: cannot write the standard output: No space left on device" },
    PrintedOutputCase { "ListWithStdoutClosed", { "chords", "list" }, ">&-", 1,
                        "tonalyx chords: cannot write the standard output: Bad file descriptor" },
    PrintedOutputCase { "ListWithStdinClosed", { "chords", "list" }, "<&- > /dev/null", 0, nullptr },
    PrintedOutputCase { "RenderIntoAFullDevice", { "render", "--preset", "Chords" }, "> /dev/full", 1,
                        "tonalyx render: cannot write the standard output: No space left on device" },
    PrintedOutputCase { "RenderToStdoutClosed", { "render", "--preset", "Chords", "--out", "/dev/stdout" }, ">&-", 1,
                        "descriptor 1 of this program is not open for writing" },
    PrintedOutputCase { "RenderToStderrClosed", { "render", "--preset", "Chords", "--out", "/dev/stderr" }, "2>&-", 1,
                        nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });
