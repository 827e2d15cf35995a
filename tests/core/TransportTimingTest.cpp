// The products in time with a host's transport as a host that compensates latency and
// rounds its musical position gives it: rolls from anywhere, a quick stop and play, a
// relocate, loops whose calls run past the loop's end, and chord changes on the beat.
#include <gtest/gtest.h>

#include "support/ScriptedTransport.h"
#include "support/TimedProduct.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using testenv::TickNote;
using testenv::everyNoteEndsOnce;

constexpr double hostGrid = 1920.0;
constexpr int sixteenth = 24;

struct TimingCase
{
    double rate;
    double bpm;
    int block;
    int preroll;   // the first call before the roll's start; the rest of the block is the host's latency

    int latency() const { return block - preroll; }
    double samplesPerQuarter() const { return rate * 60.0 / bpm; }
};

void PrintTo (const TimingCase& c, std::ostream* out)
{
    *out << c.rate << " Hz, " << c.bpm << " bpm, blocks of " << c.block << ", preroll " << c.preroll;
}

// The block sizes a host gives, each with the first call of its rolls.
const std::pair<int, int> blocksAndPrerolls[] = { { 64, 32 }, { 128, 80 }, { 256, 176 },
                                                  { 512, 368 }, { 1024, 752 }, { 2048, 1520 } };

std::vector<TimingCase> timingCases()
{
    std::vector<TimingCase> cases;
    for (double rate : { 44100.0, 48000.0 })
        for (double bpm : { 120.0, 137.0 })
            for (const auto& [block, preroll] : blocksAndPrerolls)
                cases.push_back ({ rate, bpm, block, preroll });
    return cases;
}

struct Input
{
    juce::int64 sample;   // on the time line
    bool on;
    int note;
};

struct Note
{
    juce::int64 sample;   // on the time line
    bool on;
    int note;
};

// A processor of a flavour, prepared for the case, playing a scripted transport.
struct Product : testenv::TimedProduct
{
    Product (const char* flavour, const TimingCase& c) : TimedProduct (flavour, c.rate, c.block) {}

    // Plays every call of the transport, with the input at its time-line samples.
    std::vector<Note> play (testenv::ScriptedTransport& transport, const std::vector<Input>& input)
    {
        processor.setPlayHead (&transport);
        std::vector<Note> out;
        int longest = 1;
        for (const auto& c : transport.calls)
            longest = std::max (longest, c.length);
        juce::AudioBuffer<float> audio (2, longest);

        for (size_t k = 0; k < transport.calls.size(); ++k)
        {
            transport.select (k);
            playCall (transport.calls[k].hostSample, transport.calls[k].length, input, audio, out);
        }

        return out;
    }
};

// The first time-line sample at or after musical position q of the transport's plain rolls.
juce::int64 sampleAt (const testenv::ScriptedTransport& t, double q)
{
    for (const auto& c : t.calls)
        if (c.playing && ! c.looping && q >= c.ppq - 1.0e-12 && q < c.ppq + t.quartersOf (c.length))
            return c.hostSample + (juce::int64) std::ceil ((q - c.ppq) * t.samplesPerQuarter() - 1.0e-6);
    return -1;
}

// The first time-line sample at or after position r (from the loop's start) of loop pass p.
juce::int64 sampleInPass (const testenv::ScriptedTransport& t, int pass, double r)
{
    for (const auto& c : t.calls)
    {
        if (! c.looping || ! c.playing)
            continue;
        // A call may hold the end of one pass and the start of the next: look at each part.
        const auto [p0, x0] = t.passAt (c.hostSample);
        const auto [p1, x1] = t.passAt (c.hostSample + c.length - 1);
        const auto wrap = p1 == p0 ? (juce::int64) c.length
                                   : (juce::int64) std::ceil ((c.loopEnd - c.ppq) * t.samplesPerQuarter() - 1.0e-6);
        // r may lie between the call's last sample and its end: the next sample is the
        // next call's first, or the pass's last where the call wraps.
        if (p0 == pass && r >= x0 - 1.0e-9 && r < x0 + t.quartersOf ((double) wrap) - 1.0e-9)
            return c.hostSample + std::min<juce::int64> (p1 == p0 ? wrap : wrap - 1,
                                                         (juce::int64) std::ceil ((r - x0) * t.samplesPerQuarter() - 1.0e-6));
        const double startOfNext = x0 + t.quartersOf ((double) wrap) - (c.loopEnd - c.loopStart);
        if (p1 == pass && p1 != p0 && r <= x1 + 1.0e-9)
            return c.hostSample + wrap + std::max<juce::int64> (0, (juce::int64) std::ceil ((r - startOfNext) * t.samplesPerQuarter() - 1.0e-6));
    }
    return -1;
}

