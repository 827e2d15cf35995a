// The products in time through tonalyx-host wherever a run starts, in hosts that round their
// position to grids of 1/480 to 1/3840 of a quarter note (with input placed by the rounded
// position too), with calls of no samples, and in loops between quarter notes, loops that run
// past their end and loops shorter than a call.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "support/HostRunner.h"
#include "support/ProductRuns.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace hosttest;
using namespace producttest;

namespace
{
// C-E-G on every even quarter note of 64 (`offset` ticks after it), each released 1.75
// quarters later.
juce::File evenQuarterChords (const juce::File& dir, int offset)
{
    juce::MidiMessageSequence track;
    for (int q = 0; q < 64; q += 2)
        for (int note : { 60, 64, 67 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), q * 96.0 + offset);
            track.addEvent (juce::MidiMessage::noteOff (1, note), q * 96.0 + offset + 168.0);
        }
    track.updateMatchedPairs();
    const auto file = dir.getChildFile ("even-quarters.mid");
    writeMidi (file, track);
    return file;
}

// The events of one pitch grouped by chord: each group starts at a note-on more than 1.5
// quarter notes after the last group's first, with its events' ticks (of a file of
// `ticksPerQuarter`) from there.
std::vector<std::pair<int, std::vector<std::pair<bool, int>>>> chordSteps (const std::vector<Event>& notes, int pitch,
                                                                           int ticksPerQuarter = 96)
{
    std::vector<std::pair<int, std::vector<std::pair<bool, int>>>> groups;
    for (const auto& e : notes)
    {
        if (e.bytes[1] != pitch)
            continue;
        if (isOn (e) && (groups.empty() || e.tick - groups.back().first > ticksPerQuarter * 3 / 2))
            groups.push_back ({ e.tick, {} });
        if (! groups.empty())
            groups.back().second.push_back ({ isOn (e), e.tick - groups.back().first });
    }
    return groups;
}

//==============================================================================
// Every chord's steps keep their distance from its strike, the first chord after a run's start
// too: after a fresh roll between quarter notes, a preroll, a stop and play, a relocate; and
// every chord strikes where it comes, one at the run's tick 0 too. The output is read at a
// tenth of a tick: in a host that rounds its position, a tick that begins near a call's end
// waits for the next call (for input placed by the rounded position), a fraction of a tick.
constexpr int fineTicks = 960;
// How far a step may lie from the same step of another chord, in tenths of a tick: the wait
// of a tick near a call's end (at most a step of the coarsest grid, 1/480 of a quarter note,
// and the rounding of a host's jump target) and the output's rounding.
constexpr int stepTolerance = 4;

::testing::AssertionResult sameSteps (const std::vector<std::pair<bool, int>>& steps,
                                      const std::vector<std::pair<bool, int>>& reference)
{
    bool same = steps.size() == reference.size();
    for (size_t k = 0; same && k < steps.size(); ++k)
        same = steps[k].first == reference[k].first && std::abs (steps[k].second - reference[k].second) <= stepTolerance;
    if (same)
        return ::testing::AssertionSuccess();

    auto failure = ::testing::AssertionFailure() << "steps in tenths of a tick (on/off, from the strike):";
    for (const auto& s : steps)
        failure << " " << (s.first ? "on" : "off") << s.second;
    failure << "; the reference:";
    for (const auto& s : reference)
        failure << " " << (s.first ? "on" : "off") << s.second;
    return failure;
}

struct StartCase
{
    Setting setting;
    const char* options;
    int offset = 0;   // the chords come this many ticks after their quarter notes
};

void PrintTo (const StartCase& c, std::ostream* out)
{
    *out << describe (c.setting) << ", " << c.options << ", chords " << c.offset << " tick(s) after the quarter";
}

class FirstChordHost : public ::testing::TestWithParam<StartCase> {};

