// tonalyx-host's command line: where the transport starts, how it changes while it rolls and
// how it loops.
#include <gtest/gtest.h>

#include "host/HostOptions.h"
#include "host/MidiSchedule.h"

#include <ostream>

namespace
{
// The parts of a parsed transport change that the test compares, copied out of HostOptions so a
// whole list can be compared and printed in one step.
struct Change
{
    // at is where the change happens in quarter notes. stopMs is the pause of a stop and 0
    // otherwise. to is the target position, -1 for a stop.
    double at, stopMs, to;
    // True for --jump and false for --relocate; the default lets rows for stops and relocates
    // leave it out.
    bool jump = false;

    // Compares doubles exactly; the table's values such as 1.5 and 7.25 are exact binary
    // fractions.
    bool operator== (const Change& o) const { return at == o.at && stopMs == o.stopMs && to == o.to && jump == o.jump; }
};

std::ostream& operator<< (std::ostream& out, const Change& c)
{
    // A target of 0 or more reads as a move, otherwise as a stop: {3, 250, -1} prints "stop at 3
    // for 250 ms" and {6, 0, 2, true} prints "jump 6 to 2".
    return c.to >= 0.0 ? out << (c.jump ? "jump " : "relocate ") << c.at << " to " << c.to
                       : out << "stop at " << c.at << " for " << c.stopMs << " ms";
}

// The loop as read: its points (0 to 0 without --loop), the run past its end (below 0: the
// preroll's) and whether calls are cut at its end.
struct LoopRead
{
    double from = 0.0, to = 0.0;
    int runPast = -1;
    bool uncut = false;
};

// One parse case: the arguments after the playing run's, the exact error text expected, and, for
// accepted rows, the value each option field must hold. Trailing fields left out keep the values a
// run without those options reads.
struct OptionsCase
{
    const char* name;
    std::vector<const char*> args;      // after a playing run's plug-in, input and outputs
    const char* error;                  // empty: accepted
    // --start-at in quarter notes, 0 when not given.
    double startAt = 0.0;
    // --stop-play, --relocate and --jump in one list, in the order given on the command line.
    std::vector<Change> changes {};
    // --preroll in samples, 0 to 65536, read apart from --block, so 768 with a block of 512 is
    // accepted in either order.
    int preroll = 0;
    // Set by --zero-length-calls start, which --stopped refuses because the transport never
    // starts.
    bool zeroCallAtStarts = false;
    // --zero-length-calls N, 1 to 65536. A later --zero-length-calls replaces an earlier 'start'
    // and clears zeroCallAtStarts.
    int zeroCallEvery = 0;
    // --loop gives from and to. --loop-bars leaves both at 0, and the two options refuse each
    // other in either order.
    LoopRead loop {};
    // --new-thread-every N, 1 to 65536.
    int newThreadEvery = 0;
};

// Makes gtest name a failing row by its name instead of dumping its bytes.
void PrintTo (const OptionsCase& c, std::ostream* out) { *out << c.name; }

// Puts plug-in, MIDI input and both output paths in the temp folder ahead of the row's arguments,
// so each row parses as a playing run.
juce::StringArray playingRun (const std::vector<const char*>& more)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::StringArray args { "--plugin", folder.getChildFile ("T.vst3").getFullPathName(),
                             "--midi", folder.getChildFile ("in.mid").getFullPathName(),
                             "--out-midi", folder.getChildFile ("out.mid").getFullPathName(),
                             "--out-wav", folder.getChildFile ("out.wav").getFullPathName() };
    for (const auto* arg : more)
        args.add (arg);
    return args;
}

// Runs AreReadOrRefusedWithTheReason once for each OptionsCase row below, named by the row's name.
class HostTransportOptionsTest : public ::testing::TestWithParam<OptionsCase> {};
}

