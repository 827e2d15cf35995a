// tonalyx-host's command line: where the transport starts and how it changes while it rolls.
#include <gtest/gtest.h>

#include "host/HostOptions.h"

#include <ostream>

namespace
{
struct Change
{
    double at, stopMs, to;
    bool jump = false;

    bool operator== (const Change& o) const { return at == o.at && stopMs == o.stopMs && to == o.to && jump == o.jump; }
};

std::ostream& operator<< (std::ostream& out, const Change& c)
{
    return c.to >= 0.0 ? out << (c.jump ? "jump " : "relocate ") << c.at << " to " << c.to
                       : out << "stop at " << c.at << " for " << c.stopMs << " ms";
}

struct OptionsCase
{
    const char* name;
    std::vector<const char*> args;      // after a playing run's plug-in, input and outputs
    const char* error;                  // empty: accepted
    double startAt = 0.0;
    std::vector<Change> changes {};
    int preroll = 0;
    bool zeroCallAtStarts = false;
    int zeroCallEvery = 0;
};

void PrintTo (const OptionsCase& c, std::ostream* out) { *out << c.name; }

class HostTransportOptionsTest : public ::testing::TestWithParam<OptionsCase> {};
}

TEST_P (HostTransportOptionsTest, AreReadOrRefusedWithTheReason)
{
    const auto& c = GetParam();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::StringArray args { "--plugin", folder.getChildFile ("T.vst3").getFullPathName(),
                             "--midi", folder.getChildFile ("in.mid").getFullPathName(),
                             "--out-midi", folder.getChildFile ("out.mid").getFullPathName(),
                             "--out-wav", folder.getChildFile ("out.wav").getFullPathName() };
    for (const auto* arg : c.args)
        args.add (arg);

    HostOptions options;
    EXPECT_EQ (parseHostOptions (args, options), juce::String (c.error));
    if (juce::String (c.error).isNotEmpty())
        return;

    EXPECT_EQ (options.startAt, c.startAt);
    std::vector<Change> changes;
    for (const auto& change : options.changes)
        changes.push_back ({ change.at, change.stopMs, change.to, change.jump });
    EXPECT_EQ (changes, c.changes);
    EXPECT_EQ (options.preroll, c.preroll);
    EXPECT_EQ (options.zeroCallAtStarts, c.zeroCallAtStarts);
    EXPECT_EQ (options.zeroCallEvery, c.zeroCallEvery);
}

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
                  " calls)" }),
    [] (const auto& info) { return std::string (info.param.name); });