TEST_P (FirstChordHost, KeepsTheStepsOfEveryLaterChord)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    juce::StringArray args;
    args.addTokens (c.options, " ", {});
    args.addArray ({ "--bars", "12", "--out-ppq", juce::String (fineTicks) });
    const auto notes = runs.play (args, evenQuarterChords (runs.dir, c.offset));
    expectEveryNoteEndsOnce (notes);

    // A stop or a relocate cuts the chord it falls in: where the roll from 0 reaches it.
    double cut = -1.0, start = 0.0;
    for (int k = 0; k + 1 < args.size(); ++k)
    {
        if (args[k] == "--stop-play" || args[k] == "--relocate")
            cut = args[k + 1].upToFirstOccurrenceOf (":", false, false).getDoubleValue() * fineTicks;
        if (args[k] == "--start-at")
            start = args[k + 1].getDoubleValue();
    }

    // Within each roll (before and after a stop or a relocate), the steps of a chord in the
    // middle of it; every chord that lies whole within the roll has them, its first one too.
    const auto groups = chordSteps (notes, 60, fineTicks);
    ASSERT_GT (groups.size(), 8u);
    std::vector<std::vector<size_t>> rolls (1);
    for (size_t g = 0; g + 1 < groups.size(); ++g)
    {
        if (cut >= 0.0 && groups[g].first <= cut && cut < groups[g].first + 2.0 * fineTicks)
        {
            rolls.emplace_back();
            continue;
        }
        rolls.back().push_back (g);
    }

    for (const auto& roll : rolls)
    {
        if (roll.size() < 3)
            continue;
        const auto& reference = groups[roll[roll.size() / 2]].second;
        ASSERT_GE (reference.size(), 4u);
        for (auto g : roll)
            EXPECT_TRUE (sameSteps (groups[g].second, reference)) << "the chord struck at tick " << groups[g].first * 96.0 / fineTicks;
    }
    EXPECT_GE (rolls.back().size(), 3u);

    // In a roll from `start`, each chord strikes where it comes.
    if (cut < 0.0)
        for (const auto& group : groups)
        {
            const auto position = (juce::int64) std::llround (group.first + start * fineTicks) - c.offset * fineTicks / 96;
            const auto past = (position + stepTolerance) % (2 * fineTicks) - stepTolerance;
            EXPECT_LE (std::abs (past), stepTolerance) << "the chord struck at tick " << group.first * 96.0 / fineTicks;
        }
}

std::vector<StartCase> startCases()
{
    std::vector<StartCase> all;
    for (const char* flavour : { "1", "0" })
    {
        all.push_back ({ { flavour, 120.0, 44100.0, 512 }, "--start-at 9.5" });
        all.push_back ({ { flavour, 110.0, 48000.0, 1024 }, "--start-at 9.7393 --preroll 752" });
        all.push_back ({ { flavour, 120.0, 48000.0, 1000 }, "--stop-play 9.1733:300" });
        all.push_back ({ { flavour, 120.0, 44100.0, 512 }, "--relocate 12.3:21.75" });
        all.push_back ({ { flavour, 137.0, 44100.0, 256 }, "--start-at 9.5 --round-ppq 1920" });
        all.push_back ({ { flavour, 110.0, 48000.0, 128 }, "--relocate 12.3:21.75 --round-ppq 960 --preroll 40" });
        all.push_back ({ { flavour, 120.0, 48000.0, 1024 }, "--start-at 10 --preroll 752 --round-ppq 1920" });
        // the chords on the run's tick 0, one tick after the quarter note
        all.push_back ({ { flavour, 120.0, 44100.0, 512 }, "--start-at 9.5", 1 });
        all.push_back ({ { flavour, 110.0, 48000.0, 1024 }, "--start-at 9.7393 --preroll 752 --round-ppq 1920", 1 });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, FirstChordHost, ::testing::ValuesIn (startCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });

//==============================================================================
// A call of no samples changes nothing, in every product, in a host that rounds its position
// and in one that does not: whether it carries the next call's position or the last one's.
struct ZeroCallCase
{
    Setting setting;
    const char* options;
};

void PrintTo (const ZeroCallCase& c, std::ostream* out) { *out << describe (c.setting) << ", " << c.options; }

class CallsOfNoSamplesHost : public ::testing::TestWithParam<ZeroCallCase> {};

TEST_P (CallsOfNoSamplesHost, ChangeNothing)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    juce::StringArray args;
    args.addTokens (c.options, " ", {});

    const auto plain = runs.play (args);
    ASSERT_GT (noteOns (plain, 0.0, 1.0e9).size(), 10u);
    for (const char* every : { "1", "3", "start" })
    {
        auto withZero = args;
        withZero.addArray ({ "--zero-length-calls", every });
        EXPECT_EQ (runs.play (withZero), plain) << "--zero-length-calls " << every;
    }
}