TEST_P (HostTransportOptionsTest, AreReadOrRefusedWithTheReason)
{
    const auto& c = GetParam();

    HostOptions options;
    // parseHostOptions returns the empty string when it accepts the arguments and the full refusal
    // text otherwise.
    EXPECT_EQ (parseHostOptions (playingRun (c.args), options), juce::String (c.error));
    // Refused rows stop here: the fields of a refused parse are not checked.
    if (juce::String (c.error).isNotEmpty())
        return;

    EXPECT_EQ (options.startAt, c.startAt);
    std::vector<Change> changes;
    // Copies the parsed changes into Change so they compare and print with the operators above,
    // keeping their order.
    for (const auto& change : options.changes)
        changes.push_back ({ change.at, change.stopMs, change.to, change.jump });
    EXPECT_EQ (changes, c.changes);
    EXPECT_EQ (options.preroll, c.preroll);
    EXPECT_EQ (options.zeroCallAtStarts, c.zeroCallAtStarts);
    EXPECT_EQ (options.zeroCallEvery, c.zeroCallEvery);
    // With --loop-bars the points stay 0, as without any loop; the bars are not among the fields
    // compared.
    EXPECT_EQ (options.loopFrom, c.loop.from);
    EXPECT_EQ (options.loopTo, c.loop.to);
    // -1 unless --loop-run-past is given. Since that option is refused without a loop and with
    // --loop-uncut, a value here in an accepted row comes with a cut loop.
    EXPECT_EQ (options.loopRunPast, c.loop.runPast);
    // --loop-uncut is accepted before or after the loop option, and refused without one.
    EXPECT_EQ (options.loopUncut, c.loop.uncut);
    EXPECT_EQ (options.newThreadEvery, c.newThreadEvery);
}

