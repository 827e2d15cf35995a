/*
 * Runs the built programs for tests and reads back what they leave. Most runs go through
 * runInShell, which starts /bin/sh with a script around the program, collects the output and error
 * output together and takes the appended exit marker as HostRun's exit code. Each wrapper only
 * builds that script: a time limit, a file-size limit, a working folder, HOME, another user or a
 * virtual display. startProgram instead spawns a program in the background with its own TMPDIR and
 * a log file. The rest reads WAV and MIDI files, checks that notes pair up, writes a state file
 * and finds printed state.
 */
#include "support/HostRunner.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "support/TestEnvironment.h"
#include "support/UserNotRoot.h"
#include "support/UserOutputCases.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace hosttest
{
// The folder comes from the TONALYX_BIN_DIR macro fixed at build time.
juce::File binFolder() { return juce::File (TONALYX_BIN_DIR); }
juce::File bundle (const juce::String& flavour) { return binFolder().getChildFile ("Tonalyx_" + flavour + ".vst3"); }
juce::String dataPath (const char* name) { return testenv::dataFolder().getChildFile (name).getFullPathName(); }

// A folder of this test's own under the test home.
juce::File workFolder()
{
    // The name joins suite and test and keeps only letters, digits, '-' and '_', so it is always a
    // single path part.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto name = juce::String (info->test_suite_name()) + "-" + info->name();
    auto dir = testenv::homeFolder().getChildFile ("host").getChildFile (name.retainCharacters (
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"));
    // Deleted and made again, so the folder starts empty; a second call in the same test wipes
    // what the first one's folder held.
    dir.deleteRecursively();
    dir.createDirectory();
    return dir;
}

juce::StringArray HostRun::lines() const
{
    juce::StringArray result;
    // trimEnd takes off trailing whitespace, such as a carriage return, so lines compare cleanly.
    result.addLines (output);
    for (auto& line : result)
        line = line.trimEnd();
    return result;
}

juce::StringArray HostRun::linesStartingWith (const juce::String& start) const
{
    juce::StringArray found;
    for (const auto& line : lines())
        if (line.startsWith (start))
            found.add (line);
    return found;
}

juce::String HostRun::value (const juce::String& key) const
{
    // The first line of the form "key: value" wins; for key "rate", "rate: 48000" gives "48000".
    for (const auto& line : lines())
        if (line.startsWith (key + ": "))
            return line.fromFirstOccurrenceOf (": ", false, false);
    // A missing key gives a readable text, not an empty one, so a failed expectation names the
    // key.
    return "(missing " + key + ")";
}

namespace
{
juce::String timeLimit (int seconds)
{
    // A run over the limit is killed by timeout; 0 or less adds no prefix and no limit.
    return seconds > 0 ? "timeout -s KILL " + juce::String (seconds) + " " : juce::String();
}

// ChildProcess reports a crash as exit code 0, so the program runs under the shell, which
// reports the real status (128 + signal number for a crash). In script the program is "$0"
// and its arguments are "$@". ChildProcess leaves out empty arguments: each one goes with
// a leading "x", which the shell takes off again.
HostRun runInShell (const juce::File& program, const juce::String& script, const juce::StringArray& args)
{
    // Loops over the n arguments as they came, appends each without its leading "x", then shifts
    // the n originals off; "x" and "xa" become "" and "a".
    const juce::String unprefix = "n=$#; for a do set -- \"$@\" \"${a#x}\"; done; shift $n; ";
    // The echo runs after the script, so "$?" is the status of its last command; "$0" is the
    // program path given after the script.
    juce::StringArray command { "/bin/sh", "-c", unprefix + script + " 2>&1; echo \"[exit $?]\"", program.getFullPathName() };

    for (const auto& arg : args)
        command.add ("x" + arg);

    HostRun run;
    juce::ChildProcess process;
    // A shell that cannot start leaves every field of the HostRun as it was made.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);

    // lastIndexOf, so program output that itself contains "[exit " is not mistaken for the marker;
    // "...[exit 139]" gives 139, with getIntValue stopping at ']'.
    const auto marker = text.lastIndexOf ("[exit ");
    if (marker >= 0)
    {
        run.exitCode = text.substring (marker + 6).getIntValue();
        run.output = text.substring (0, marker);
    }
    else
    {
        // No marker (the shell ended before the echo): all text is output and the exit code keeps
        // its default.
        run.output = text;
    }
    return run;
}
}

HostRun runHost (const juce::StringArray& args, int timeLimitSeconds)
{
    return runInShell (binFolder().getChildFile ("tonalyx-host"), timeLimit (timeLimitSeconds) + "\"$0\" \"$@\"", args);
}

HostRun runHostWithFileSizeLimit (const juce::StringArray& args, juce::int64 bytes)
{
    // trap '' XFSZ makes the shell ignore SIGXFSZ, and an ignored signal stays ignored across
    // exec, so a write past the limit fails with an error instead of killing the program; prlimit
    // sets the limit for this command only.
    return runInShell (binFolder().getChildFile ("tonalyx-host"),
                       "trap '' XFSZ; prlimit --fsize=" + juce::String (bytes) + " \"$0\" \"$@\"", args);
}

HostRun runToolWithFileSizeLimit (const juce::StringArray& args, juce::int64 bytes)
{
    return runInShell (binFolder().getChildFile ("tonalyx"),
                       "trap '' XFSZ; prlimit --fsize=" + juce::String (bytes) + " \"$0\" \"$@\"", args);
}

HostRun runTool (const juce::StringArray& args, int timeLimitSeconds)
{
    return runInShell (binFolder().getChildFile ("tonalyx"), timeLimit (timeLimitSeconds) + "\"$0\" \"$@\"", args);
}

HostRun runToolFrom (const juce::File& folder, const juce::StringArray& args, int timeLimitSeconds)
{
    // "&&": when the cd fails the program does not run, and the shell reports the cd's status.
    return runInShell (binFolder().getChildFile ("tonalyx"),
                       "cd " + folder.getFullPathName().quoted ('\'') + " && " + timeLimit (timeLimitSeconds) + "\"$0\" \"$@\"", args);
}

HostRun runHostFrom (const juce::File& folder, const juce::StringArray& args, int timeLimitSeconds)
{
    return runInShell (binFolder().getChildFile ("tonalyx-host"),
                       "cd " + folder.getFullPathName().quoted ('\'') + " && " + timeLimit (timeLimitSeconds) + "\"$0\" \"$@\"", args);
}

pid_t startProgram (const juce::String& program, const juce::StringArray& args, const juce::File& temporary,
                    const juce::File& log)
{
    // The program's full path is argv[0] and the path that posix_spawn runs.
    std::vector<std::string> words { binFolder().getChildFile (program).getFullPathName().toStdString() };
    // TMPDIR goes first; any inherited TMPDIR is left out below, so the child sees exactly one.
    std::vector<std::string> environment { "TMPDIR=" + temporary.getFullPathName().toStdString() };

    for (const auto& arg : args)
        words.push_back (arg.toStdString());

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp (*variable, "TMPDIR=", 7) != 0)
            environment.emplace_back (*variable);

    // These point into words and environment, which must outlive the posix_spawn call; both arrays
    // end in the null pointer that argv and envp need.
    std::vector<char*> argv, envp;

    for (auto& word : words)
        argv.push_back (word.data());

    for (auto& variable : environment)
        envp.push_back (variable.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The child's output goes to the log, truncated first; the dup2 makes its error output the
    // same file, so both land in order.
    posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t defaults, none;
    sigemptyset (&defaults);
    sigemptyset (&none);

    // SIGINT, SIGTERM and SIGHUP go back to their default action and no signal stays blocked, so a
    // test can stop the child with them whatever the test process ignores or blocks.
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&defaults, signal);

    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;

    // posix_spawn returns an error number instead of setting errno; any failure gives -1. The
    // child is not waited for here: the caller owns the pid.
    if (posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

HostRun runInFolder (const juce::String& program, const juce::File& folder, const juce::File& home,
                     const juce::String& before, const juce::StringArray& args, const juce::String& after)
{
    // In braces: the redirections of after apply to the program alone, what it says on
    // the error output and what after leaves on the output are still read.
    return runInShell (binFolder().getChildFile (program),
                       "{ cd " + folder.getFullPathName().quoted ('\'') + " && HOME=" + home.getFullPathName().quoted ('\'')
                           + " timeout -s KILL 120 " + before + " \"$0\" \"$@\" " + after + "; }",
                       args);
}

HostRun runInRemovedFolder (const juce::String& program, const juce::File& parent, const juce::StringArray& args)
{
    // The program starts in this folder, which the shell removes just before, so it runs with a
    // working folder that no longer exists.
    const auto gone = parent.getChildFile ("gone");
    EXPECT_TRUE (gone.createDirectory().wasOk());

    // Hidden names too: a temporary file is one.
    const auto namesInRoot = []
    {
        juce::StringArray names;
        for (const auto& item : juce::File ("/").findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                                 juce::File::FollowSymlinks::no))
            names.add (item.getFileName());
        // Sorted so that the two listings compare as joined strings regardless of the order the
        // folder was read in.
        names.sort (false);
        return names;
    };

    const auto before = namesInRoot();
    auto run = runInShell (binFolder().getChildFile (program),
                           "cd " + gone.getFullPathName().quoted ('\'') + " && rmdir ../gone && timeout -s KILL 120 \"$0\" \"$@\"", args);
    EXPECT_FALSE (gone.exists()) << "the working folder was not removed";
    // Any name added to or removed from / in the meantime fails the test.
    EXPECT_EQ (namesInRoot().joinIntoString (", "), before.joinIntoString (", ")) << "something was written into /";
    return run;
}

juce::String asUserNotRoot()
{
    const auto user = juce::String ((int) testenv::userNotRoot());
    // As root, setpriv sets real and effective user and group to the non-root user and drops
    // supplementary groups; otherwise the program runs as the current user with no prefix.
    return ::geteuid() == 0 ? "setpriv --reuid=" + user + " --regid=" + user + " --clear-groups" : juce::String();
}

void runEachUserOutputCase (const juce::String& program, const juce::StringArray& args)
{
    // The programs make the folders an output needs: where they cannot, the reason is why.
    auto rows = testenv::userOutputCases();
    // Mode 0555 lets the non-root user enter ro but not create new inside it, so the run must
    // refuse with "Permission denied".
    rows.push_back ({ "a new folder in a folder the user may not write", [] (const juce::File& f)
                      {
                          f.getChildFile ("ro").createDirectory();
                          ::chmod (f.getChildFile ("ro").getFullPathName().toRawUTF8(), 0555);
                          return juce::String ("ro/new/out.mid");
                      }, "", "Permission denied", {} });

    for (const auto& row : rows)
    {
        const auto dir = workFolder();
        const auto out = dir.getChildFile ("out");
        const auto home = dir.getChildFile ("home");
        ASSERT_TRUE (out.createDirectory().wasOk() && home.createDirectory().wasOk());
        const auto typed = row.make (out);

        // A row that prepareForUser cannot set up is skipped.
        if (! testenv::prepareForUser (row, dir, out))
            continue;

        // The snapshot of out before the run, for expectOnlyTheOutputChanged to compare against
        // afterwards.
        const testenv::FolderContents before (out);

        // The umask is set by a shell that the change of user starts.
        auto withOutput = args;
        withOutput.add (typed);
        // A umask of 18 is written "022"; the inner sh sets it after the user change and exec
        // replaces that shell with the program. A negative umask adds no shell.
        const auto user = asUserNotRoot() + (row.umask < 0 ? juce::String()
                                                           : " sh -c 'umask " + juce::String::formatted ("%03o", row.umask) + " && exec \"$0\" \"$@\"'");
        const auto run = runInFolder (program, out, home, user, withOutput, row.shellAfter);

        // A refusal needs an exit code from 1 to 127, so neither success nor a death by signal
        // (128 and above) counts, and the output must name the reason.
        if (row.refusal == nullptr)
            EXPECT_EQ (run.exitCode, 0) << row.name << ": " << run.output;
        else
            EXPECT_TRUE (run.exitCode > 0 && run.exitCode < 128 && run.output.contains (row.refusal))
                << row.name << ": exit " << run.exitCode << ": " << run.output;

        // An output counts as written when its bytes contain "MThd", the header chunk id of a MIDI
        // file.
        testenv::expectOnlyTheOutputChanged (row, out, typed, before, row.name,
                                             [] (const std::string& bytes) { return bytes.find ("MThd") != std::string::npos; });
    }
}

HostRun runScript (const juce::String& name, const juce::StringArray& args, const juce::File& home)
{
    const auto script = juce::File (TONALYX_SOURCE_DIR).getChildFile ("scripts").getChildFile (name);
    // The script runs under bash with HOME set for it alone.
    return runInShell (script, "HOME=" + home.getFullPathName().quoted ('\'') + " bash \"$0\" \"$@\"", args);
}

HostRun runHostOnDisplay (const juce::StringArray& args, bool withWindowManager, const juce::File& home,
                          int timeLimitSeconds)
{
    // twm needs a moment to take over the display; it prints font warnings, not errors.
    // Left to its defaults it places each new window where a mouse click says, holding a
    // grab of the whole display until then, so that any request of the host that waits for
    // an answer never returns; told to place windows itself, it behaves like a desktop's.
    const auto twmSettings = home.getChildFile (".twmrc");
    // The settings file is written only when twm runs; without it the display has no window
    // manager at all.
    if (withWindowManager)
        twmSettings.replaceWithText ("RandomPlacement\nUsePPosition \"on\"\n");

    // twm runs in the background, the program starts after a second, and the script exits with the
    // program's status after killing twm; a failed kill only prints a line.
    const juce::String onDisplay = withWindowManager
        ? "twm -f " + twmSettings.getFullPathName().quoted() + " >/dev/null 2>&1 & wm=$!; sleep 1; \"$0\" \"$@\"; status=$?; "
          "kill $wm 2>/dev/null || echo twm was not running; exit $status"
        : "\"$0\" \"$@\"";

    // xvfb-run -a picks a free display number; "$0" and "$@" pass the program and its arguments
    // through to the inner shell.
    return runInShell (binFolder().getChildFile ("tonalyx-host"), "HOME=" + home.getFullPathName().quoted ('\'') + " " + timeLimit (timeLimitSeconds)
                               + "xvfb-run -a -s '-screen 0 1280x1024x24' /bin/sh -c '" + onDisplay + "' \"$0\" \"$@\"",
                           args);
}

bool programOnPath (const juce::String& name)
{
    // An empty PATH entry is skipped instead of meaning the current folder; only existence as a
    // file is checked.
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (folder.isNotEmpty() && juce::File (folder).getChildFile (name).existsAsFile())
            return true;

    return false;
}

WavInfo readWav (const juce::File& file)
{
    WavInfo info;
    juce::WavAudioFormat format;
    // The reader takes the stream; with true it is deleted too when opening fails, and the WavInfo
    // stays as made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader != nullptr)
        info = { (int) reader->numChannels, reader->sampleRate, (int) reader->bitsPerSample, reader->lengthInSamples };
    return info;
}

juce::AudioBuffer<float> readWavAudio (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        // The whole file is read into one buffer; a file that cannot be read gives an empty
        // buffer.
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    }
    return audio;
}

double rms (const juce::AudioBuffer<float>& audio, int start, int length)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    // Over all channels together: two channels of length 4, every sample 0.5, give sum 2, mean
    // 0.25 and rms 0.5. start plus length must lie within the buffer.
    return std::sqrt (sum / (double) (length * audio.getNumChannels()));
}

std::ostream& operator<< (std::ostream& out, const Event& e)
{
    // Prints as "{96: 90 3c 64}" so that gtest shows events readably.
    out << "{" << e.tick << ":";
    for (auto b : e.bytes)
        out << " " << juce::String::toHexString (b);
    return out << "}";
}

std::vector<Event> MidiOut::nonNoteEvents() const
{
    std::vector<Event> result;
    for (const auto& e : events)
        if ((e.bytes[0] & 0xe0) != 0x80)
            result.push_back (e);
    return result;
}

std::vector<Event> MidiOut::noteEvents() const
{
    std::vector<Event> result;
    for (const auto& e : events)
        if ((e.bytes[0] & 0xe0) == 0x80)
            result.push_back (e);
    return result;
}

MidiOut readMidi (const juce::File& file)
{
    MidiOut out;
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    if (! stream.openedOk() || ! midi.readFrom (stream, false))
        return out;

    // readOk is set only once parsing has worked; time stamps stay in the file's ticks, since
    // nothing converts them to seconds.
    out.readOk = true;
    out.timeFormat = midi.getTimeFormat();

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        for (const auto* holder : *midi.getTrack (t))
        {
            const auto& m = holder->message;
            // With several tempo or time signature events, the last one read wins.
            if (m.isTempoMetaEvent())
                out.secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
            else if (m.isTimeSignatureMetaEvent())
                m.getTimeSignatureInfo (out.numerator, out.denominator);
            else if (! m.isMetaEvent())
                out.events.push_back ({ juce::roundToInt (m.getTimeStamp()),
                                        std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize()) });
        }
    }

    // Sorted with Event's own ordering, so the events of every track form a single sequence.
    std::sort (out.events.begin(), out.events.end());
    return out;
}