std::vector<ZeroCallCase> zeroCallCases()
{
    std::vector<ZeroCallCase> all;
    for (const char* flavour : { "1", "0", "2" })
    {
        all.push_back ({ { flavour, 137.0, 44100.0, 64 }, "--round-ppq 1920" });
        all.push_back ({ { flavour, 110.0, 44100.0, 333 }, "--round-ppq 1920 --preroll 200" });
        all.push_back ({ { flavour, 174.0, 48000.0, 256 }, "--round-ppq 1920" });
        all.push_back ({ { flavour, 90.0, 96000.0, 1024 }, "--round-ppq 1920" });
        all.push_back ({ { flavour, 137.0, 44100.0, 64 }, "--start-at 4" });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, CallsOfNoSamplesHost, ::testing::ValuesIn (zeroCallCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });

//==============================================================================
// A host that rounds its position to any grid from 1/480 to 1/3840 of a quarter note plays as
// one that gives it exactly, whatever it starts from.
struct GridCase
{
    Setting setting;
    const char* start;
};

void PrintTo (const GridCase& c, std::ostream* out) { *out << describe (c.setting) << ", " << c.start; }

class RoundingGridsHost : public ::testing::TestWithParam<GridCase> {};

TEST_P (RoundingGridsHost, PlayAsAnExactHost)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    juce::StringArray args;
    args.addTokens (c.start, " ", {});

    const auto exact = runs.play (args);
    ASSERT_GT (noteOns (exact, 0.0, 1.0e9).size(), 10u);
    for (const int grid : { 480, 960, 1920, 3840 })
    {
        auto rounded = args;
        rounded.addArray ({ "--round-ppq", juce::String (grid) });
        EXPECT_EQ (runs.play (rounded), exact) << "rounded to 1/" << grid;
    }
}

std::vector<GridCase> gridCases()
{
    std::vector<GridCase> all;
    for (const char* flavour : { "1", "0", "2" })
    {
        all.push_back ({ { flavour, 174.0, 48000.0, 512 }, "--start-at 4" });
        all.push_back ({ { flavour, 85.0, 48000.0, 512 }, "--start-at 8" });
        all.push_back ({ { flavour, 110.0, 44100.0, 1024 }, "--start-at 8 --preroll 752" });
        all.push_back ({ { flavour, 137.0, 48000.0, 17 }, "--start-at 4" });
        all.push_back ({ { flavour, 120.0, 96000.0, 64 }, "" });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, RoundingGridsHost, ::testing::ValuesIn (gridCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });

//==============================================================================
// Loops from any position to any other, whose calls end on their end, run past it by a
// host's latency, or run on over several wraps: what sounds at a wrap ends there, and every
// pass plays like the first.
struct LoopCase
{
    Setting setting;
    double from, to;
    const char* options;
};

void PrintTo (const LoopCase& c, std::ostream* out)
{
    *out << describe (c.setting) << ", a loop from " << c.from << " to " << c.to << ", " << c.options;
}

class LoopAnywhereHost : public ::testing::TestWithParam<LoopCase> {};

TEST_P (LoopAnywhereHost, EndsWhatSoundsAtEveryWrapAndPlaysEveryPassLikeTheFirst)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    const double length = c.to - c.from;
    const int passes = length < 1.0 ? 12 : 5;

    juce::StringArray args { "--loop", juce::String (c.from) + ":" + juce::String (c.to), "--start-at", juce::String (c.from) };
    args.addTokens (c.options, " ", {});
    const auto notes = runs.play (args);
    expectEveryNoteEndsOnce (notes);

    // The passes on the time line, from the roll's start.
    const double pass = length * 96.0;
    std::vector<std::vector<On>> played ((size_t) passes);
    std::bitset<128> sounding;
    auto event = notes.begin();
    for (int p = 0; p < passes; ++p)
    {
        const double start = p * pass, end = start + pass;
        for (; event != notes.end() && event->tick < end - 0.5; ++event)
        {
            sounding.set ((size_t) event->bytes[1], isOn (*event));
            if (isOn (*event))
                played[(size_t) p].push_back ({ (juce::int64) std::llround (event->tick - start), event->bytes[1] });
        }

        // Note-offs at the wrap end what sounds of the pass.
        for (auto off = event; off != notes.end() && off->tick <= end + 0.5; ++off)
            if (! isOn (*off))
                sounding.reset ((size_t) off->bytes[1]);
        if (p + 1 < passes)
            EXPECT_FALSE (sounding.any()) << sounding.count() << " note(s) sound on over the wrap after pass " << p + 1;
        std::sort (played[(size_t) p].begin(), played[(size_t) p].end());
    }

    ASSERT_FALSE (played[0].empty());
    for (int p = 1; p < passes; ++p)
        EXPECT_EQ (played[(size_t) p], played[0]) << "pass " << p + 1;
}

