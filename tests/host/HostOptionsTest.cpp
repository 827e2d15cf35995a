// tonalyx-host's command line: where the transport starts and how it changes while it rolls.
#include <gtest/gtest.h>

#include "host/HostOptions.h"

#include <ostream>

namespace
{
struct Change
{
    double at, stopMs, to;

    bool operator== (const Change& o) const { return at == o.at && stopMs == o.stopMs && to == o.to; }
};

std::ostream& operator<< (std::ostream& out, const Change& c)
{
    return c.to >= 0.0 ? out << "relocate " << c.at << " to " << c.to : out << "stop at " << c.at << " for " << c.stopMs << " ms";
}

struct OptionsCase
{
    const char* name;
    std::vector<const char*> args;      // after a playing run's plug-in, input and outputs
    const char* error;                  // empty: accepted
    double startAt = 0.0;
    std::vector<Change> changes {};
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
        changes.push_back ({ change.at, change.stopMs, change.to });
    EXPECT_EQ (changes, c.changes);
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
                  "--start-at, --stop-play and --relocate move a rolling transport: not with --stopped" },
    OptionsCase { "StartAtWhileStopped", { "--start-at", "4", "--stopped" },
                  "--start-at, --stop-play and --relocate move a rolling transport: not with --stopped" }),
    [] (const auto& info) { return std::string (info.param.name); });
