// What the tool prints, and its outputs named by a standard descriptor, when the standard
// output is full or a standard descriptor is closed: a failure is said and never exit 0.
#include <gtest/gtest.h>

#include "support/HostRunner.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// One run of the tool: its arguments, the shell redirections applied to it, the exit code it must
// give and a text its captured output must contain.
struct PrintedOutputCase
{
    const char* name;
    std::vector<const char*> args;
    const char* shellAfter;   // the redirections
    int exitCode;
    const char* said;         // on stderr (null: nothing to read there)
};

// gtest prints a parameter through this overload, so a failing case is shown by its name instead
// of as raw bytes.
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
    // Every case but the help one is pointed at the freshly made home folder.
    if (args[0] != "--help")
        args.addArray ({ "--home", home.getFullPathName() });

    const auto run = hosttest::runInFolder ("tonalyx", dir, home, {}, args, c.shellAfter);

    // The output is streamed after a failed check, so the tool's own message shows what went
    // wrong.
    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    if (c.said != nullptr)
        EXPECT_TRUE (run.output.contains (c.said)) << run.output;
    // "MThd" opens every standard MIDI file, so finding it means render's MIDI bytes reached the
    // captured text instead of failing on the closed descriptor.
    EXPECT_FALSE (run.output.contains ("MThd")) << "a MIDI file went to the output left open: " << run.output;
}

// The lambda names each generated test after its case, so that name must stay a valid gtest
// identifier.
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

//==============================================================================
// A standard output whose reader is gone (`| head -1` after its line, `| true`): the
// program says so, exits 1 and leaves nothing in its temporary folder.

namespace
{
// exitCode stays -1 when the pipe, the fork or the wait fails, and no row expects that value.
struct ClosedPipeRun
{
    int exitCode = -1;
    juce::String errors;
};

// Runs program with args, its standard output a pipe whose reading end is closed before
// it starts, its errors into a file, and TMPDIR set to temporary.
ClosedPipeRun runIntoAClosedPipe (const juce::File& program, const juce::StringArray& args, const juce::File& temporary,
                                  const juce::File& errorsFile)
{
    int ends[2];
    // Closing the read end before the fork leaves the pipe with no reader at all, so the child's
    // first write to its standard output hits a broken pipe.
    if (::pipe (ends) != 0)
        return {};
    ::close (ends[0]);

    std::vector<std::string> words { program.getFullPathName().toStdString() };
    for (const auto& a : args)
        words.push_back (a.toStdString());
    // execv needs a null-ended array of writable char pointers; these point into words, which must
    // outlive the call.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back (w.data());
    argv.push_back (nullptr);

    // Both strings are built before the fork, so the child only hands over existing buffers;
    // putenv keeps the pointer itself, and tmp stays alive in the child until execv replaces it.
    const auto tmp = "TMPDIR=" + temporary.getFullPathName().toStdString();
    const auto errorsPath = errorsFile.getFullPathName().toStdString();

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // The child starts as a shell starts a job: SIGPIPE at its default.
        ::signal (SIGPIPE, SIG_DFL);
        ::dup2 (ends[1], STDOUT_FILENO);
        // Truncating matters because every row writes the same errors.txt, so each run's text is
        // read alone.
        const int errors = ::open (errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2 (errors, STDERR_FILENO);
        ::putenv (const_cast<char*> (tmp.c_str()));
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }
    ::close (ends[1]);

    ClosedPipeRun run;
    int status = 0;
    // A child ended by a signal is reported as 128 plus the signal, as a shell reports it: death
    // by SIGPIPE (13) gives 141, which fails the check for exit 1.
    if (pid > 0 && ::waitpid (pid, &status, 0) == pid)
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    // The file is read only after waitpid returns, when the child can no longer write to it.
    run.errors = errorsFile.loadFileAsString();
    return run;
}
}

TEST (PrintedOutputClosedPipe, IsSaidExitsOneAndLeavesNothing)
{
    const auto dir = hosttest::workFolder();
    const auto home = dir.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory().wasOk());

    // The host program's row passes no --home; the tool's rows do.
    struct Row { const char* name; const char* program; juce::StringArray args; const char* said; };
    const Row rows[] = {
        { "render --list", "tonalyx", { "render", "--list", "--home", home.getFullPathName() },
          "tonalyx render: cannot write the standard output: Broken pipe" },
        { "chords list", "tonalyx", { "chords", "list", "--home", home.getFullPathName() },
          "tonalyx chords: cannot write the standard output: Broken pipe" },
        { "host --print-state", "tonalyx-host", { "--plugin", hosttest::bundle ("1").getFullPathName(), "--print-state" },
          "tonalyx-host: cannot write the standard output: Broken pipe" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The folder is named after the program, so both tonalyx rows share tmp-tonalyx and the
        // second row's count also sees anything the first run left.
        const auto temporary = dir.getChildFile (juce::String ("tmp-") + row.program);
        ASSERT_TRUE (temporary.createDirectory().wasOk());

        const auto run = runIntoAClosedPipe (hosttest::binFolder().getChildFile (row.program), row.args, temporary,
                                             dir.getChildFile ("errors.txt"));

        EXPECT_EQ (run.exitCode, 1) << run.errors;
        EXPECT_TRUE (run.errors.contains (row.said)) << run.errors;
        // The first count skips hidden entries; the second adds names starting with a dot, so
        // together they count every entry in the folder.
        EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*")
                     + temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0)
            << "something was left in TMPDIR";
    }
}
