// Where the host's outputs go: a device or a FIFO is written through and stays what it
// was, a folder or an empty path is refused before anything is played. A device that takes
// nothing (a full one) fails the run, and the run's other outputs stay as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/FifoReader.h"
#include "support/FolderContents.h"
#include "support/HangWatchdog.h"
#include "support/HostRunner.h"
#include "support/NullDevice.h"
#include "support/PumpUntil.h"
#include "support/UserNotRoot.h"

using namespace hosttest;

namespace
{
struct Identity
{
    mode_t type = 0;
    ino_t inode = 0;
    dev_t rdev = 0;

    bool operator== (const Identity& o) const { return type == o.type && inode == o.inode && rdev == o.rdev; }
};

Identity identityOf (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return { (mode_t) (info.st_mode & S_IFMT), info.st_ino, info.st_rdev };
}

enum class Target { nullDevice, fullDevice, fifo, folder, empty };

struct OutputCase
{
    const char* name;
    const char* option;     // the output option the target is given to
    Target target;
    const char* refusal;    // null: the run succeeds
};

void PrintTo (const OutputCase& c, std::ostream* out) { *out << c.name; }

class HostOutputTargetTest : public ::testing::TestWithParam<OutputCase> {};
}

TEST_P (HostOutputTargetTest, DevicesAndFifosAreWrittenThroughAndNothingElseIsReplaced)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto fifo = dir.getChildFile ("out.fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = dir.getChildFile ("folder.mid");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto device = testenv::nullDevice (dir);
    const auto full = c.target == Target::fullDevice ? testenv::fullDevice (dir) : juce::File();

    const auto target = c.target == Target::nullDevice ? device
                      : c.target == Target::fullDevice ? full
                      : c.target == Target::fifo       ? fifo
                      : c.target == Target::folder     ? folder
                                                       : juce::File();
    const auto before = identityOf (target);

    juce::StringArray args { "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                             "--bars", "1", "--tail-ms", "0", "--state-out", dir.getChildFile ("state.bin").getFullPathName(),
                             "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                             "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
    args.set (args.indexOf (c.option) + 1, target.getFullPathName());

    // Into a full device, over the outputs of an earlier run.
    const juce::StringArray outputs { "out.wav", "out.mid", "state.bin" };

    if (c.target == Target::fullDevice)
        for (const auto& name : outputs)
            ASSERT_TRUE (dir.getChildFile (name).replaceWithText ("an earlier " + name));

    const testenv::FolderContents earlier (dir);

    testenv::HangWatchdog watchdog ("the host writing into a FIFO");
    testenv::FifoReader reader (fifo);
    const auto run = runHost (args, 120);
    const auto read = reader.finish();

    if (c.refusal == nullptr)
    {
        ASSERT_EQ (run.exitCode, 0) << run.output;

        if (c.target == Target::fifo)
        {
            EXPECT_EQ (read.substr (0, 4), juce::String (c.option) == "--out-wav" ? "RIFF" : "MThd") << run.output;
            EXPECT_GT (read.size(), 40u);
        }
    }
    else if (c.target == Target::fullDevice)
    {
        // Every output is written before any is put in place: none of them changed.
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot write " + (juce::String (c.option) == "--state-out" ? juce::String ("state file ") : juce::String())
                                          + full.getFullPathName() + ": " + c.refusal)) << run.output;
        EXPECT_EQ (earlier.differencesTo (testenv::FolderContents (dir)), juce::StringArray()) << run.output;

        for (const auto& name : outputs)
            if (juce::String (c.option) != (name == "out.wav" ? "--out-wav" : name == "out.mid" ? "--out-midi" : "--state-out"))
                EXPECT_EQ (dir.getChildFile (name).loadFileAsString(), "an earlier " + name);
    }
    else
    {
        EXPECT_TRUE (run.exitCode > 0 && run.exitCode < 128) << "exit " << run.exitCode << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.refusal)) << run.output;
        // Refused before anything was played or written.
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
        EXPECT_FALSE (dir.getChildFile ("state.bin").exists());
    }

    if (c.target != Target::empty)
        EXPECT_TRUE (identityOf (target) == before) << "the target was replaced or removed";

    EXPECT_EQ (identityOf (juce::File ("/dev/null")).type, (mode_t) S_IFCHR);
}

