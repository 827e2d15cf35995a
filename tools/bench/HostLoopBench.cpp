/*
 * Spawns tonalyx-host, found beside this program, three times: for 1, 4 and 16 passes of a one-bar
 * loop. The loop's MIDI file is written to a temporary folder and holds 20,000 note-on/note-off
 * pairs, all at tick 0. Each run's peak resident memory is reported beside that of the single
 * pass, together with its wall time. runHost sends the child's output to /dev/null and polls
 * waitpid without blocking. While the child lives, it reads the child's VmHWM from /proc, so the
 * figures depend on a Linux /proc.
 */
#include "HostLoopBench.h"

#include "ReportTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Handed to posix_spawn, so the child inherits this process's environment.
extern char** environ;

namespace
{
// Note-ons and their note-offs, all at tick 0 of the loop.
constexpr int notesInTheLoop = 20000;

// ok is true only for a normal exit with status 0. peakMegabytes stays 0 if no VmHWM line was
// read.
struct HostRun
{
    bool ok = false;
    double peakMegabytes = 0.0;
    double seconds = 0.0;
};

// The host's run with its output thrown away, and its peak resident memory.
HostRun runHost (const juce::StringArray& args)
{
    // words owns the strings that argv points into. It must outlive the spawn, and argv ends with
    // the null that posix_spawn requires.
    std::vector<std::string> words;
    for (const auto& arg : args)
        words.push_back (arg.toStdString());

    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Descriptors 1 and 2, stdout and stderr, are opened on /dev/null in the child only.
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    HostRun run;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be the host's full path.
    const bool started = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);

    if (! started)
        return run;

    // The child's own high-water mark, read while it runs (it only grows): what wait4 would
    // report includes the memory of this process, which the child starts from.
    const auto statusFile = juce::File ("/proc/" + juce::String (pid) + "/status");
    juce::int64 peakKilobytes = 0;
    int status = 0;

    // The loop goes on while waitpid reports the child still running (0) or was interrupted (-1
    // with EINTR). It ends when the child's exit status has been collected.
    for (pid_t ended = 0; ended == 0 || (ended < 0 && errno == EINTR);)
    {
        ended = ::waitpid (pid, &status, WNOHANG);
        if (ended != 0)
            continue;

        // VmHWM is given in kilobytes, so the number after the colon is taken. For example,
        // "VmHWM: 123456 kB" gives 123456, which is 120.6 MB after the division below.
        for (const auto& line : juce::StringArray::fromLines (statusFile.loadFileAsString()))
            if (line.startsWith ("VmHWM:"))
                peakKilobytes = std::max (peakKilobytes, line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue());

        juce::Thread::sleep (20);
    }

    run.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    run.peakMegabytes = (double) peakKilobytes / 1024.0;
    // The time includes up to one 20 ms poll after the child has exited.
    run.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return run;
}
}

namespace hostloopbench
{
void run (const ReportTable& table)
{
    const auto bin = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto host = bin.getChildFile ("tonalyx-host");
    const auto plugin = bin.getChildFile ("Tonalyx_1.vst3");

    // The host must be a file and the plug-in a VST3 bundle directory beside this program.
    if (! host.existsAsFile() || ! plugin.isDirectory())
    {
        table.printNote ("   %s or %s is missing", host.getFullPathName().toRawUTF8(), plugin.getFullPathName().toRawUTF8());
        return;
    }

    // createTempFile only picks an unused name; the directory is created from it.
    const auto folder = juce::File::createTempFile ("tonalyx-host-loop");
    const juce::File midiFile = folder.getChildFile ("loop.mid");
    folder.createDirectory();
    {
        juce::MidiMessageSequence track;
        for (int i = 0; i < notesInTheLoop; ++i)
        {
            // Channels cycle through 1 to 16 and pitches through 0 to 127. Every note-on is added
            // just before its note-off, all at time 0.
            track.addEvent (juce::MidiMessage::noteOn (i % 16 + 1, i % 128, (juce::uint8) 100), 0.0);
            track.addEvent (juce::MidiMessage::noteOff (i % 16 + 1, i % 128), 0.0);
        }

        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        juce::FileOutputStream out (midiFile);
        if (! out.openedOk() || ! file.writeTo (out))
        {
            table.printNote ("   the loop's MIDI file could not be written");
            folder.deleteRecursively();
            return;
        }
    }

    double onePass = 0.0;

    for (const int passes : { 1, 4, 16 })
    {
        const auto result = runHost ({ host.getFullPathName(), "--plugin", plugin.getFullPathName(),
                                       "--midi", midiFile.getFullPathName(), "--loop-bars", "1",
                                       "--bars", juce::String (passes), "--tail-ms", "0", "--rate", "8000",
                                       "--block", "8192", "--out-midi", folder.getChildFile ("out.mid").getFullPathName(),
                                       "--out-wav", folder.getChildFile ("out.wav").getFullPathName() });
        // A failed run ends the series, so the larger pass counts are not tried after a failure.
        if (! result.ok)
        {
            table.printNote ("   %2d passes: the host failed", passes);
            break;
        }

        if (passes == 1)
            onePass = result.peakMegabytes;

        // The ratio is printed as 0 when the single pass gave no memory reading.
        table.printNote ("   %2d pass%s of %d notes: peak memory %7.1f MB, %5.2f of one pass's; %6.2f s",
                         passes, passes == 1 ? "" : "es", notesInTheLoop, result.peakMegabytes, onePass > 0.0 ? result.peakMegabytes / onePass : 0.0,
                         result.seconds);
    }

    folder.deleteRecursively();
    table.printNote ("   tonalyx-host, flavour \"1\", a one-bar loop with every note-on and note-off at its start"
                     " (resident memory, wall clock); the aim: the memory of one pass however many passes");
}
}