// Chords held from `from` on: each given as (start, length in quarters, notes), on the
// transport's plain rolls.
using Chord = std::tuple<double, double, std::vector<int>>;

std::vector<Input> chordsOn (const testenv::ScriptedTransport& t, double from, const std::vector<Chord>& chords)
{
    std::vector<Input> input;
    for (const auto& [start, length, notes] : chords)
        for (int note : notes)
        {
            input.push_back ({ sampleAt (t, from + start), true, note });
            input.push_back ({ sampleAt (t, from + start + length), false, note });
        }
    std::stable_sort (input.begin(), input.end(), [] (const Input& a, const Input& b) { return a.sample < b.sample; });
    return input;
}

// The events of the plain rolls at their ticks from `origin`, sorted within each tick.
std::vector<TickNote> ticksFrom (const testenv::ScriptedTransport& t, const std::vector<Note>& notes, double origin)
{
    std::vector<TickNote> ticks;
    for (const auto& n : notes)
    {
        const double q = t.positionAt (n.sample);
        if (q >= 0.0)
            ticks.push_back ({ std::llround ((q - origin) * 96.0), n.on, n.note });
    }
    std::sort (ticks.begin(), ticks.end());
    return ticks;
}

// Held chords relative to a roll's start: C major for most of a bar, then A minor.
const std::vector<Chord> twoChords = { { 0.0, 3.5, { 60, 64, 67 } }, { 4.0, 3.5, { 57, 60, 64 } } };

// Plays the chords (or, for the generator, nothing) in a roll from `from` of `quarters`
// quarter notes, then a stopped bar; returns the ticks from `from`.
std::vector<TickNote> rollFrom (const char* flavour, const TimingCase& c, double from, double quarters, bool withChords,
                                std::vector<Note>* all = nullptr)
{
    Product product (flavour, c);
    testenv::ScriptedTransport t (c.rate, c.bpm, hostGrid);
    t.roll (from, (juce::int64) (quarters * c.samplesPerQuarter()), c.block, c.preroll);
    t.stop ((juce::int64) (4.0 * c.samplesPerQuarter()), c.block);
    const auto notes = product.play (t, withChords ? chordsOn (t, from, twoChords) : std::vector<Input> {});
    if (all != nullptr)
        *all = notes;
    return ticksFrom (t, notes, from);
}

// A roll from the loop's start of `passes` passes of a loop [loopStart, loopStart +
// loopQuarters), its calls running `latency` (the host's, by default) past the loop's end.
void rollLoop (testenv::ScriptedTransport& t, const TimingCase& c, int passes, double loopQuarters,
               double loopStart = 0.0, int latency = -1)
{
    t.roll (loopStart, (juce::int64) std::llround (passes * loopQuarters * c.samplesPerQuarter()), c.block, c.preroll,
            loopStart, loopStart + loopQuarters, latency < 0 ? c.latency() : latency);
}

void stopAfterLoop (testenv::ScriptedTransport& t, const TimingCase& c)
{
    t.stop ((juce::int64) (2.0 * c.samplesPerQuarter()), c.block);
}

// The note events of the loop's passes, by pass, at their ticks from the loop's start.
std::map<int, std::vector<TickNote>> ticksByPass (const testenv::ScriptedTransport& t, const std::vector<Note>& notes)
{
    std::map<int, std::vector<TickNote>> byPass;
    for (const auto& n : notes)
        if (const auto [pass, x] = t.passAt (n.sample); pass >= 0)
            byPass[pass].push_back ({ std::llround (x * 96.0), n.on, n.note });
    for (auto& [pass, ticks] : byPass)
        std::sort (ticks.begin(), ticks.end());
    return byPass;
}

// Every later pass holds the first pass's events; the first has no notes of an earlier pass
// to end at its start.
void expectLaterPassesAsTheFirst (std::map<int, std::vector<TickNote>>& byPass, int passes)
{
    for (int p = 1; p < passes; ++p)
    {
        auto ticks = byPass[p];
        ticks.erase (std::remove_if (ticks.begin(), ticks.end(), [] (const TickNote& n) { return ! n.on && n.tick == 0; }),
                     ticks.end());
        EXPECT_EQ (ticks, byPass[0]) << "pass " << p;
    }
}