INSTANTIATE_TEST_SUITE_P (Targets, HostOutputTargetTest, ::testing::Values (
    OutputCase { "MidiIntoTheNullDevice", "--out-midi", Target::nullDevice, nullptr },
    OutputCase { "WavIntoTheNullDevice", "--out-wav", Target::nullDevice, nullptr },
    OutputCase { "StateIntoTheNullDevice", "--state-out", Target::nullDevice, nullptr },
    OutputCase { "MidiIntoAFullDevice", "--out-midi", Target::fullDevice, "No space left on device" },
    OutputCase { "StateIntoAFullDevice", "--state-out", Target::fullDevice, "No space left on device" },
    OutputCase { "MidiIntoAFifo", "--out-midi", Target::fifo, nullptr },
    OutputCase { "WavIntoAFifo", "--out-wav", Target::fifo, nullptr },
    OutputCase { "MidiIntoAFolder", "--out-midi", Target::folder, "it is a folder" },
    OutputCase { "WavIntoAFolder", "--out-wav", Target::folder, "it is a folder" },
    OutputCase { "EmptyMidiPath", "--out-midi", Target::empty, "empty path after --out-midi" },
    OutputCase { "EmptyWavPath", "--out-wav", Target::empty, "empty path after --out-wav" },
    OutputCase { "EmptyStatePath", "--state-out", Target::empty, "empty path after --state-out" }),
    [] (const auto& info) { return std::string (info.param.name); });

// A disk that fills up as the host writes its WAV: the last buffered samples and the final
// header go out after the last block, and a write cut short there is a failure as much as
// one in the middle. Nothing is put in place then, and nothing is left beside it.
TEST (HostOutputCutShort, AWavThatDoesNotFitIsNeitherReportedNorPutInPlace)
{
    const auto dir = workFolder();
    const auto whole = dir.getChildFile ("whole.wav");
    const auto args = [] (const juce::File& wav)
    {
        return juce::StringArray { "--plugin", bundle ("0").getFullPathName(), "--bars", "1", "--out-wav", wav.getFullPathName() };
    };

    const auto full = runHost (args (whole), 120);
    ASSERT_EQ (full.exitCode, 0) << full.output;
    const auto size = whole.getSize();
    ASSERT_GT (size, 100000);

    // Short by less than the writer's buffer: only the final flush fails. Short by more:
    // a write during the blocks fails.
    for (const juce::int64 missing : { (juce::int64) 700, (juce::int64) 200000 })
    {
        SCOPED_TRACE ("short by " + juce::String (missing) + " bytes");
        const auto out = dir.getChildFile ("short" + juce::String (missing));
        ASSERT_TRUE (out.createDirectory().wasOk());
        const auto target = out.getChildFile ("cut.wav");

        const auto run = runHostWithFileSizeLimit (args (target), size - missing);

        EXPECT_TRUE (run.exitCode > 0 && run.exitCode < 128) << "exit " << run.exitCode << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("cannot write " + target.getFullPathName() + ": " + juce::String (std::strerror (EFBIG)))) << run.output;
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "a temporary file was left";
    }
}

// What a user names as an output on the host's command line is written as the shell would
// write it, by a user who is not root, and nothing else in the folder changes: the host's
// own output and error descriptors are written through as the shell set them up, a replaced
// file keeps its mode and every name of it, a file the user may not write, a trailing "/"
// and ".." after a file are refused before anything is played.
TEST (HostUserOutputs, EachOutputIsWrittenAsTheShellWouldAndNothingElseChanges)
{
    runEachUserOutputCase ("tonalyx-host", { "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                                             "--bars", "1", "--tail-ms", "0", "--out-wav", "/dev/null", "--out-midi" });
}

namespace
{
juce::Array<juce::File> hiddenFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, true, ".*");
}

juce::int64 largestHiddenFile (const juce::File& folder)
{
    juce::int64 largest = 0;

    for (const auto& file : hiddenFiles (folder))
        largest = std::max (largest, file.getSize());

    return largest;
}

// The files and folders below folder.
int numFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, true, "*").size();
}

struct StopCase
{
    const char* program;
    int signal;
};
}