std::vector<LoopCase> anywhereLoops()
{
    // The demo's chords change on every bar: a loop of the others holds a change.
    std::vector<LoopCase> all;
    for (const char* flavour : { "2", "1", "0" })
    {
        const bool generator = std::string (flavour) == "2";
        all.push_back ({ { flavour, 85.0, 48000.0, 512 }, 2.25, 4.25, "" });
        all.push_back ({ { flavour, 85.0, 48000.0, 2048 }, 2.25, 4.25, "--round-ppq 1920 --preroll 40" });
        all.push_back ({ { flavour, 120.0, 48000.0, 512 }, generator ? 1.5 : 3.5, generator ? 3.5 : 5.5,
                         "--loop-run-past 40 --round-ppq 1920" });
        all.push_back ({ { flavour, 120.0, 44100.0, 4096 }, 0.0, 0.25, "--loop-uncut" });
        all.push_back ({ { flavour, 120.0, 48000.0, 8192 }, 4.0, 4.25, "--loop-uncut --round-ppq 1920" });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, LoopAnywhereHost, ::testing::ValuesIn (anywhereLoops()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });

//==============================================================================
// A plug-in before ours on the track (an arpeggiator, a step sequencer) places its notes on the
// beat by the position the host gives: in a host that rounds it, up to a step of its grid
// after the exact beat. Once the host has shown that it rounds, such input plays from the
// beat's tick, note for note as the same input on the beat; in a host that gives its position
// exactly, input more than a sample late waits for the next tick.
struct LateCase
{
    Setting setting;
    int grid;                   // 0: an exact host
    std::vector<int> late;      // samples after the exact place of each chord's events
    bool joins = true;
    const char* options = "";
};

void PrintTo (const LateCase& c, std::ostream* out)
{
    *out << describe (c.setting) << (c.grid > 0 ? ", rounded to 1/" + std::to_string (c.grid) : std::string (", exact")) << " "
         << c.options;
}

class LateInputHost : public ::testing::TestWithParam<LateCase> {};

// C-E-G on every even quarter note from 2 to 22, released 1.75 quarters later, each event
// `late` samples after the sample where the host places its exact position (or the nearest
// sample before that a file of the finest division can name). Returns the file and the
// fewest and most samples late an event came.
struct LateFile
{
    juce::File file;
    juce::int64 fewest = 0, most = 0;
};

LateFile lateChords (const Runs& runs, int late)
{
    constexpr int division = 30720;
    const double spq = runs.samplesPerQuarter();
    auto sampleOfTick = [&] (juce::int64 k) { return (juce::int64) std::llround ((double) k / division * spq); };

    LateFile result;
    result.fewest = std::numeric_limits<juce::int64>::max();
    result.most = std::numeric_limits<juce::int64>::min();
    juce::MidiMessageSequence track;
    for (int q = 2; q <= 22; q += 2)
        for (const double at : { (double) q, q + 1.75 })
        {
            const auto target = runs.sampleAt (at) + late;
            auto k = (juce::int64) std::floor ((double) target * division / spq) + 1;
            while (sampleOfTick (k) > target)
                --k;
            const auto placed = sampleOfTick (k) - runs.sampleAt (at);
            result.fewest = std::min (result.fewest, placed);
            result.most = std::max (result.most, placed);
            for (int note : { 60, 64, 67 })
                track.addEvent (at == q ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note),
                                (double) k);
        }
    track.updateMatchedPairs();
    result.file = runs.dir.getChildFile ("late-" + juce::String (late) + ".mid");
    writeMidi (result.file, track, division);
    return result;
}

