#pragma once

// Runs our programs (the host, the tonalyx tool) as child processes and reads what they write.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <memory>
#include <ostream>
#include <sys/types.h>
#include <vector>

namespace hosttest
{
juce::File binFolder();
juce::File bundle (const juce::String& flavour);
juce::String dataPath (const char* name);

// A folder of the running test's own under the test home.
juce::File workFolder();

struct HostRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together

    juce::StringArray lines() const;
    juce::StringArray linesStartingWith (const juce::String& start) const;
    // Value of a "key: value" line of the summary or the info.
    juce::String value (const juce::String& key) const;
};

// With a time limit the host is killed when it runs longer (exit code 137).
HostRun runHost (const juce::StringArray& args, int timeLimitSeconds = 0);

// The same on a virtual display of its own (xvfb-run), optionally with a window manager
// (twm) started on it first, and with home as the host's home folder. A window manager
// that is gone when the host ends leaves the line "twm was not running".
HostRun runHostOnDisplay (const juce::StringArray& args, bool withWindowManager, const juce::File& home,
                          int timeLimitSeconds);

// The host with its files limited to bytes, as a full disk or a quota would: a write past
// the limit writes what fits and fails after that (the signal for it is ignored).
HostRun runHostWithFileSizeLimit (const juce::StringArray& args, juce::int64 bytes);

// The tonalyx tool, the same way.
HostRun runTool (const juce::StringArray& args, int timeLimitSeconds = 0);

// The tonalyx tool with its files limited to bytes, as runHostWithFileSizeLimit runs the host.
HostRun runToolWithFileSizeLimit (const juce::StringArray& args, juce::int64 bytes);

// The tonalyx tool started in folder, so that relative paths on its command line start there.
HostRun runToolFrom (const juce::File& folder, const juce::StringArray& args, int timeLimitSeconds = 0);

// The host started in folder, the same way.
HostRun runHostFrom (const juce::File& folder, const juce::StringArray& args, int timeLimitSeconds = 0);

// One of our programs (its name in binFolder()) started in a folder "gone" made in parent and
// removed just before it starts (`cd gone && rmdir ../gone && program`), so that its working
// folder no longer exists; checks that nothing new appeared in "/", where the system would
// read its relative paths.
HostRun runInRemovedFolder (const juce::String& program, const juce::File& parent, const juce::StringArray& args);

// One of our programs started with args as a shell starts a job in the foreground (the
// signals that stop it at their defaults, none blocked), with TMPDIR set to temporary, what
// it says going to log; its pid, -1 when it did not start. The caller waits for it.
pid_t startProgram (const juce::String& program, const juce::StringArray& args, const juce::File& temporary,
                    const juce::File& log);

// One of our programs (its name in binFolder()) started by the shell in folder with home as
// its home folder, run as `before "$0" "$@" after`: a change of user before
// (asUserNotRoot()), redirections after (">> log.txt").
HostRun runInFolder (const juce::String& program, const juce::File& folder, const juce::File& home,
                     const juce::String& before, const juce::StringArray& args, const juce::String& after);

// The shell words that run a command as testenv::userNotRoot(); empty when the tests do
// not run as root.
juce::String asUserNotRoot();

// Runs program once for each of testenv::userOutputCases(), as asUserNotRoot() in a
// folder of its own, with args followed by the case's typed path, and checks its answer
// (exit 0, or the refusal with an exit below 128) and that nothing changed in the folder
// but the items holding the MIDI file it writes.
void runEachUserOutputCase (const juce::String& program, const juce::StringArray& args);

// A script of the project's scripts/ folder, run by bash with home as its home folder.
HostRun runScript (const juce::String& name, const juce::StringArray& args, const juce::File& home);

// True when a program of this name is on the PATH.
bool programOnPath (const juce::String& name);

struct WavInfo
{
    int channels = 0;
    double sampleRate = 0.0;
    int bits = 0;
    juce::int64 length = -1;
};

WavInfo readWav (const juce::File& file);

// The samples of a WAV file (empty when it cannot be read), and the RMS of all channels
// over a stretch of them.
juce::AudioBuffer<float> readWavAudio (const juce::File& file);
double rms (const juce::AudioBuffer<float>& audio, int start, int length);

struct Event
{
    int tick;
    std::vector<int> bytes;

    bool operator== (const Event& o) const { return tick == o.tick && bytes == o.bytes; }
    bool operator< (const Event& o) const { return tick != o.tick ? tick < o.tick : bytes < o.bytes; }
};

std::ostream& operator<< (std::ostream& out, const Event& e);

struct MidiOut
{
    bool readOk = false;
    short timeFormat = 0;
    double secondsPerQuarter = 0.0;
    int numerator = 0, denominator = 0;
    std::vector<Event> events; // every non-meta event of all tracks, sorted

    std::vector<Event> nonNoteEvents() const;
    std::vector<Event> noteEvents() const;
};

MidiOut readMidi (const juce::File& file);

// Writes a MIDI file of one track, by default at 96 ticks per quarter note.
void writeMidi (const juce::File& file, const juce::MidiMessageSequence& track, int ticksPerQuarter = 96);

// Each note-on is ended by one note-off before it starts again, and none is left sounding.
// Returns the number of note-ons.
int expectEveryNoteEndsOnce (const std::vector<Event>& notes);

// A generator state whose preset page plays "Rising Sixteenths" over a confirmed progression
// of two chords, written into dir.
juce::File activePresetState (const juce::File& dir);

std::unique_ptr<juce::XmlElement> printedState (const HostRun& run);
juce::String currentPage (const juce::XmlElement& state);
}