void writeMidi (const juce::File& file, const juce::MidiMessageSequence& track, int ticksPerQuarter)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    juce::MemoryOutputStream bytes;
    // A failed ASSERT returns from writeMidi alone; the calling test carries on.
    ASSERT_TRUE (midi.writeTo (bytes));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
}

int expectEveryNoteEndsOnce (const std::vector<Event>& notes)
{
    // Keyed by channel and note number; the events must be note events in time order.
    std::map<std::pair<int, int>, int> sounding;
    int ons = 0;
    for (const auto& e : notes)
    {
        const auto key = std::make_pair (e.bytes[0] & 0x0f, e.bytes[1]);
        // Only a note-on with velocity above 0 starts a note; a note-off or a note-on with
        // velocity 0 ends one.
        if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
        {
            EXPECT_EQ (sounding[key], 0) << "note " << e.bytes[1] << " started again at tick " << e.tick;
            sounding[key] = 1;
            ++ons;
        }
        else
        {
            EXPECT_EQ (sounding[key], 1) << "note " << e.bytes[1] << " ended again at tick " << e.tick;
            sounding[key] = 0;
        }
    }

    for (const auto& [key, on] : sounding)
        EXPECT_EQ (on, 0) << "note " << key.second << " never ended";
    // The number of notes started, for the caller to check.
    return ons;
}