class TransportTiming : public ::testing::TestWithParam<TimingCase> {};
}

// A roll from a whole quarter note, its preroll ending there, plays exactly as a roll from 0
// shifted by that many quarters: the main product, the page player and the converter with
// held chords, the generator's preview on its own.
TEST_P (TransportTiming, ARollFromAWholeQuarterPlaysAsOneFromZeroShifted)
{
    const auto& c = GetParam();

    for (const char* flavour : { "1", "0", "3", "2" })
    {
        const bool chords = std::string (flavour) != "2";
        std::vector<Note> notes;
        const auto fromZero = rollFrom (flavour, c, 0.0, 8.0, chords, &notes);
        ASSERT_FALSE (fromZero.empty()) << "flavour " << flavour;
        EXPECT_TRUE (everyNoteEndsOnce (notes)) << "flavour " << flavour << " from 0";

        for (const double from : { 4.0, 8.0, 13.0 })
        {
            EXPECT_EQ (rollFrom (flavour, c, from, 8.0, chords, &notes), fromZero) << "flavour " << flavour << " from " << from;
            EXPECT_TRUE (everyNoteEndsOnce (notes)) << "flavour " << flavour << " from " << from;
        }
    }
}

// The generator's preview lands one tick after each sixteenth from the quarter a roll starts
// on; a roll that really starts between quarter notes waits for the next quarter.
TEST_P (TransportTiming, TheGeneratorsNotesLandOneTickAfterEachSixteenthFromWhereARollStarts)
{
    const auto& c = GetParam();
    const double starts[] = { 0.0, 4.0, 1.5, 12345.0 / c.samplesPerQuarter() };

    for (const double from : starts)
    {
        const auto ticks = rollFrom ("2", c, from, 6.0, false);
        // Where tick 0 lies, on the musical time line.
        const double firstQuarter = from == std::floor (from) ? from : std::floor (from) + 1.0 + 1.0 / 96.0;
        const auto firstTick = std::llround ((firstQuarter - from) * 96.0);

        std::vector<juce::int64> ons;
        for (const auto& n : ticks)
            if (n.on)
                ons.push_back (n.tick - firstTick);
        ASSERT_GE (ons.size(), 16u) << "from " << from;
        for (size_t k = 0; k < ons.size(); ++k)
            EXPECT_EQ (ons[k], 1 + sixteenth * (juce::int64) k) << "from " << from << ", note " << k;
    }
}