// Each row gives its arguments and either the exact refusal or the fields read. Positions are
// decimals from 0 to 4096 quarter notes, and a position below 0, past 4096 or written with an
// exponent such as 1e2 is refused, as is a missing or extra ':' part. A stop needs 1 to 600000 ms.
// Each of --start-at, --stop-play, --relocate and --jump refuses --stopped, before or after it. A
// loop's end must lie after its start, and --out-ppq takes 1 to 32767.
INSTANTIATE_TEST_SUITE_P (Rows, HostTransportOptionsTest, ::testing::Values (
    OptionsCase { "NoChange", {}, "" },
    OptionsCase { "StartAtABar", { "--start-at", "4" }, "", 4.0 },
    OptionsCase { "StartAtAFraction", { "--start-at", "2.25" }, "", 2.25 },
    OptionsCase { "StopsAndRelocatesInTheOrderGiven",
                  { "--stop-play", "3:250", "--relocate", "8:2", "--stop-play", "1.5:1", "--relocate", "0:4096" }, "", 0.0,
                  { { 3.0, 250.0, -1.0 }, { 8.0, 0.0, 2.0 }, { 1.5, 1.0, -1.0 }, { 0.0, 0.0, 4096.0 } } },
    OptionsCase { "StartAtBelowZero", { "--start-at", "-1" },
                  "bad value for --start-at: '-1' (expected a position in quarter notes from 0 to 4096)" },
    OptionsCase { "StartAtAsAnExponent", { "--start-at", "1e2" },
                  "bad value for --start-at: '1e2' (expected a position in quarter notes from 0 to 4096)" },
    OptionsCase { "StartAtPastTheLongestRun", { "--start-at", "4096.5" },
                  "bad value for --start-at: '4096.5' (expected a position in quarter notes from 0 to 4096)" },
    OptionsCase { "StopPlayWithoutItsTime", { "--stop-play", "3" },
                  "bad value for --stop-play: '3' (expected AT:MS, a position in quarter notes from 0 to 4096 and a time in"
                  " milliseconds from 1 to 600000, such as 8:500)" },
    OptionsCase { "StopPlayWithoutItsPosition", { "--stop-play", ":250" },
                  "bad value for --stop-play: ':250' (expected AT:MS, a position in quarter notes from 0 to 4096 and a time in"
                  " milliseconds from 1 to 600000, such as 8:500)" },
    OptionsCase { "StopPlayOfNoTime", { "--stop-play", "3:0" },
                  "bad value for --stop-play: '3:0' (expected AT:MS, a position in quarter notes from 0 to 4096 and a time in"
                  " milliseconds from 1 to 600000, such as 8:500)" },
    OptionsCase { "StopPlayOfThreeParts", { "--stop-play", "3:250:1" },
                  "bad value for --stop-play: '3:250:1' (expected AT:MS, a position in quarter notes from 0 to 4096 and a time"
                  " in milliseconds from 1 to 600000, such as 8:500)" },
    OptionsCase { "StopPlayTooLong", { "--stop-play", "3:600001" },
                  "bad value for --stop-play: '3:600001' (expected AT:MS, a position in quarter notes from 0 to 4096 and a time"
                  " in milliseconds from 1 to 600000, such as 8:500)" },
    OptionsCase { "RelocateBelowZero", { "--relocate", "8:-2" },
                  "bad value for --relocate: '8:-2' (expected AT:TO, two positions in quarter notes from 0 to 4096, such as 8:2)" },
    OptionsCase { "RelocateOfWords", { "--relocate", "eight:two" },
                  "bad value for --relocate: 'eight:two' (expected AT:TO, two positions in quarter notes from 0 to 4096, such as"
                  " 8:2)" },
    OptionsCase { "RelocatePastTheLongestRun", { "--relocate", "4097:0" },
                  "bad value for --relocate: '4097:0' (expected AT:TO, two positions in quarter notes from 0 to 4096, such as"
                  " 8:2)" },
    OptionsCase { "RelocateWhileStopped", { "--stopped", "--relocate", "8:2" },
                  "--start-at, --stop-play, --relocate and --jump move a rolling transport: not with --stopped" },
    OptionsCase { "StartAtWhileStopped", { "--start-at", "4", "--stopped" },
                  "--start-at, --stop-play, --relocate and --jump move a rolling transport: not with --stopped" },
    OptionsCase { "JumpsAmongTheChangesInTheOrderGiven", { "--jump", "6:2", "--relocate", "8:2.5", "--jump", "1:7.25" }, "", 0.0,
                  { { 6.0, 0.0, 2.0, true }, { 8.0, 0.0, 2.5 }, { 1.0, 0.0, 7.25, true } } },
    OptionsCase { "JumpWithoutItsTarget", { "--jump", "6" },
                  "bad value for --jump: '6' (expected AT:TO, two positions in quarter notes from 0 to 4096, such as 8:2)" },
    OptionsCase { "JumpBelowZero", { "--jump", "6:-0.2" },
                  "bad value for --jump: '6:-0.2' (expected AT:TO, two positions in quarter notes from 0 to 4096, such as 8:2)" },
    OptionsCase { "JumpWhileStopped", { "--stopped", "--jump", "8:2" },
                  "--start-at, --stop-play, --relocate and --jump move a rolling transport: not with --stopped" },
    OptionsCase { "PrerollOfTwoBlocks", { "--block", "256", "--preroll", "512" }, "", 0.0, {}, 512 },
    OptionsCase { "PrerollOfABlockAndAHalf", { "--preroll", "768", "--block", "512" }, "", 0.0, {}, 768 },
    OptionsCase { "PrerollPastTheLongest", { "--preroll", "65537" },
                  "bad value for --preroll: '65537' (expected a whole number from 0 to 65536)" },
    OptionsCase { "OutputDivisionOfNone", { "--out-ppq", "0" },
                  "bad value for --out-ppq: '0' (expected a whole number from 1 to 32767)" },
    OptionsCase { "OutputDivisionPastAMidiFiles", { "--out-ppq", "32768" },
                  "bad value for --out-ppq: '32768' (expected a whole number from 1 to 32767)" },
    OptionsCase { "ZeroLengthCallsAtStarts", { "--zero-length-calls", "start" }, "", 0.0, {}, 0, true },
    OptionsCase { "ZeroLengthCallsEveryFourthCall", { "--zero-length-calls", "4" }, "", 0.0, {}, 0, false, 4 },
    OptionsCase { "ZeroLengthCallsTheLastGivenHolds", { "--zero-length-calls", "start", "--zero-length-calls", "1" }, "", 0.0,
                  {}, 0, false, 1 },
    OptionsCase { "ZeroLengthCallsEveryCallWhileStopped", { "--stopped", "--zero-length-calls", "1" }, "", 0.0, {}, 0, false, 1 },
    OptionsCase { "ZeroLengthCallsOfNone", { "--zero-length-calls", "0" },
                  "bad value for --zero-length-calls: '0' (expected start, or a whole number of calls from 1 to 65536)" },
    OptionsCase { "ZeroLengthCallsOfAWord", { "--zero-length-calls", "starts" },
                  "bad value for --zero-length-calls: 'starts' (expected start, or a whole number of calls from 1 to 65536)" },
    OptionsCase { "ZeroLengthCallsAtStartsWhileStopped", { "--zero-length-calls", "start", "--stopped" },
                  "bad value for --zero-length-calls: 'start' (with --stopped the transport never starts; give a number of"
                  " calls)" },
    OptionsCase { "LoopBetweenQuarters", { "--loop", "2.25:4.25" }, "", 0.0, {}, 0, false, 0, { 2.25, 4.25 } },
    OptionsCase { "LoopFromZeroToTheLongestRun", { "--loop", "0:4096" }, "", 0.0, {}, 0, false, 0, { 0.0, 4096.0 } },
    OptionsCase { "LoopOfASixteenthRunningPastWithAPreroll", { "--loop", "1.5:1.75", "--preroll", "512", "--loop-run-past", "128" },
                  "", 0.0, {}, 512, false, 0, { 1.5, 1.75, 128 } },
    // 0 cuts the wrap's call at the loop's end, whatever the preroll.
    OptionsCase { "LoopRunPastOfNoneWithAPreroll", { "--loop-bars", "2", "--preroll", "512", "--loop-run-past", "0" },
                  "", 0.0, {}, 512, false, 0, { 0.0, 0.0, 0 } },
    OptionsCase { "LoopUncut", { "--loop-uncut", "--loop", "3:3.25", "--preroll", "256" }, "", 0.0, {}, 256, false, 0,
                  { 3.0, 3.25, -1, true } },
    OptionsCase { "LoopBarsUncut", { "--loop-bars", "1", "--loop-uncut" }, "", 0.0, {}, 0, false, 0, { 0.0, 0.0, -1, true } },
    OptionsCase { "LoopEndingAtItsStart", { "--loop", "4:4" },
                  "bad value for --loop: '4:4' (its end 4 does not lie after its start 4: the loop would play nothing)" },
    OptionsCase { "LoopEndingBeforeItsStart", { "--loop", "4.5:2.25" },
                  "bad value for --loop: '4.5:2.25' (its end 2.25 does not lie after its start 4.5: the loop would play"
                  " nothing)" },
    OptionsCase { "LoopWithoutItsEnd", { "--loop", "2" },
                  "bad value for --loop: '2' (expected FROM:TO, two positions in quarter notes from 0 to 4096, such as"
                  " 2.25:4.25)" },
    OptionsCase { "LoopFromBelowZero", { "--loop", "-1:2" },
                  "bad value for --loop: '-1:2' (expected FROM:TO, two positions in quarter notes from 0 to 4096, such as"
                  " 2.25:4.25)" },
    OptionsCase { "LoopPastTheLongestRun", { "--loop", "4000:4096.5" },
                  "bad value for --loop: '4000:4096.5' (expected FROM:TO, two positions in quarter notes from 0 to 4096, such"
                  " as 2.25:4.25)" },
    OptionsCase { "LoopOfThreePoints", { "--loop", "1:2:3" },
                  "bad value for --loop: '1:2:3' (expected FROM:TO, two positions in quarter notes from 0 to 4096, such as"
                  " 2.25:4.25)" },
    OptionsCase { "LoopAndLoopBars", { "--loop-bars", "2", "--loop", "2:4" },
                  "bad value for --loop: '2:4' (--loop-bars gives a loop too: give one of them)" },
    OptionsCase { "LoopBarsAfterLoop", { "--loop", "2:4", "--loop-bars", "2" },
                  "bad value for --loop: '2:4' (--loop-bars gives a loop too: give one of them)" },
    OptionsCase { "LoopRunPastPastTheLongest", { "--loop-bars", "1", "--loop-run-past", "65537" },
                  "bad value for --loop-run-past: '65537' (expected a whole number from 0 to 65536)" },
    OptionsCase { "LoopRunPastBelowZero", { "--loop-bars", "1", "--loop-run-past", "-1" },
                  "bad value for --loop-run-past: '-1' (expected a whole number from 0 to 65536)" },
    OptionsCase { "LoopRunPastWithoutALoop", { "--loop-run-past", "256" },
                  "bad value for --loop-run-past: '256' (there is no loop to run past: give --loop or --loop-bars)" },
    OptionsCase { "LoopRunPastOfAnUncutLoop", { "--loop", "0:1", "--loop-uncut", "--loop-run-past", "0" },
                  "bad value for --loop-run-past: '0' (with --loop-uncut no call is cut at the loop's end, so none runs a"
                  " number of samples past it)" },
    OptionsCase { "LoopUncutWithoutALoop", { "--loop-uncut", "--preroll", "256" },
                  "--loop-uncut is for a loop: give --loop or --loop-bars" },
    OptionsCase { "NewThreadEveryThirtySeventhCall", { "--new-thread-every", "37" }, "", 0.0, {}, 0, false, 0, {}, 37 },
    OptionsCase { "NewThreadForEveryCall", { "--zero-length-calls", "1", "--new-thread-every", "1" }, "", 0.0, {}, 0, false, 1,
                  {}, 1 },
    OptionsCase { "NewThreadEveryOfNone", { "--new-thread-every", "0" },
                  "bad value for --new-thread-every: '0' (expected a whole number from 1 to 65536)" },
    OptionsCase { "NewThreadEveryPastTheMost", { "--new-thread-every", "65537" },
                  "bad value for --new-thread-every: '65537' (expected a whole number from 1 to 65536)" }),
    [] (const auto& info) { return std::string (info.param.name); });