TEST_P (LateInputHost, PlaysFromTheTickOfItsBeatWithinAStepOfTheHostsGrid)
{
    const auto c = GetParam();
    Runs runs (c.setting);
    juce::StringArray args { "--bars", "6" };
    args.addTokens (c.options, " ", {});
    if (c.grid > 0)
        args.addArray ({ "--round-ppq", juce::String (c.grid) });

    const auto onTheBeat = runs.play (args, lateChords (runs, 0).file);
    ASSERT_GT (noteOns (onTheBeat, 0.0, 1.0e9).size(), 10u);
    const double step = c.grid > 0 ? runs.samplesPerQuarter() / c.grid : 1.0;

    for (const int late : c.late)
    {
        const auto input = lateChords (runs, late);
        SCOPED_TRACE ("every event " + std::to_string (input.fewest) + " to " + std::to_string (input.most)
                      + " samples late, a step of the host's grid " + juce::String (step, 2).toStdString() + " samples");
        ASSERT_GT (input.fewest, 0);
        const auto played = runs.play (args, input.file);
        expectEveryNoteEndsOnce (played);

        if (c.joins)
        {
            ASSERT_TRUE (c.grid > 0 ? (double) input.most < step : input.most <= 1);
            EXPECT_EQ (played, onTheBeat);
            continue;
        }

        // Each chord a tick late: its first note and its steps after it.
        const auto beat = chordSteps (onTheBeat, 60), lateSteps = chordSteps (played, 60);
        ASSERT_EQ (lateSteps.size(), beat.size());
        for (size_t g = 0; g < beat.size(); ++g)
            EXPECT_EQ (lateSteps[g].first, beat[g].first + 1) << "the chord struck at tick " << beat[g].first;
    }
}

std::vector<LateCase> lateCases()
{
    std::vector<LateCase> all;
    for (const char* flavour : { "1", "0" })
    {
        all.push_back ({ { flavour, 120.0, 48000.0, 2048 }, 1920, { 3, 6, 12 } });
        all.push_back ({ { flavour, 137.0, 44100.0, 512 }, 1920, { 5, 10 } });
        all.push_back ({ { flavour, 60.0, 96000.0, 1024 }, 960, { 40, 99 } });
        all.push_back ({ { flavour, 174.0, 48000.0, 256 }, 480, { 17, 34 } });
        all.push_back ({ { flavour, 110.0, 44100.0, 64 }, 3840, { 6 } });
        all.push_back ({ { flavour, 85.0, 48000.0, 4096 }, 1920, { 8, 17 } });
        // The first chord of a run from a quarter note after a preroll, before the host has
        // shown that it rounds: its position lies on every grid, and may be rounded to one.
        all.push_back ({ { flavour, 137.0, 44100.0, 4096 }, 1920, { 10 }, true, "--start-at 4 --preroll 1500" });
        all.push_back ({ { flavour, 85.0, 44100.0, 8192 }, 480, { 64 }, true, "--start-at 4 --preroll 1500" });
        // A host that gives its position exactly keeps a sample's window.
        all.push_back ({ { flavour, 120.0, 48000.0, 2048 }, 0, { 1 } });
        all.push_back ({ { flavour, 120.0, 48000.0, 2048 }, 0, { 6, 12 }, false });
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P (Products, LateInputHost, ::testing::ValuesIn (lateCases()),
                          [] (const auto& info) { return "Row" + std::to_string (info.index); });
} // namespace