// Every new run of the transport starts the generator's preview as a roll from its position
// does, however short the stop before it: after a quick stop and play, and after a relocate
// (a short stop and a new roll), the notes of the new roll are those of a fresh roll from
// there.
TEST_P (TransportTiming, TheGeneratorStartsEveryNewRunAsARollFromItsPosition)
{
    const auto& c = GetParam();
    const double spq = c.samplesPerQuarter();

    struct Row { const char* what; double stopAt; double gapSeconds; double rollFrom; };
    const Row rows[] = {
        { "a stop of 0.05 s", 2.3, 0.05, 2.3 },
        { "a stop of 0.1 s", 2.0, 0.1, 2.0 },
        { "a stop of 1 s", 2.3, 1.0, 2.3 },
        { "a relocate back by 3000 samples", 2.3, 0.0, 2.3 - 3000.0 / spq },
        { "a relocate back by 9000 samples", 2.0, 0.0, 2.0 - 9000.0 / spq },
        { "a relocate back by a quarter", 2.0, 0.0, 1.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Product product ("2", c);
        testenv::ScriptedTransport t (c.rate, c.bpm, hostGrid);
        t.roll (0.0, (juce::int64) std::llround (row.stopAt * spq), c.block, c.preroll);
        // A relocate stops for one call.
        t.stop (row.gapSeconds > 0.0 ? (juce::int64) (row.gapSeconds * c.rate) : c.block, c.block);
        const auto rollStart = t.calls.size();
        t.roll (row.rollFrom, (juce::int64) (5.0 * spq), c.block, c.preroll);
        t.stop ((juce::int64) (2.0 * spq), c.block);

        const auto notes = product.play (t, {});
        EXPECT_TRUE (everyNoteEndsOnce (notes));

        // The new roll's note-ons, at their ticks from its start.
        std::vector<TickNote> again;
        for (const auto& n : notes)
            if (n.on && n.sample >= t.calls[rollStart].hostSample && t.positionAt (n.sample) >= 0.0)
                again.push_back ({ std::llround ((t.positionAt (n.sample) - row.rollFrom) * 96.0), true, n.note });

        std::vector<TickNote> fresh;
        for (const auto& n : rollFrom ("2", c, row.rollFrom, 5.0, false))
            if (n.on)
                fresh.push_back (n);

        ASSERT_GE (fresh.size(), 16u);
        EXPECT_EQ (again, fresh);
    }
}

// Every pass of a loop plays like the first, relative to the loop's start, when the host
// runs the last call of each pass past the loop's end and resumes that far after its start:
// nothing past the end is played and no note is struck twice.
TEST_P (TransportTiming, EveryPassOfALoopPlaysAsTheFirst)
{
    const auto& c = GetParam();
    const double spq = c.samplesPerQuarter();

    // A loop from between quarter notes plays from the first tick after the next quarter,
    // as a roll from there does.
    const std::pair<double, double> loops[] = { { 0.0, 8.0 }, { 0.0, 1.0 }, { 2.25, 2.0 } };
    for (const auto& [loopStart, loopQuarters] : loops)
        for (const char* flavour : { "2", "1" })
        {
            SCOPED_TRACE (std::string ("flavour ") + flavour + ", a loop of " + std::to_string (loopQuarters)
                          + " quarters from " + std::to_string (loopStart));
            const int passes = loopQuarters > 4.0 ? 4 : 7;
            Product product (flavour, c);
            testenv::ScriptedTransport t (c.rate, c.bpm, hostGrid);
            rollLoop (t, c, passes, loopQuarters, loopStart);
            stopAfterLoop (t, c);

            // The main product gets its chords again in every pass.
            std::vector<Input> input;
            if (std::string (flavour) == "1")
                for (int p = 0; p < passes; ++p)
                    for (const auto& [start, length, chordNotes] : twoChords)
                        if (start < loopQuarters)
                            for (int note : chordNotes)
                            {
                                input.push_back ({ sampleInPass (t, p, start), true, note });
                                input.push_back ({ sampleInPass (t, p, std::min (start + length, loopQuarters - 0.25)), false, note });
                            }
            std::stable_sort (input.begin(), input.end(), [] (const Input& a, const Input& b) { return a.sample < b.sample; });

            const auto notes = product.play (t, input);
            EXPECT_TRUE (everyNoteEndsOnce (notes));

            auto byPass = ticksByPass (t, notes);
            ASSERT_FALSE (byPass[0].empty());
            for (const auto& [pass, ticks] : byPass)
                for (const auto& n : ticks)
                    EXPECT_LT (n.tick, (juce::int64) std::llround (loopQuarters * 96.0)) << "pass " << pass << ": " << n;
            expectLaterPassesAsTheFirst (byPass, passes);
        }
}

// A host that runs past a loop's end sends the input of the next pass's start only where it
// resumes, its latency after the loop's start: that chord joins the tick there, so its
// pattern keeps the steps of the first pass, shifted by the whole ticks of that latency (the
// chord's release, input at its own time, is left out).
TEST_P (TransportTiming, AChordSentWhereAHostResumesAPassJoinsItsTick)
{
    const auto& c = GetParam();
    const double spq = c.samplesPerQuarter();
    constexpr int passes = 3;
    const double loopQuarters = 8.0;

    Product product ("1", c);
    testenv::ScriptedTransport t (c.rate, c.bpm, hostGrid);
    rollLoop (t, c, passes, loopQuarters);
    stopAfterLoop (t, c);

    const auto resumes = t.resumes();
    ASSERT_EQ (resumes.size(), (size_t) passes - 1);

    std::vector<Input> input;
    for (int p = 0; p < passes; ++p)
        for (int note : { 60, 64, 67 })
        {
            input.push_back ({ p == 0 ? sampleInPass (t, 0, 0.0) : resumes[(size_t) p - 1], true, note });
            input.push_back ({ sampleInPass (t, p, 3.5), false, note });
        }
    std::stable_sort (input.begin(), input.end(), [] (const Input& a, const Input& b) { return a.sample < b.sample; });

    const auto notes = product.play (t, input);
    EXPECT_TRUE (everyNoteEndsOnce (notes));

    auto byPass = ticksByPass (t, notes);
    const auto shift = (juce::int64) ((double) c.latency() / (spq / 96.0));
    auto steps = [] (std::vector<TickNote> ticks, juce::int64 from)
    {
        std::vector<TickNote> kept;
        for (const auto& n : ticks)
            if (n.tick >= from + 2 && n.tick < from + 330)
                kept.push_back ({ n.tick - from, n.on, n.note });
        std::sort (kept.begin(), kept.end());
        return kept;
    };

    const auto first = steps (byPass[0], 0);
    ASSERT_GE (first.size(), 9u);
    for (int p = 1; p < passes; ++p)
    {
        EXPECT_EQ (steps (byPass[p], shift), first) << "pass " << p << ", the latency's whole ticks " << shift;
        EXPECT_EQ (std::count_if (byPass[p].begin(), byPass[p].end(), [&] (const TickNote& n) { return n.on && n.tick <= shift + 1; }), 3)
            << "pass " << p << ": the chord where the host resumed";
    }
}

// A chord held over the loop's end, which the input sends again where the host resumes the
// next pass (its note-offs and note-ons at one sample): the chord sounds on from the pass's
// start, so every pass plays as the first and no pitch is struck twice.
TEST_P (TransportTiming, AChordHeldOverTheLoopsEndAndSentAgainWhereTheHostResumesIsStruckOnce)
{
    const auto& c = GetParam();
    const double spq = c.samplesPerQuarter();

    // Loops (start, length) run past their end by the host's latency; one from between
    // quarter notes also split at its end.
    struct Loop { double start, quarters; int latency; };
    const Loop loops[] = { { 0.0, 0.5, c.latency() }, { 0.0, 1.0, c.latency() }, { 0.0, 8.0, c.latency() },
                           { 2.25, 2.0, c.latency() }, { 2.25, 2.0, 0 } };
    for (const auto& [loopStart, loopQuarters, latency] : loops)
    {
        SCOPED_TRACE ("a loop of " + std::to_string (loopQuarters) + " quarters from " + std::to_string (loopStart)
                      + ", run past by " + std::to_string (latency));
        const int passes = loopQuarters > 4.0 ? 3 : 6;
        Product product ("1", c);
        testenv::ScriptedTransport t (c.rate, c.bpm, hostGrid);
        rollLoop (t, c, passes, loopQuarters, loopStart, latency);
        const auto rollEnd = t.timelineEnd();
        stopAfterLoop (t, c);

        std::vector<Input> input;
        for (int note : { 60, 64, 67 })
            input.push_back ({ sampleInPass (t, 0, 0.0), true, note });
        for (const auto resume : t.resumes())
            for (const bool on : { false, true })
                for (int note : { 60, 64, 67 })
                    input.push_back ({ resume, on, note });
        for (int note : { 60, 64, 67 })
            input.push_back ({ rollEnd, false, note });

        const auto notes = product.play (t, input);
        EXPECT_TRUE (everyNoteEndsOnce (notes));

        // The host's rounded position may put the loop's end a few samples early: a tick on
        // the end is the next pass's first.
        const auto loopTicks = (juce::int64) std::llround (loopQuarters * 96.0);
        std::map<int, std::vector<TickNote>> byPass;
        for (auto& [pass, ticks] : ticksByPass (t, notes))
            for (const auto& n : ticks)
                if (n.tick >= loopTicks)
                    byPass[pass + 1].push_back ({ n.tick - loopTicks, n.on, n.note });
                else
                    byPass[pass].push_back (n);
        for (auto& [pass, ticks] : byPass)
            std::sort (ticks.begin(), ticks.end());

        ASSERT_FALSE (byPass[0].empty());
        expectLaterPassesAsTheFirst (byPass, passes);
    }
}

// The chord held over the loop's end differs from the one the pass started with, which the
// input sends again only where the host resumes, sharing notes with it. The held chord ends
// at the wrap and is not struck again in the samples before the resume; the pass's chord
// joins the pass's first tick there, all its notes at once, as the first pass strikes it.
TEST_P (TransportTiming, AChordThatChangesWhereTheHostResumesJoinsItsTickWhole)
{
    const auto& c = GetParam();
    const double spq = c.samplesPerQuarter();
    constexpr int passes = 3;
    const double loopQuarters = 8.0;
    const std::vector<int> first = { 60, 64, 67 }, second = { 57, 60, 64 };

    Product product ("1", c);
    testenv::ScriptedTransport t (c.rate, c.bpm, hostGrid);
    rollLoop (t, c, passes, loopQuarters);
    const auto rollEnd = t.timelineEnd();
    stopAfterLoop (t, c);

    const auto resumes = t.resumes();
    ASSERT_EQ (resumes.size(), (size_t) passes - 1);

    // Each pass: the first chord from its start, the second from its middle, held over the end.
    std::vector<Input> input;
    for (int p = 0; p < passes; ++p)
    {
        const auto start = p == 0 ? sampleInPass (t, 0, 0.0) : resumes[(size_t) p - 1];
        if (p > 0)
            for (int note : second)
                input.push_back ({ start, false, note });
        for (int note : first)
            input.push_back ({ start, true, note });
        for (int note : first)
            input.push_back ({ sampleInPass (t, p, 4.0), false, note });
        for (int note : second)
            input.push_back ({ sampleInPass (t, p, 4.0), true, note });
    }
    for (int note : second)
        input.push_back ({ rollEnd, false, note });

    const auto notes = product.play (t, input);
    EXPECT_TRUE (everyNoteEndsOnce (notes));

    const auto tick = (juce::int64) std::ceil (spq / 96.0);
    for (int p = 1; p < passes; ++p)
    {
        const auto wrap = sampleInPass (t, p, 0.0), resume = resumes[(size_t) p - 1];
        ASSERT_LT (wrap, resume);
        std::vector<int> onsBeforeResume, offsAtResume, onsAtResume, onsLater;
        for (const auto& n : notes)
            if (n.sample == resume)
                (n.on ? onsAtResume : offsAtResume).push_back (n.note);
            else if (n.on && n.sample > resume && n.sample <= resume + tick)
                onsLater.push_back (n.note);
            else if (n.on && n.sample >= wrap && n.sample < resume)
                onsBeforeResume.push_back (n.note);
        for (auto* v : { &onsBeforeResume, &offsAtResume, &onsAtResume, &onsLater })
            std::sort (v->begin(), v->end());
        EXPECT_TRUE (onsBeforeResume.empty()) << "pass " << p << ": " << onsBeforeResume.size() << " struck before the resume";
        EXPECT_TRUE (offsAtResume.empty()) << "pass " << p;
        EXPECT_EQ (onsAtResume, first) << "pass " << p;
        EXPECT_TRUE (onsLater.empty()) << "pass " << p;
    }
}

// Chords held legato, each one's note-offs and the next one's note-ons at the same sample on
// the bar line (as a clip gives them): a host that rounds its position plays exactly the MIDI
// of a host with exact positions, wherever the bar lines fall in the calls.
TEST_P (TransportTiming, ALegatoChordChangeOnTheBeatPlaysAsWithExactPositions)
{
    const auto& c = GetParam();
    const std::vector<Chord> legato = { { 0.0, 4.0, { 60, 64, 67 } }, { 4.0, 4.0, { 57, 60, 64 } },
                                        { 8.0, 4.0, { 53, 57, 60 } }, { 12.0, 4.0, { 55, 59, 62 } },
                                        { 16.0, 2.0, { 60, 64, 67 } }, { 18.0, 2.0, { 57, 60, 64 } } };

    auto play = [&] (double grid, int shift)
    {
        // A shift of the start moves the bar lines against the calls.
        Product product ("1", c);
        testenv::ScriptedTransport t (c.rate, c.bpm, grid);
        t.roll (0.0, (juce::int64) (21.0 * c.samplesPerQuarter()), c.block, c.preroll + shift);
        t.stop ((juce::int64) (4.0 * c.samplesPerQuarter()), c.block);
        const auto notes = product.play (t, chordsOn (t, 0.0, legato));
        EXPECT_TRUE (everyNoteEndsOnce (notes)) << (grid > 0.0 ? "rounded" : "exact") << ", shift " << shift;
        return ticksFrom (t, notes, 0.0);
    };

    const auto exact = play (0.0, 0);
    const auto ons = std::count_if (exact.begin(), exact.end(), [] (const TickNote& n) { return n.on; });
    ASSERT_GT (ons, 18);

    for (const int shift : { 0, -c.preroll / 2, (c.block - c.preroll) / 2 })
        EXPECT_EQ (play (hostGrid, shift), exact) << "shift " << shift;
}

INSTANTIATE_TEST_SUITE_P (RatesTempiBlocks, TransportTiming, ::testing::ValuesIn (timingCases()));