// A run stopped by SIGINT (Ctrl-C), SIGTERM or SIGHUP part way through its outputs ends at
// once by that signal, as the shell then reports it (128 + its number), and leaves the
// folder as it was: the host's earlier outputs whole, no temporary file beside them; the
// tool's temporary home is gone too.
TEST (HostOutputCutShort, ARunStoppedByASignalLeavesTheFolderAsItWas)
{
    const auto dir = workFolder();
    const auto out = dir.getChildFile ("out");
    const auto temporary = dir.getChildFile ("tmp");
    ASSERT_TRUE (out.createDirectory().wasOk() && temporary.createDirectory().wasOk());
    const auto wav = out.getChildFile ("take.wav");
    const auto midi = out.getChildFile ("take.mid");
    ASSERT_TRUE (wav.replaceWithText ("an earlier take") && midi.replaceWithText ("earlier notes"));
    const testenv::FolderContents before (out);
    const auto log = dir.getChildFile ("log.txt");
    testenv::HangWatchdog watchdog ("a run stopped by a signal", 600);

    const StopCase cases[] = { { "tonalyx-host", SIGINT }, { "tonalyx-host", SIGTERM }, { "tonalyx-host", SIGHUP },
                               { "tonalyx", SIGINT } };

    for (const auto& c : cases)
    {
        const bool host = juce::String (c.program) == "tonalyx-host";
        SCOPED_TRACE (juce::String (c.program) + " " + juce::String (strsignal (c.signal)));
        const auto dump = out.getChildFile ("dump");

        // The host's 2,000 seconds of audio would be over a gigabyte; the tool dumps every
        // factory preset of every flavour.
        const auto pid = host ? startProgram (c.program, { "--plugin", bundle ("0").getFullPathName(), "--bars", "1000", "--rate", "96000",
                                                           "--out-wav", wav.getFullPathName(), "--out-midi", midi.getFullPathName() },
                                              temporary, log)
                              : startProgram (c.program, { "dump", "--out", dump.getFullPathName() }, temporary, log);
        ASSERT_GT (pid, 0);

        const bool writing = testenv::waitUntil ([&]
        {
            return host ? largestHiddenFile (out) > (1 << 20) : numFiles (temporary) > 0 && numFiles (dump) > 2;
        }, 4 * testenv::giveUpMs);

        ::kill (pid, c.signal);
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);

        EXPECT_TRUE (writing) << "no output grew: " << log.loadFileAsString();
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == c.signal) << "status " << status << ": " << log.loadFileAsString();
        EXPECT_EQ (hiddenFiles (out).size(), 0) << "a temporary file was left";
        EXPECT_EQ (numFiles (temporary), 0) << "the temporary home or a temporary file was left";
        dump.deleteRecursively();
        const testenv::FolderContents after (out);
        EXPECT_TRUE (after == before) << before.differencesTo (after).joinIntoString (", ");
    }
}

//==============================================================================
// What the host prints, and its outputs named by a standard descriptor, when the standard
// output is full or a standard descriptor is closed: a failure is said and never exit 0.

struct PrintedOutputCase
{
    const char* name;
    std::vector<const char*> args;   // after --plugin with the page player, but for --help
    const char* shellAfter;          // the redirections
    const char* said;                // on stderr (null: nothing to read there)
};

void PrintTo (const PrintedOutputCase& c, std::ostream* out) { *out << c.name; }

class HostPrintedOutputTest : public ::testing::TestWithParam<PrintedOutputCase> {};

TEST_P (HostPrintedOutputTest, AFailedOrImpossibleWriteIsSaidAndNeverExitsZero)
{
    const auto& c = GetParam();
    const auto dir = workFolder();

    juce::StringArray args;
    if (juce::String (c.args[0]) != "--help")
        args.addArray ({ "--plugin", bundle ("0").getFullPathName() });
    for (const auto* a : c.args)
        args.add (a);

    const auto run = runInFolder ("tonalyx-host", dir, dir, {}, args, c.shellAfter);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    if (c.said != nullptr)
        EXPECT_TRUE (run.output.contains (c.said)) << run.output;
    EXPECT_FALSE (run.output.contains ("MThd") || run.output.contains ("VST3PluginState"))
        << "a file went to the output left open: " << run.output;
}