namespace
{
// What the host refuses of a loop once the tempo, the rate and the file are known, over a
// file of 16 quarter notes of 4/4 (empty: accepted).
struct TimeLineCase
{
    const char* name;
    // Passed after the playing run's files. Every row here parses, so each refusal comes from the
    // plan, not the parser.
    std::vector<const char*> args;
    // The exact text of plan.refusal(); empty means the plan must accept and have spans to play.
    const char* refusal;
};

void PrintTo (const TimeLineCase& c, std::ostream* out) { *out << c.name; }

// Runs IsPlayedOrRefusedWithTheReason once for each TimeLineCase row below.
class HostLoopTimeLineTest : public ::testing::TestWithParam<TimeLineCase> {};
}

// Asserts that the parse succeeds, then builds the plan over a one-note file and compares its
// refusal, whose text cites the tempo, rate and positions it was judged by.
TEST_P (HostLoopTimeLineTest, IsPlayedOrRefusedWithTheReason)
{
    const auto& c = GetParam();
    HostOptions options;
    ASSERT_EQ (parseHostOptions (playingRun (c.args), options), juce::String());

    InputMidi input;
    input.events.emplace_back (0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    // The note off at 16 makes the run end at quarter 16, the end that refusals such as a jump
    // past it cite.
    input.events.emplace_back (16.0, juce::MidiMessage::noteOff (1, 60));

    // transportSettingsOf combines the parsed options with the input file; the plan is judged from
    // these settings.
    const TransportPlan plan (transportSettingsOf (options, input));
    // A jump must move by a sample and land before the run's end and any loop's end. At 22050
    // samples a quarter, 4:4.00001 moves 0.22 samples and is refused, while 4:4.0001 moves 2.2 and
    // passes; a relocate to where it stands, 4:4, is accepted. A change before the loop counts
    // only if the transport reaches it: from --start-at 3 inside the loop, 1 is reached only after
    // a relocate to 0.5.
    EXPECT_EQ (plan.refusal(), juce::String (c.refusal));
    // An accepted plan must play something.
    if (juce::String (c.refusal).isEmpty())
        EXPECT_FALSE (plan.spans().empty());
}

// Without --bpm or --rate the plan uses 120 bpm and 44100 Hz, as the uncut row's message shows. A
// quarter then lasts 22050 samples, and the loop 2.25:2.5 lasts 5512.5, shown as 5512. A run past
// of 5511 fits within it and 5512 does not, and a preroll of 8192 overruns it unless the run past
// is 0 or the loop is uncut. Started past the loop at 6, the transport may jump to the loop's end
// at 4.25 but not back into it.
INSTANTIATE_TEST_SUITE_P (Rows, HostLoopTimeLineTest, ::testing::Values (
    // A sixty-fourth of a quarter at 8 kHz and 999 bpm: 7.5 samples.
    TimeLineCase { "LoopOfSomeSamples", { "--loop", "1:1.015625", "--rate", "8000", "--bpm", "999" }, "" },
    TimeLineCase { "LoopShorterThanASample", { "--loop", "1:1.0001", "--rate", "8000", "--bpm", "999" },
                   "bad value for --loop: '1:1.0001' (the loop lasts 0.05 samples at 999 bpm and 8000 Hz: it must last a sample"
                   " at least)" },
    TimeLineCase { "UncutLoopShorterThanASample", { "--loop", "2:2.00004", "--loop-uncut" },
                   "bad value for --loop: '2:2.00004' (the loop lasts 0.88 samples at 120 bpm and 44100 Hz: it must last a"
                   " sample at least)" },
    // A sixteenth at 44.1 kHz and 120 bpm lasts 5512.5 samples.
    TimeLineCase { "RunPastWithinASixteenth", { "--loop", "2.25:2.5", "--loop-run-past", "5511" }, "" },
    TimeLineCase { "RunPastOfASixteenth", { "--loop", "2.25:2.5", "--loop-run-past", "5512" },
                   "bad value for --loop-run-past: '5512' (the loop lasts 5512 samples: a wrap's call runs that many past its"
                   " end, so the loop must last longer)" },
    TimeLineCase { "PrerollOfASixteenthRunningPastNone", { "--loop", "2.25:2.5", "--preroll", "8192", "--loop-run-past", "0" },
                   "" },
    TimeLineCase { "PrerollOfASixteenth", { "--loop", "2.25:2.5", "--preroll", "8192" },
                   "bad value for --preroll: '8192' (the loop lasts 5512 samples: a preroll runs past its end, so the loop"
                   " must last longer)" },
    TimeLineCase { "PrerollOfASixteenthUncut", { "--loop", "2.25:2.5", "--preroll", "8192", "--loop-uncut" }, "" },
    // The changes' positions: before the loop's start (in the first time through), within it,
    // never at or past its end while it wraps.
    TimeLineCase { "ChangesBeforeAndWithinTheLoop", { "--loop", "2.25:4.25", "--stop-play", "1:100", "--jump", "3:0.5",
                                                      "--relocate", "2.5:4" }, "" },
    TimeLineCase { "StopAtTheLoopsEnd", { "--loop", "2.25:4.25", "--stop-play", "4.25:100" },
                   "bad value for --stop-play: '4.25:100' (4.25 lies at or past the loop's end at 4.25 quarter notes, which"
                   " the position never reaches)" },
    TimeLineCase { "JumpThatDoesNotMove", { "--jump", "4:4" },
                   "bad value for --jump: '4:4' (the jump's target lies at the sample it jumps from: the transport would"
                   " not move)" },
    TimeLineCase { "JumpWithinASample", { "--jump", "4:4.00001" },
                   "bad value for --jump: '4:4.00001' (the jump's target lies at the sample it jumps from: the transport"
                   " would not move)" },
    // A position shown to three decimals that rounds to a whole quarter shows no point.
    TimeLineCase { "JumpPastTheRunsEndByAHair", { "--jump", "3:16.0001" },
                   "bad value for --jump: '3:16.0001' (the jump's target 16 lies at or past the end of the run at 16"
                   " quarter notes)" },
    TimeLineCase { "JumpOfTwoSamples", { "--jump", "4:4.0001" }, "" },
    TimeLineCase { "RelocateToWhereItStops", { "--relocate", "4:4" }, "" },
    TimeLineCase { "JumpPastTheLoopsEnd", { "--loop", "2.25:4.25", "--jump", "3:5" },
                   "bad value for --jump: '3:5' (the jump's target 5 lies at or past the loop's end at 4.25 quarter notes,"
                   " which the position never reaches)" },
    // Before the loop's start the transport is only in the first time through.
    TimeLineCase { "StopBeforeTheLoopFromWithinIt", { "--loop", "2.25:4.25", "--start-at", "3", "--stop-play", "1:100" },
                   "bad value for --stop-play: '1:100' (the rolling transport does not reach 1 before the run ends at 16"
                   " quarter notes, after its start and the changes before)" },
    TimeLineCase { "StopBeforeTheLoopAfterARelocateThere", { "--loop", "2.25:4.25", "--start-at", "3", "--relocate", "4:0.5",
                                                            "--stop-play", "1:100" }, "" },
    // Started past the loop's end, the transport plays on there: shown, never wrapped.
    TimeLineCase { "StartPastTheLoop", { "--loop", "2.25:4.25", "--start-at", "6", "--jump", "7:4.25" }, "" },
    TimeLineCase { "StartPastTheLoopJumpingIntoIt", { "--loop", "2.25:4.25", "--start-at", "6", "--jump", "7:3" },
                   "bad value for --jump: '7:3' (the jump's target 3 lies before the loop's end at 4.25 quarter notes: the"
                   " transport rolls past it from --start-at 6 and never comes back into the loop)" }),
    [] (const auto& info) { return std::string (info.param.name); });