juce::File activePresetState (const juce::File& dir)
{
    juce::XmlElement state ("Generator");
    auto* general = state.createNewChildElement ("general");
    general->setAttribute ("currentPageIndex", 2);
    general->setAttribute ("activePatchModelName", "Rising Sixteenths");
    state.createNewChildElement ("chordProgression")->setAttribute (
        "midiFile", "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N48,100:0|N52,100:0|N55,100:0|n48:384|n52:384|n55:384|"
                    "N45,100:384|N57,100:384|N60,100:384|n45:768|n57:768|n60:768|;");
    // The state file S.xml in dir, returned so that a run can load it.
    const auto stateFile = dir.getChildFile ("S.xml");
    EXPECT_TRUE (state.writeTo (stateFile));
    return stateFile;
}

std::unique_ptr<juce::XmlElement> printedState (const HostRun& run)
{
    // Text may come before the XML declaration, so parsing starts there; no declaration or a
    // failed parse gives nullptr.
    const auto start = run.output.indexOf ("<?xml");
    return start >= 0 ? juce::parseXML (run.output.substring (start)) : nullptr;
}

juce::String currentPage (const juce::XmlElement& state)
{
    auto* general = state.getChildByName ("general");
    // Distinct texts for a missing element and a missing attribute, so a failure shows which one
    // was absent.
    return general != nullptr ? general->getStringAttribute ("currentPageNumber", "(none)") : "(no general)";
}
}