INSTANTIATE_TEST_SUITE_P (Commands, HostPrintedOutputTest, ::testing::Values (
    PrintedOutputCase { "HelpIntoAFullDevice", { "--help" }, "> /dev/full",
                        "tonalyx-host: cannot write the standard output: No space left on device" },
    PrintedOutputCase { "InfoIntoAFullDevice", { "--info" }, "> /dev/full",
                        "tonalyx-host: cannot write the standard output: No space left on device" },
    PrintedOutputCase { "StateWithStdoutClosed", { "--print-state" }, ">&-",
                        "tonalyx-host: cannot write the standard output: Bad file descriptor" },
    PrintedOutputCase { "SummaryIntoAFullDevice", { "--bars", "1", "--tail-ms", "0", "--out-wav", "/dev/null" }, "> /dev/full",
                        "tonalyx-host: cannot write the standard output: No space left on device" },
    PrintedOutputCase { "MidiToStdoutClosed", { "--bars", "1", "--out-wav", "/dev/null", "--out-midi", "/dev/stdout" }, ">&-",
                        "descriptor 1 of this program is not open for writing" },
    PrintedOutputCase { "StateToStderrClosed", { "--state-out", "/dev/stderr" }, "2>&-", nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Where the programs make their temporary files and folders: TMPDIR, or /tmp when it is
// unset or empty, as POSIX tools read it. A temporary folder that cannot be used is named
// with the reason, before anything is played. Run as a user who is not root.

struct TemporaryFolderCase
{
    const char* name;
    const char* program;
    const char* temporaryFolder;    // TMPDIR: empty, or a folder in the run's own
    const char* said;               // null: the run succeeds; "<tmp>" stands for TMPDIR's path
};

void PrintTo (const TemporaryFolderCase& c, std::ostream* out) { *out << c.name; }

class TemporaryFolderTest : public ::testing::TestWithParam<TemporaryFolderCase> {};

TEST_P (TemporaryFolderTest, AnEmptyTmpdirMeansTmpAndAFolderThatFailsIsNamed)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto out = dir.getChildFile ("out");
    const auto home = dir.getChildFile ("home");
    ASSERT_TRUE (out.createDirectory().wasOk() && home.createDirectory().wasOk()
                 && dir.getChildFile ("shut").createDirectory().wasOk());
    testenv::giveToUserNotRoot (dir);
    ASSERT_EQ (::chmod (dir.getChildFile ("shut").getFullPathName().toRawUTF8(), 0555), 0);

    const auto tmp = juce::String (c.temporaryFolder).isEmpty() ? juce::String() : dir.getChildFile (c.temporaryFolder).getFullPathName();
    const auto args = juce::String (c.program) == "tonalyx"
        ? juce::StringArray { "render", "--preset", "Chords", "--out", "take.mid" }
        : juce::StringArray { "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                              "--bars", "1", "--tail-ms", "0", "--out-wav", "/dev/null", "--out-midi", "take.mid" };

    const auto run = runInFolder (c.program, out, home, "env TMPDIR=" + tmp.quoted ('\'') + " " + asUserNotRoot(), args, {});

    if (c.said == nullptr)
    {
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (out.getChildFile ("take.mid").loadFileAsString().startsWith ("MThd")) << run.output;
    }
    else
    {
        EXPECT_TRUE (run.exitCode > 0 && run.exitCode < 128) << "exit " << run.exitCode << ": " << run.output;
        EXPECT_TRUE (run.output.contains (juce::String (c.said).replace ("<tmp>", tmp))) << run.output;
        EXPECT_FALSE (out.getChildFile ("take.mid").exists()) << run.output;
    }

    EXPECT_EQ (dir.getChildFile ("shut").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

INSTANTIATE_TEST_SUITE_P (Programs, TemporaryFolderTest, ::testing::Values (
    TemporaryFolderCase { "ToolWithAnEmptyTmpdir", "tonalyx", "", nullptr },
    TemporaryFolderCase { "ToolWithAMissingTmpdir", "tonalyx", "missing",
                          "tonalyx render: cannot make a temporary home folder in <tmp>: No such file or directory" },
    TemporaryFolderCase { "ToolWithAShutTmpdir", "tonalyx", "shut",
                          "tonalyx render: cannot make a temporary home folder in <tmp>: Permission denied" },
    TemporaryFolderCase { "HostWithAnEmptyTmpdir", "tonalyx-host", "", nullptr },
    TemporaryFolderCase { "HostWithAMissingTmpdir", "tonalyx-host", "missing",
                          "tonalyx-host: cannot write /dev/null: cannot make a temporary file in <tmp>: No such file or directory" },
    TemporaryFolderCase { "HostWithAShutTmpdir", "tonalyx-host", "shut",
                          "tonalyx-host: cannot write /dev/null: cannot make a temporary file in <tmp>: Permission denied" }),
    [] (const auto& info) { return std::string (info.param.name); });
