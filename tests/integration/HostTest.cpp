// Runs tonalyx-host on the built bundles and checks what comes out of it.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <unistd.h>
#include <vector>

#include "support/FolderContents.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

using namespace hosttest;

//==============================================================================
// What each flavour declares to the host, and that it plays.

struct FlavourCase
{
    const char* flavour;
    const char* name;   // what a host lists the bundle as
    bool hasInternalChange;
};

void PrintTo (const FlavourCase& c, std::ostream* out) { *out << "flavour " << c.flavour; }

class HostFlavourTest : public ::testing::TestWithParam<FlavourCase> {};

TEST_P (HostFlavourTest, DeclaresMidiInAndOutAndOneStereoOutput)
{
    const auto& c = GetParam();
    const auto run = runHost ({ "--plugin", bundle (c.flavour).getFullPathName(), "--info" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = run.lines();
    EXPECT_EQ (run.value ("name"), juce::String (c.name)) << run.output;
    EXPECT_TRUE (lines.contains ("inputBuses: 0")) << run.output;
    EXPECT_TRUE (lines.contains ("outputBuses: 1")) << run.output;
    EXPECT_TRUE (lines.contains ("acceptsMidi: 1")) << run.output;
    EXPECT_TRUE (lines.contains ("producesMidi: 1")) << run.output;

    juce::StringArray buses, internalChange, programs;
    for (const auto& line : lines)
    {
        if (line.startsWith ("outputBus: ") || line.startsWith ("inputBus: "))
            buses.add (line);
        if (line.startsWith ("program: "))
            programs.add (line);
        if (line.startsWith ("parameter: InternalChange"))
            internalChange.add (line);
        EXPECT_FALSE (line.startsWith ("parameter: MIDI CC")) << line;
    }

    EXPECT_EQ (buses.joinIntoString ("\n"), "outputBus: Output 2");
    EXPECT_EQ (programs.joinIntoString ("\n"), "program: Default");
    EXPECT_EQ (internalChange.joinIntoString ("\n"),
               juce::String (c.hasInternalChange ? "parameter: InternalChange 0 1000 0" : ""));
}

TEST_P (HostFlavourTest, PlaysAChordIntoStereoAudio)
{
    const auto dir = workFolder();
    const auto wav = dir.getChildFile ("out.wav");
    const auto run = runHost ({ "--plugin", bundle (GetParam().flavour).getFullPathName(),
                                "--midi", dataPath ("c-major-chord.mid"), "--bars", "1", "--tail-ms", "100",
                                "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                                "--out-wav", wav.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // One bar of 4/4 at 120 bpm (88200 samples) and 100 ms of tail (4410).
    const auto info = readWav (wav);
    EXPECT_EQ (info.channels, 2);
    EXPECT_EQ (info.length, 92610);
    EXPECT_TRUE (readMidi (dir.getChildFile ("out.mid")).readOk);
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostFlavourTest,
                          ::testing::Values (FlavourCase { "0", "Tonalyx Player", true },
                                             FlavourCase { "1", "Tonalyx", true },
                                             FlavourCase { "2", "Tonalyx Generator", false },
                                             FlavourCase { "3", "Tonalyx Converter", true }),
                          [] (const auto& info) { return std::string ("Flavour") + info.param.flavour; });

//==============================================================================
// Lengths, formats and the events the host sends, for the transport options.

struct RenderCase
{
    const char* name;
    const char* midiFile;
    std::vector<const char*> args;
    juce::int64 samples;
    double sampleRate;
    int bits;
    int eventsIn;
    double secondsPerQuarter;
    int numerator, denominator;
};

void PrintTo (const RenderCase& c, std::ostream* out) { *out << c.name; }

class HostRenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P (HostRenderTest, WritesAudioAndMidiOfTheExpectedShape)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    juce::StringArray args { "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath (c.midiFile),
                             "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                             "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
    for (auto* a : c.args)
        args.add (a);

    const auto run = runHost (args);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.value ("midiEventsIn"), juce::String (c.eventsIn));
    EXPECT_EQ (run.value ("samples"), juce::String (c.samples));

    const auto wav = readWav (dir.getChildFile ("out.wav"));
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.sampleRate, c.sampleRate);
    EXPECT_EQ (wav.bits, c.bits);
    EXPECT_EQ (wav.length, c.samples);

    const auto midi = readMidi (dir.getChildFile ("out.mid"));
    ASSERT_TRUE (midi.readOk);
    EXPECT_EQ (midi.timeFormat, 96);
    EXPECT_DOUBLE_EQ (midi.secondsPerQuarter, c.secondsPerQuarter);
    EXPECT_EQ (midi.numerator, c.numerator);
    EXPECT_EQ (midi.denominator, c.denominator);
}

// passthrough.mid: 480 ticks per quarter, 3/4, 8 events, the last at tick 1200 (2.5
// quarters). c-major-chord.mid: 4/4, three notes held from 0 to the end of bar 4.
// At 120 bpm a quarter is 0.5 s; the default tail is one bar.
INSTANTIATE_TEST_SUITE_P (Options, HostRenderTest, ::testing::Values (
    // 2.5 quarters (55125) + one 3/4 bar of tail (3 quarters, 66150).
    RenderCase { "FileLengthAndOneBarTail", "passthrough.mid", {}, 121275, 44100.0, 24, 8, 0.5, 3, 4 },
    // One 4/4 bar at 48 kHz (96000) + 250 ms (12000); the held chord gets note-offs
    // where the input part ends: 3 note-ons + 3 note-offs.
    RenderCase { "BarsRateBlockAndBits", "c-major-chord.mid",
                 { "--bars", "1", "--tail-ms", "250", "--rate", "48000", "--block", "480", "--bits", "16" },
                 108000, 48000.0, 16, 6, 0.5, 4, 4 },
    // At 240 bpm a 4/4 bar lasts 1 s.
    RenderCase { "Tempo", "c-major-chord.mid", { "--bpm", "240", "--bars", "1", "--tail-ms", "0" },
                 44100, 44100.0, 24, 6, 0.25, 4, 4 },
    // Two passes of a one-bar loop (2 x 66150) + 500 ms: the 8 events twice.
    RenderCase { "LoopRepeatsTheFile", "passthrough.mid", { "--loop-bars", "1", "--bars", "2", "--tail-ms", "500" },
                 154350, 44100.0, 24, 16, 0.5, 3, 4 },
    // The chord is held over the loop's end: released there and struck again,
    // released at the end: 4 x 3 events.
    RenderCase { "LoopReleasesHeldNotes", "c-major-chord.mid", { "--loop-bars", "1", "--bars", "2", "--tail-ms", "0" },
                 176400, 44100.0, 24, 12, 0.5, 4, 4 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The plug-in copies non-note input through at its own position, never input notes.

struct PassThroughCase
{
    const char* name;
    std::vector<const char*> args;
    int passes;
};

void PrintTo (const PassThroughCase& c, std::ostream* out) { *out << c.name; }

class HostPassThroughTest : public ::testing::TestWithParam<PassThroughCase> {};

TEST_P (HostPassThroughTest, NonNoteEventsComeBackAtTheirTicks)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    juce::StringArray args { "--plugin", bundle ("0").getFullPathName(), "--midi", dataPath ("passthrough.mid"),
                             "--tail-ms", "250",
                             "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                             "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
    for (auto* a : c.args)
        args.add (a);

    const auto run = runHost (args);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto midi = readMidi (dir.getChildFile ("out.mid"));
    ASSERT_TRUE (midi.readOk);

    // The file's ticks at 480 per quarter, divided by 5; a 3/4 loop pass is 288 ticks.
    const std::vector<Event> perPass {
        { 0,   { 0xc0, 12 } },        // program change
        { 24,  { 0xb0, 7, 100 } },    // volume
        { 72,  { 0xb0, 1, 64 } },     // modulation
        { 120, { 0xe0, 0x00, 0x60 } },// pitch bend 12288
        { 192, { 0xb1, 10, 20 } },    // pan, channel 2
        { 240, { 0xb0, 64, 127 } },   // sustain
    };

    std::vector<Event> expected;
    for (int pass = 0; pass < c.passes; ++pass)
        for (auto e : perPass)
            expected.push_back ({ e.tick + 288 * pass, e.bytes });
    std::sort (expected.begin(), expected.end());

    EXPECT_EQ (midi.nonNoteEvents(), expected);

    // Note 5 selects a page: the plug-in never plays it, so any note 5 that comes
    // out is the input passed through.
    for (const auto& e : midi.events)
        if ((e.bytes[0] & 0xe0) == 0x80)
            EXPECT_NE (e.bytes[1], 5) << e;
}

INSTANTIATE_TEST_SUITE_P (Transport, HostPassThroughTest, ::testing::Values (
    PassThroughCase { "Playing", {}, 1 },
    PassThroughCase { "Stopped", { "--stopped" }, 1 },
    PassThroughCase { "Looped", { "--loop-bars", "1", "--bars", "2" }, 2 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The plug-in plays in musical time from the play head, so at any tempo its notes
// fall on the same ticks of the output file.

TEST (HostTransport, PluginOutputKeepsItsTicksAtEveryTempo)
{
    const auto dir = workFolder();

    auto playAt = [&] (const char* bpm)
    {
        const auto out = dir.getChildFile (juce::String ("out-") + bpm + ".mid");
        const auto run = runHost ({ "--plugin", bundle ("0").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                                    "--bpm", bpm, "--bars", "1", "--tail-ms", "0",
                                    "--out-midi", out.getFullPathName(),
                                    "--out-wav", dir.getChildFile ("out.wav").getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readMidi (out).events;
    };

    const auto reference = playAt ("120");
    ASSERT_TRUE (std::any_of (reference.begin(), reference.end(), [] (const Event& e) { return (e.bytes[0] & 0xf0) == 0x90; }))
        << "the held chord made no notes";

    for (auto* bpm : { "90", "200" })
        EXPECT_EQ (playAt (bpm), reference) << bpm << " bpm";
}

//==============================================================================
// Input the host cannot use.

struct BadInputCase
{
    const char* name;
    const char* plugin; // a flavour, "1.so" (the binary in its bundle), or a file name in the work folder
    const char* midi;   // a file name in the work folder
    const char* stateIn;
    const char* offender;
    std::vector<const char*> options {};
    int exitCode = 0;   // 0: any refusal's (from 1 to 127)
};

void PrintTo (const BadInputCase& c, std::ostream* out) { *out << c.name; }

// The host plays up to 1024 bars of 4/4: tick 393216 at 96 per quarter note.
constexpr int lastPlayedTick = 1024 * 4 * 96;

class HostBadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P (HostBadInputTest, FailsWithAMessageAndWritesNothing)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const unsigned char garbage[] = { 'M', 'T', 'h', 0x01, 0xff, 0xfe, 0x00, 0x13, 'n', 'o', ' ', 'M', 'I', 'D', 'I', 0x90 };
    dir.getChildFile ("garbage.mid").replaceWithData (garbage, sizeof (garbage));
    dir.getChildFile ("empty.vst3").createDirectory();
    testenv::dataFolder().getChildFile ("c-major-chord.mid").copyFileTo (dir.getChildFile ("c-major-chord.mid"));
    juce::MemoryBlock zeroDivision;
    dir.getChildFile ("c-major-chord.mid").loadFileAsData (zeroDivision);
    zeroDivision[12] = zeroDivision[13] = 0;   // the header's division
    dir.getChildFile ("zero-division.mid").replaceWithData (zeroDivision.getData(), zeroDivision.getSize());

    // 55 bytes: a note, three empty text events 0x0fffffff ticks apart and the note's end,
    // which would play for 48 days.
    const unsigned char far[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 33,
                                  0x00, 0x90, 60, 100,
                                  0xff, 0xff, 0xff, 0x7f, 0xff, 0x01, 0x00,
                                  0xff, 0xff, 0xff, 0x7f, 0xff, 0x01, 0x00,
                                  0xff, 0xff, 0xff, 0x7f, 0xff, 0x01, 0x00,
                                  0x00, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00 };
    static_assert (sizeof (far) == 55);
    dir.getChildFile ("far.mid").replaceWithData (far, sizeof (far));

    // Up to the limit in bars of 255/1, whose default tail of one bar lies past it.
    juce::MidiMessageSequence upToTheLimit;
    upToTheLimit.addEvent (juce::MidiMessage::timeSignatureMetaEvent (255, 1), 0.0);
    upToTheLimit.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    upToTheLimit.addEvent (juce::MidiMessage::noteOff (1, 60), lastPlayedTick);
    writeMidi (dir.getChildFile ("limit-255.mid"), upToTheLimit);

    // Inputs that are no file to read: a folder, and (for its own row alone, as the folder's
    // contents are read) a sparse MIDI file a byte past the host's 32 MB.
    dir.getChildFile ("folder.state").createDirectory();
    dir.getChildFile ("folder.mid").createDirectory();
    if (juce::String (c.midi) == "huge.mid")
    {
        const auto huge = dir.getChildFile ("huge.mid");
        ASSERT_TRUE (huge.create().wasOk());
        ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 32 * 1024 * 1024 + 1), 0);
    }

    juce::MidiMessageSequence pastTheLimit;
    pastTheLimit.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    pastTheLimit.addEvent (juce::MidiMessage::noteOff (1, 60), lastPlayedTick + 1);
    writeMidi (dir.getChildFile ("past.mid"), pastTheLimit);

    const testenv::FolderContents before (dir);

    // "1.so": the binary inside flavour 1's bundle.
    const auto plugin = juce::String (c.plugin) == "1.so" ? bundle ("1").getChildFile ("Contents/x86_64-linux/Tonalyx_1.so")
                      : juce::String (c.plugin).length() == 1 ? bundle (c.plugin) : dir.getChildFile (c.plugin);
    juce::StringArray args { "--plugin", plugin.getFullPathName(),
                             "--midi", dir.getChildFile (c.midi).getFullPathName(),
                             "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                             "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
    if (c.stateIn != nullptr)
    {
        args.add ("--state-in");
        args.add (dir.getChildFile (c.stateIn).getFullPathName());
    }
    for (const auto* option : c.options)
        args.add (option);

    // Refused before the plug-in is loaded: the run never comes to play the first block.
    const auto run = runHost (args, 60);
    EXPECT_TRUE (run.exitCode > 0 && run.exitCode < 128) << "exit " << run.exitCode << ": " << run.output;
    if (c.exitCode != 0)
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (c.offender)) << run.output;
    EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
    EXPECT_FALSE (dir.getChildFile ("out.mid").exists());
    EXPECT_EQ (testenv::FolderContents (dir).differencesTo (before), juce::StringArray()) << "nothing else is written either";
}

INSTANTIATE_TEST_SUITE_P (Inputs, HostBadInputTest, ::testing::Values (
    BadInputCase { "MissingBundle", "Tonalyx_9.vst3", "c-major-chord.mid", nullptr, "Tonalyx_9.vst3" },
    BadInputCase { "FolderWithoutPlugin", "empty.vst3", "c-major-chord.mid", nullptr, "empty.vst3" },
    BadInputCase { "BinaryInsideTheBundle", "1.so", "c-major-chord.mid", nullptr,
                   "Tonalyx_1.so: it is a file, not a VST3 bundle: give the bundle's .vst3 folder (" },
    BadInputCase { "BitsEight", "1", "c-major-chord.mid", nullptr, "bad value for --bits: '8' (expected 16 or 24)", { "--bits", "8" } },
    BadInputCase { "BitsTwenty", "1", "c-major-chord.mid", nullptr, "bad value for --bits: '20' (expected 16 or 24)", { "--bits", "20" } },
    BadInputCase { "PrerollPastTheLongest", "1", "c-major-chord.mid", nullptr,
                   "bad value for --preroll: '65537' (expected a whole number from 0 to 65536)", { "--preroll", "65537" }, 2 },
    BadInputCase { "BarsZero", "1", "c-major-chord.mid", nullptr,
                   "bad value for --bars: '0' (expected a whole number of bars from 1; a run plays at most 1024 bars of 4/4,"
                   " its tail included)", { "--bars", "0" } },
    BadInputCase { "MissingMidiFile", "1", "missing.mid", nullptr, "missing.mid" },
    BadInputCase { "GarbageMidiFile", "1", "garbage.mid", nullptr, "garbage.mid" },
    BadInputCase { "DivisionZeroMidiFile", "1", "zero-division.mid", nullptr, "the MIDI file's division is 0 ticks per quarter note" },
    BadInputCase { "MissingStateFile", "1", "c-major-chord.mid", "missing.state", "missing.state" },
    BadInputCase { "GarbageStateFile", "1", "c-major-chord.mid", "garbage.mid", "garbage.mid" },
    BadInputCase { "StateFileIsAFolder", "1", "c-major-chord.mid", "folder.state", "folder.state: it is a folder" },
    BadInputCase { "StateFileNotARegularFile", "1", "c-major-chord.mid", "/dev/zero",
                   "cannot read state file /dev/zero: it is not a regular file" },
    BadInputCase { "MidiFileIsAFolder", "1", "folder.mid", nullptr, "folder.mid: it is a folder" },
    BadInputCase { "MidiFileTooLarge", "1", "huge.mid", nullptr, "huge.mid: it is larger than 33554432 bytes" },
    BadInputCase { "MidiFileOfDays", "1", "far.mid", nullptr, "far.mid: an event at tick 805306365 lies past 1024 bars of 4/4"
                                                               " (tick 393216), the longest the host plays" },
    BadInputCase { "MidiFileATickPastTheLimit", "1", "past.mid", nullptr, "past.mid: an event at tick 393217 lies past" },
    BadInputCase { "BarsPastTheLimit", "1", "c-major-chord.mid", nullptr,
                   "tonalyx-host: cannot play --bars 1025 in 4/4: 4100 quarter notes, past 1024 bars of 4/4 (4096 quarter"
                   " notes), the longest the host plays", { "--bars", "1025" } },
    BadInputCase { "LoopBarsPastTheLimit", "1", "c-major-chord.mid", nullptr,
                   "cannot play --loop-bars 1025 in 4/4: 4100 quarter notes, past", { "--loop-bars", "1025" } },
    BadInputCase { "TailPastTheLimit", "1", "c-major-chord.mid", nullptr,
                   "cannot play --tail-ms 600000 at 999 bpm: 9990 quarter notes, past", { "--bpm", "999", "--tail-ms", "600000" } },
    // Each part within the limit, together past it.
    BadInputCase { "FileAndTailPastTheLimit", "1", "limit-255.mid", nullptr,
                   "tonalyx-host: cannot play the MIDI file up to its last event (4096 quarter notes) and a tail of one bar"
                   " of 255/1 (1020 quarter notes): 5116 quarter notes in all, past 1024 bars of 4/4 (4096 quarter notes),"
                   " the longest the host plays" },
    BadInputCase { "BarsAndTailPastTheLimit", "1", "c-major-chord.mid", nullptr,
                   "cannot play --bars 1024 in 4/4 (4096 quarter notes) and --tail-ms 1000 at 120 bpm (2 quarter notes):"
                   " 4098 quarter notes in all, past", { "--bars", "1024", "--tail-ms", "1000" } },
    BadInputCase { "LoopedBarsAndTheirBarOfTailPastTheLimit", "1", "c-major-chord.mid", nullptr,
                   "cannot play --bars 1024 in 4/4 (4096 quarter notes) and a tail of one bar of 4/4 (4 quarter notes):"
                   " 4100 quarter notes in all, past", { "--loop-bars", "1", "--bars", "1024" } },
    // Where the transport rolls from and changes: c-major-chord.mid lasts 16 quarter notes.
    BadInputCase { "StopPlayWithoutItsTime", "1", "c-major-chord.mid", nullptr,
                   "bad value for --stop-play: '4' (expected AT:MS, a position in quarter notes from 0 to 4096 and a time in"
                   " milliseconds from 1 to 600000, such as 8:500)", { "--stop-play", "4" }, 2 },
    BadInputCase { "StartAtTheEnd", "1", "c-major-chord.mid", nullptr,
                   "tonalyx-host: bad value for --start-at: '16' (16 lies at or past the end of the run at 16 quarter notes)",
                   { "--start-at", "16" }, 2 },
    // From the loop's end on, the transport plays past it: to the run's end, never back into it.
    BadInputCase { "StartPastTheLoopAtTheEnd", "1", "c-major-chord.mid", nullptr,
                   "bad value for --start-at: '16' (16 lies at or past the end of the run at 16 quarter notes)",
                   { "--loop-bars", "1", "--start-at", "16" }, 2 },
    BadInputCase { "RelocateIntoTheLoopFromPastIt", "1", "c-major-chord.mid", nullptr,
                   "bad value for --relocate: '8:2' (the relocate's target 2 lies before the loop's end at 4 quarter notes:"
                   " the transport rolls past it from --start-at 4 and never comes back into the loop)",
                   { "--loop-bars", "1", "--start-at", "4", "--relocate", "8:2" }, 2 },
    BadInputCase { "JumpWithinTheLoopFromPastIt", "1", "c-major-chord.mid", nullptr,
                   "bad value for --jump: '3:6' (3 lies before the loop's end at 4 quarter notes: the transport rolls past"
                   " it from --start-at 5 and never comes back into the loop)",
                   { "--loop-bars", "1", "--start-at", "5", "--jump", "3:6" }, 2 },
    BadInputCase { "JumpWithoutItsTarget", "1", "c-major-chord.mid", nullptr,
                   "bad value for --jump: '4' (expected AT:TO, two positions in quarter notes from 0 to 4096, such as 8:2)",
                   { "--jump", "4" }, 2 },
    BadInputCase { "JumpPastTheEnd", "1", "c-major-chord.mid", nullptr,
                   "bad value for --jump: '4:20' (the jump's target 20 lies at or past the end of the run at 16 quarter notes)",
                   { "--jump", "4:20" }, 2 },
    BadInputCase { "JumpBeforeTheStart", "1", "c-major-chord.mid", nullptr,
                   "bad value for --jump: '4:2' (the rolling transport does not reach 4 before the run ends at 16 quarter"
                   " notes, after its start and the changes before)", { "--start-at", "8", "--jump", "4:2" }, 2 },
    BadInputCase { "JumpPastTheLoopsEnd", "1", "c-major-chord.mid", nullptr,
                   "bad value for --jump: '2:6' (the jump's target 6 lies at or past the loop's end at 4 quarter notes, which"
                   " the position never reaches)", { "--loop-bars", "1", "--jump", "2:6" }, 2 },
    BadInputCase { "ZeroLengthCallsOfNone", "1", "c-major-chord.mid", nullptr,
                   "bad value for --zero-length-calls: '0' (expected start, or a whole number of calls from 1 to 65536)",
                   { "--zero-length-calls", "0" }, 2 },
    BadInputCase { "ZeroLengthCallsAtStartsWhileStopped", "1", "c-major-chord.mid", nullptr,
                   "bad value for --zero-length-calls: 'start' (with --stopped the transport never starts; give a number of"
                   " calls)", { "--stopped", "--zero-length-calls", "start" }, 2 },
    BadInputCase { "StopPlayPastTheEnd", "1", "c-major-chord.mid", nullptr,
                   "bad value for --stop-play: '16.5:100' (16.5 lies at or past the end of the run at 16 quarter notes)",
                   { "--stop-play", "16.5:100" }, 2 },
    BadInputCase { "StopPlayBeforeTheStart", "1", "c-major-chord.mid", nullptr,
                   "bad value for --stop-play: '4:100' (the rolling transport does not reach 4 before the run ends at 16"
                   " quarter notes, after its start and the changes before)", { "--start-at", "8", "--stop-play", "4:100" }, 2 },
    BadInputCase { "RelocatePastTheEnd", "1", "c-major-chord.mid", nullptr,
                   "bad value for --relocate: '4:20' (the relocate's target 20 lies at or past the end of the run at 16"
                   " quarter notes)", { "--relocate", "4:20" }, 2 },
    BadInputCase { "PrerollPastALoopOfItsLength", "1", "c-major-chord.mid", nullptr,
                   "bad value for --preroll: '4000' (the loop lasts 1921 samples: a preroll runs past its end, so the loop"
                   " must last longer)",
                   { "--rate", "8000", "--bpm", "999", "--block", "8192", "--loop-bars", "1", "--preroll", "4000" }, 2 },
    BadInputCase { "StartAtWhileStopped", "1", "c-major-chord.mid", nullptr,
                   "--start-at, --stop-play, --relocate and --jump move a rolling transport: not with --stopped",
                   { "--stopped", "--start-at", "4" }, 2 },
    // A stop takes its time on the host's time line: within the limit alone, past it with the file.
    BadInputCase { "FileAndStopPastTheLimit", "1", "c-major-chord.mid", nullptr,
                   "cannot play the MIDI file up to its last event as the transport plays it (with --start-at, --stop-play,"
                   " --relocate and --jump) (", { "--bpm", "999", "--tail-ms", "0", "--stop-play", "4:300000" }, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

// In a working folder that was removed, the system would read a relative path against
// "/": each one, input or output, is refused with the reason before anything is written;
// absolute paths still work there.
TEST (HostRelativePaths, AreRefusedOnceTheWorkingFolderIsGone)
{
    const auto dir = workFolder();
    const auto at = [&dir] (const char* name) { return dir.getChildFile (name).getFullPathName(); };
    const juce::String gone = ": a relative path, and the working folder no longer exists";

    struct Row
    {
        juce::StringArray changed;   // options given instead of the absolute ones
        juce::String refusal;        // empty: accepted
    };

    const Row rows[] = {
        { { "--midi", "zzz-gone.mid" }, "zzz-gone.mid" + gone },
        { { "--plugin", "Tonalyx_1.vst3" }, "Tonalyx_1.vst3" + gone },
        { { "--out-wav", "gone.wav" }, "cannot write gone.wav" + gone },
        { { "--out-midi", "gone.mid" }, "cannot write gone.mid" + gone },
        { { "--state-out", "gone.state" }, "cannot write gone.state" + gone },
        { {}, {} },
    };

    for (const auto& row : rows)
    {
        juce::StringArray args { "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                                 "--out-midi", at ("out.mid"), "--out-wav", at ("out.wav"), "--state-out", at ("out.state") };

        for (int i = 0; i < row.changed.size(); i += 2)
            args.set (args.indexOf (row.changed[i]) + 1, row.changed[i + 1]);

        const auto label = row.changed.joinIntoString (" ");
        const auto run = runInRemovedFolder ("tonalyx-host", dir, args);

        if (row.refusal.isEmpty())
        {
            EXPECT_EQ (run.exitCode, 0) << run.output;
            EXPECT_TRUE (juce::File (at ("out.wav")).existsAsFile() && juce::File (at ("out.state")).existsAsFile());
            continue;
        }

        EXPECT_TRUE (run.exitCode > 0 && run.exitCode < 128) << label << ": exit " << run.exitCode << ": " << run.output;
        EXPECT_TRUE (run.output.contains (row.refusal)) << label << ": " << run.output;
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << label;
    }
}

// A file whose last event and tail together fill the limit plays to its end: its last
// event a quarter note before the limit, a tail of a quarter note (100 ms at 600 bpm), at
// a rate that keeps the run short.
TEST (HostLengthLimit, AFileUpToTheLimitPlaysToItsEnd)
{
    const auto dir = workFolder();
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0.0);
    track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), lastPlayedTick - 96);
    writeMidi (dir.getChildFile ("limit.mid"), track);

    const auto run = runHost ({ "--plugin", bundle ("0").getFullPathName(), "--midi", dir.getChildFile ("limit.mid").getFullPathName(),
                                "--bpm", "600", "--rate", "8000", "--block", "8192", "--tail-ms", "100",
                                "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                                "--out-wav", dir.getChildFile ("out.wav").getFullPathName() }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.value ("samples"), juce::String (1024 * 4 * 800)) << run.output;

    const auto midi = readMidi (dir.getChildFile ("out.mid"));
    ASSERT_TRUE (midi.readOk);
    const std::vector<Event> expected { { 0, { 0xb0, 7, 100 } }, { lastPlayedTick - 96, { 0xb0, 7, 90 } } };
    EXPECT_EQ (midi.nonNoteEvents(), expected);
}

//==============================================================================
// Time signatures in the input: a denominator up to 2^6 plays in bars of its own length,
// looped; any further one, a numerator of 0 or a short event is refused before the
// plug-in is loaded, with the reason (a one-bar loop at 2^30 used never to end).

struct SignatureCase
{
    std::vector<juce::uint8> data;   // the meta event's data bytes
    const char* refusal;             // null: played
};

void PrintTo (const SignatureCase& c, std::ostream* out)
{
    *out << juce::String::toHexString (c.data.data(), (int) c.data.size());
}

class HostTimeSignatureTest : public ::testing::TestWithParam<SignatureCase> {};

TEST_P (HostTimeSignatureTest, PlaysInItsBarsOrIsRefusedWithTheReason)
{
    const auto& c = GetParam();
    const auto dir = workFolder();

    juce::MidiMessageSequence track;
    std::vector<juce::uint8> meta { 0xff, 0x58, (juce::uint8) c.data.size() };
    meta.insert (meta.end(), c.data.begin(), c.data.end());
    track.addEvent (juce::MidiMessage (meta.data(), (int) meta.size(), 0.0));
    for (int note : { 60, 64, 67 })
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), 384.0);
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE (file.writeTo (bytes));
    const auto input = dir.getChildFile ("signature.mid");
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getDataSize()));

    const auto run = runHost ({ "--plugin", bundle ("0").getFullPathName(), "--midi", input.getFullPathName(),
                                "--loop-bars", "1", "--tail-ms", "0",
                                "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                                "--out-wav", dir.getChildFile ("out.wav").getFullPathName() }, 120);

    if (c.refusal != nullptr)
    {
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("tonalyx-host: cannot read MIDI file " + input.getFullPathName() + ": "
                                          + c.refusal + " at tick 0")) << run.output;
        EXPECT_FALSE (dir.getChildFile ("out.mid").exists());
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
        return;
    }

    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto midi = readMidi (dir.getChildFile ("out.mid"));
    ASSERT_TRUE (midi.readOk);
    EXPECT_EQ (midi.numerator, c.data[0]);
    EXPECT_EQ (midi.denominator, 1 << c.data[1]);

    // The host strikes the chord at the start of every pass of the one-bar loop over its
    // four quarters and releases it at the pass's end: six events in each of as many
    // passes as that bar goes into them.
    const int barTicks = 96 * 4 * c.data[0] / (1 << c.data[1]);
    const int passes = (384 + barTicks - 1) / barTicks;
    EXPECT_EQ (run.value ("midiEventsIn"), juce::String (6 * passes)) << run.output;
}

INSTANTIATE_TEST_SUITE_P (Denominators, HostTimeSignatureTest, ::testing::Values (
    SignatureCase { { 3, 0, 24, 8 }, nullptr },
    SignatureCase { { 3, 1, 24, 8 }, nullptr },
    SignatureCase { { 3, 6, 24, 8 }, nullptr },
    SignatureCase { { 3, 7, 24, 8 }, "a time signature with a denominator of 2^7, beyond the largest, 2^6 (64)" },
    SignatureCase { { 3, 30, 24, 8 }, "a time signature with a denominator of 2^30, beyond the largest, 2^6 (64)" },
    SignatureCase { { 3, 31, 24, 8 }, "a time signature with a denominator of 2^31, beyond the largest, 2^6 (64)" },
    SignatureCase { { 3, 32, 24, 8 }, "a time signature with a denominator of 2^32, beyond the largest, 2^6 (64)" },
    SignatureCase { { 3, 255, 24, 8 }, "a time signature with a denominator of 2^255, beyond the largest, 2^6 (64)" },
    SignatureCase { { 0, 2, 24, 8 }, "a time signature with a numerator of 0" },
    SignatureCase { { 3 }, "a time signature with fewer than two data bytes" }),
    [] (const auto& info)
    {
        const auto& data = info.param.data;
        return data.size() < 2 ? std::string ("OneDataByte")
                               : "Numerator" + std::to_string (data[0]) + "Power" + std::to_string (data[1]);
    });

//==============================================================================
// A saved state restores into a fresh instance.

struct StateCase
{
    const char* flavour;
    const char* root;      // the state's root element
    const char* pageAfter; // current page after playing passthrough.mid (note 5 switches), or null
};

void PrintTo (const StateCase& c, std::ostream* out) { *out << "flavour " << c.flavour; }

class HostStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P (HostStateTest, SavedStateRestoresIntoAFreshInstance)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto plugin = bundle (c.flavour).getFullPathName();
    const auto stateFile = dir.getChildFile ("saved.state").getFullPathName();

    const auto fresh = runHost ({ "--plugin", plugin, "--print-state" });
    ASSERT_EQ (fresh.exitCode, 0) << fresh.output;
    const auto freshState = printedState (fresh);
    ASSERT_NE (freshState, nullptr) << fresh.output;
    EXPECT_TRUE (freshState->hasTagName (c.root));
    if (c.pageAfter != nullptr)
        EXPECT_EQ (currentPage (*freshState), "0");

    // Note 5 in passthrough.mid switches to page 5, so the saved state differs from
    // a fresh one (the generator flavour has no pages to switch).
    const auto saved = runHost ({ "--plugin", plugin, "--midi", dataPath ("passthrough.mid"), "--tail-ms", "100",
                                  "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                                  "--out-wav", dir.getChildFile ("out.wav").getFullPathName(),
                                  "--state-out", stateFile, "--print-state" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    const auto savedState = printedState (saved);
    ASSERT_NE (savedState, nullptr) << saved.output;
    EXPECT_TRUE (savedState->hasTagName (c.root));
    if (c.pageAfter != nullptr)
        EXPECT_EQ (currentPage (*savedState), c.pageAfter);

    const auto restored = runHost ({ "--plugin", plugin, "--state-in", stateFile, "--print-state" });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    const auto restoredState = printedState (restored);
    ASSERT_NE (restoredState, nullptr) << restored.output;
    EXPECT_TRUE (restoredState->isEquivalentTo (savedState.get(), false))
        << "saved:\n" << savedState->toString() << "\nrestored:\n" << restoredState->toString();
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostStateTest, ::testing::Values (
    StateCase { "0", "Embrosa", "5" },
    StateCase { "1", "Embrosa", "5" },
    StateCase { "2", "Generator", nullptr },
    StateCase { "3", "Embrosa", "5" }));

//==============================================================================
// A host that gives its musical position rounded to its own ticks.

TEST (HostRoundedPosition, ChordsOnTheBeatPlayAsOnExactPositions)
{
    const auto dir = workFolder();

    // C-E-G on each beat of two bars, held for three quarters of a beat.
    juce::MidiMessageSequence track;
    for (int beat = 0; beat < 8; ++beat)
        for (int note : { 60, 64, 67 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), beat * 96.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note), beat * 96.0 + 72.0);
        }
    const auto input = dir.getChildFile ("beats.mid");
    writeMidi (input, track);

    // C-E-G held from the start for most of each of two bars: the pattern's own steps.
    juce::MidiMessageSequence heldTrack;
    for (int bar = 0; bar < 2; ++bar)
        for (int note : { 60, 64, 67 })
        {
            heldTrack.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), bar * 384.0);
            heldTrack.addEvent (juce::MidiMessage::noteOff (1, note), bar * 384.0 + 336.0);
        }
    const auto held = dir.getChildFile ("held.mid");
    writeMidi (held, heldTrack);

    auto play = [&] (const juce::StringArray& extra, const juce::File& from)
    {
        const auto out = dir.getChildFile ("out.mid");
        juce::StringArray args { "--plugin", bundle ("1").getFullPathName(), "--midi", from.getFullPathName(),
                                         "--rate", "48000", "--block", "1024", "--bars", "2", "--tail-ms", "0",
                                         "--out-midi", out.getFullPathName(),
                                         "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
        args.addArray (extra);
        const auto run = runHost (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readMidi (out).noteEvents();
    };

    for (const auto& file : { input, held })
    {
        SCOPED_TRACE (file.getFileName());
        const auto exact = play ({}, file);
        ASSERT_FALSE (exact.empty()) << "the chords made no notes";
        EXPECT_EQ (play ({ "--round-ppq", "1920" }, file), exact);
        // A preroll as Ardour 7 rolls one at this block size is no count-in.
        EXPECT_EQ (play ({ "--round-ppq", "1920", "--preroll", "752" }, file), exact);
    }
}

// The demo progression, its chords held legato (each chord's note-offs and the next one's
// note-ons at the same sample): a host that rounds its position plays exactly the MIDI of a
// host with exact positions at every block size, preroll and rate where the bar lines fall
// at the start of a call within the rounding, and every note ends once.
TEST (HostRoundedPosition, LegatoChordChangesPlayAsOnExactPositions)
{
    const auto dir = workFolder();
    const juce::File demo (juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/progression.mid"));

    struct Row { const char* rate; const char* block; const char* preroll; };
    const Row rows[] = { { "48000", "64", "0" }, { "48000", "128", "0" }, { "48000", "256", "0" },
                         { "96000", "128", "0" }, { "96000", "256", "0" }, { "96000", "512", "0" },
                         { "44100", "1024", "752" }, { "44100", "128", "80" }, { "48000", "2048", "1520" } };

    auto play = [&] (const Row& row, bool rounds)
    {
        const auto out = dir.getChildFile ("out.mid");
        juce::StringArray args { "--plugin", bundle ("1").getFullPathName(), "--midi", demo.getFullPathName(),
                                 "--rate", row.rate, "--block", row.block, "--bpm", "120",
                                 "--out-midi", out.getFullPathName(),
                                 "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
        if (rounds)
            args.addArray ({ "--round-ppq", "1920", "--preroll", row.preroll });
        const auto run = runHost (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readMidi (out).noteEvents();
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.rate) + " Hz, blocks of " + row.block + ", preroll " + row.preroll);
        const auto exact = play (row, false);
        const auto ons = std::count_if (exact.begin(), exact.end(), [] (const Event& e) { return (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0; });
        EXPECT_EQ (ons, 48);
        EXPECT_EQ (play (row, true), exact);
    }
}

// A loop whose end lies on a chord change: the chord on the loop's end belongs to the next
// pass, so every pass plays as the first and every note ends once.
TEST (HostLoop, AChordChangeOnTheLoopsEndPlaysEveryPassAsTheFirst)
{
    const auto dir = workFolder();
    const juce::File demo (juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/progression.mid"));
    const auto out = dir.getChildFile ("out.mid");

    const auto run = runHost ({ "--plugin", bundle ("1").getFullPathName(), "--midi", demo.getFullPathName(),
                                "--loop-bars", "2", "--bars", "8", "--out-midi", out.getFullPathName(),
                                "--out-wav", dir.getChildFile ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto events = readMidi (out).noteEvents();
    std::map<int, int> ons, offs;
    std::vector<std::vector<Event>> passes (4);
    for (const auto& e : events)
    {
        const bool on = (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0;
        ++(on ? ons : offs)[e.bytes[1]];
        const int pass = e.tick / 768;
        // The notes of a pass that end at its end go off at the next one's start.
        if (pass < 4 && ! (pass > 0 && ! on && e.tick % 768 == 0))
            passes[(size_t) pass].push_back ({ e.tick % 768, e.bytes });
    }

    EXPECT_EQ (ons, offs);
    ASSERT_FALSE (passes[0].empty());
    for (auto& pass : passes)
        std::sort (pass.begin(), pass.end());
    for (size_t p = 1; p < passes.size(); ++p)
        EXPECT_EQ (passes[p], passes[0]) << "pass " << p + 1;
}

//==============================================================================
// The tempo: the file's first one unless --bpm gives another.

TEST (HostTempo, TheFilesTempoHoldsUnlessBpmIsGiven)
{
    const auto dir = workFolder();

    struct Row
    {
        const char* name;
        double fileBpm;          // 0: the file has no tempo event
        const char* bpm;         // --bpm, or nullptr
        double played;           // the tempo played; 0: refused
    };

    for (const Row row : { Row { "file at 90", 90.0, nullptr, 90.0 },
                           Row { "file at 90, --bpm 120", 90.0, "120", 120.0 },
                           Row { "no tempo in the file", 0.0, nullptr, 120.0 },
                           Row { "file at 1500", 1500.0, nullptr, 0.0 } })
    {
        SCOPED_TRACE (row.name);

        // One bar of C-E-G; a later tempo change is not followed.
        juce::MidiMessageSequence track;
        if (row.fileBpm > 0.0)
        {
            track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / row.fileBpm)), 0.0);
            track.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 96.0);
        }
        for (int note : { 60, 64, 67 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note), 384.0);
        }
        const auto input = dir.getChildFile ("tempo.mid");
        writeMidi (input, track);

        const auto outMidi = dir.getChildFile ("out.mid");
        const auto outWav = dir.getChildFile ("out.wav");
        outMidi.deleteFile();
        outWav.deleteFile();
        juce::StringArray args { "--plugin", bundle ("0").getFullPathName(), "--midi", input.getFullPathName(),
                                 "--rate", "48000", "--tail-ms", "0",
                                 "--out-midi", outMidi.getFullPathName(), "--out-wav", outWav.getFullPathName() };
        if (row.bpm != nullptr)
            args.addArray ({ "--bpm", row.bpm });

        const auto run = runHost (args);

        if (row.played == 0.0)
        {
            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_TRUE (run.output.contains ("tempo of 1500.00 bpm lies outside 1 to 999 bpm (give one with --bpm)")) << run.output;
            EXPECT_FALSE (outWav.exists());
            continue;
        }

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_NEAR (readMidi (outMidi).secondsPerQuarter, 60.0 / row.played, 1.0e-6);
        // The file's four quarter notes at the tempo played.
        EXPECT_EQ (readWav (outWav).length, (juce::int64) std::llround (4.0 * 60.0 / row.played * 48000.0));
    }
}
