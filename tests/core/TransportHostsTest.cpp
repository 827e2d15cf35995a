// The products in time with hosts of every kind, through their processors: tempi where a
// quarter note is no whole number of samples (a roll from a bar starts a hair off it), a
// zero-length call or a preroll of two calls before a roll, stops and plays between quarter
// notes, moves back while playing, short and odd loops a host splits at their end, a roll
// from past a loop's end, and relocates that leave no note sounding.
#include <gtest/gtest.h>

#include "support/HostCallScript.h"
#include "support/TimedProduct.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using testenv::TickNote;
using testenv::everyNoteEndsOnce;

using Script = testenv::HostCallScript;

struct Event
{
    juce::int64 sample;   // on the host's time line
    bool on;
    int note;
};

bool operator< (const Event& a, const Event& b) { return a.sample < b.sample; }

// A processor of a flavour, playing a host's calls.
struct Product : testenv::TimedProduct
{
    Product (const char* flavour, double rate, int block) : TimedProduct (flavour, rate, block) {}

    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }

        PositionInfo info;
    };

    // Plays every call of the script with the input at its host samples (a zero-length call
    // takes none: it comes with the call after it).
    std::vector<Event> play (const Script& script, std::vector<Event> input)
    {
        std::stable_sort (input.begin(), input.end());
        PlayHead head;
        processor.setPlayHead (&head);
        std::vector<Event> out;
        juce::AudioBuffer<float> audio (2, script.block * 2 + 8);

        for (const auto& c : script.calls)
        {
            head.info = script.positionOf (c);
            playCall (c.hostSample, c.length, input, audio, out);
        }
        return out;
    }
};

// The events from host sample `from` on, at their ticks from `origin`, sorted within each tick.
std::vector<TickNote> ticksOf (const Script& s, const std::vector<Event>& notes, double origin, juce::int64 from = 0)
{
    std::vector<TickNote> ticks;
    for (const auto& n : notes)
        if (n.sample >= from)
            if (const double q = s.positionAt (n.sample); q >= 0.0)
                ticks.push_back ({ (juce::int64) std::floor ((q - origin) * 96.0 + 0.5), n.on, n.note });
    std::sort (ticks.begin(), ticks.end());
    return ticks;
}

using Chord = std::tuple<double, double, std::vector<int>>;

// Chords from `from` on, each (start, length in quarters, notes), at the host samples where
// the calls from host sample `after` on reach them.
std::vector<Event> chordsAt (const Script& s, double from, const std::vector<Chord>& chords, juce::int64 after = 0)
{
    std::vector<Event> input;
    for (const auto& [start, length, notes] : chords)
        for (int note : notes)
        {
            const auto on = s.hostSampleAt (from + start, after), off = s.hostSampleAt (from + start + length, after);
            if (on >= 0)
                input.push_back ({ on, true, note });
            if (on >= 0)
                input.push_back ({ off >= 0 ? off : s.end() - 1, false, note });
        }
    return input;
}

const std::vector<Chord> twoChords = { { 0.0, 3.5, { 60, 64, 67 } }, { 4.0, 3.5, { 57, 60, 64 } } };

//==============================================================================
struct RollCase
{
    double rate;
    double bpm;
    int block;
    bool rounds;
    int first;   // 0: a plain first call; 1: a zero-length call first; 2: a preroll of two calls
};

void PrintTo (const RollCase& c, std::ostream* out)
{
    static const char* firsts[] = { "plain", "a zero-length call first", "a preroll of two calls" };
    *out << c.rate << " Hz, " << c.bpm << " bpm, blocks of " << c.block << (c.rounds ? ", rounded, " : ", exact, ")
         << firsts[c.first];
}

class RollFromABar : public ::testing::TestWithParam<RollCase> {};

// A roll from bar 2 or 3 plays as a roll from 0 shifted, at tempi where a quarter is no
// whole number of samples: every product, with held chords or the generator's preview.
TEST_P (RollFromABar, PlaysAsARollFromZeroShifted)
{
    const auto c = GetParam();
    for (const char* flavour : { "1", "2", "0" })
    {
        const bool chords = std::string (flavour) != "2";
        auto rollFrom = [&] (double from)
        {
            Script s (c.rate, c.bpm, c.block, c.rounds ? 1920 : 0,
                      c.first == 1 ? Script::ZeroCalls::beforeRolls : Script::ZeroCalls::none);
            s.roll (from, 8.0, c.first == 2 ? c.block + c.block / 2 : 0, 2);
            s.stop ((juce::int64) (c.rate / 2));
            Product product (flavour, c.rate, c.block);
            const auto notes = product.play (s, chords ? chordsAt (s, from, twoChords) : std::vector<Event> {});
            EXPECT_TRUE (everyNoteEndsOnce (notes)) << "flavour " << flavour << " from " << from;
            return ticksOf (s, notes, from);
        };

        const auto fromZero = rollFrom (0.0);
        ASSERT_GT (fromZero.size(), 10u) << "flavour " << flavour;
        for (const double from : { 4.0, 8.0 })
            EXPECT_EQ (rollFrom (from), fromZero) << "flavour " << flavour << " from " << from;
    }
}

std::vector<RollCase> rollCases()
{
    std::vector<RollCase> all;
    for (const double bpm : { 85.0, 110.0, 174.0 })
        for (const double rate : { 44100.0, 48000.0 })
            for (const int block : { 64, 2048 })
                for (const auto& [rounds, first] : { std::pair { false, 0 }, { false, 1 }, { false, 2 }, { true, 2 } })
                    all.push_back ({ rate, bpm, block, rounds, first });
    return all;
}

INSTANTIATE_TEST_SUITE_P (TempiRatesBlocks, RollFromABar, ::testing::ValuesIn (rollCases()));

//==============================================================================
// C-E-G on every even quarter, released 1.75 quarters later.
std::vector<Chord> chordEveryHalfBar (double quarters)
{
    std::vector<Chord> chords;
    for (double q = 0.0; q < quarters; q += 2.0)
        chords.push_back ({ q, 1.75, { 60, 64, 67 } });
    return chords;
}

// After a stop, however short, a new roll plays as a new instance rolled from there: every
// chord's steps keep their distance from it, the first after the restart too.
TEST (TransportHosts, AfterAStopTheMainProductPlaysAsANewInstanceRolledFromThere)
{
    struct Row { double rate, bpm; int block; bool rounds; double stopAt, stopSeconds, playFrom; };
    const Row rows[] = {
        { 48000.0, 120.0, 1000, false, 9.1733, 0.3, 9.1733 }, { 48000.0, 120.0, 1000, false, 9.0, 0.3, 9.0 },
        { 48000.0, 120.0, 512, true, 9.1733, 0.05, 9.1733 },  { 44100.0, 110.0, 2048, false, 7.6, 0.3, 7.6 },
        { 44100.0, 120.0, 128, true, 8.3, 0.3, 8.3 },         { 48000.0, 120.0, 512, false, 2.0, 0.2, 5.5 },
        { 48000.0, 120.0, 512, false, 2.0, 0.2, 2.2 },        { 44100.0, 174.0, 1024, true, 6.0, 0.2, 5.5 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE ("stop at " + std::to_string (r.stopAt) + " for " + std::to_string (r.stopSeconds) + " s, play from "
                      + std::to_string (r.playFrom) + ", blocks of " + std::to_string (r.block) + (r.rounds ? ", rounded" : ""));
        const auto chords = chordEveryHalfBar (20.0);

        Script s (r.rate, r.bpm, r.block, r.rounds ? 1920 : 0);
        s.roll (0.0, r.stopAt);
        s.stop ((juce::int64) (r.stopSeconds * r.rate));
        const auto restart = s.end();
        s.roll (r.playFrom, 6.0);
        s.stop ((juce::int64) (r.rate / 2));
        // The input as the host's clip gives it: the first roll's chords, then the new roll's.
        auto input = chordsAt (s, 0.0, chords);
        input.erase (std::remove_if (input.begin(), input.end(), [&] (const Event& e) { return e.sample >= restart; }), input.end());
        for (const auto& e : chordsAt (s, 0.0, chords, restart))
            input.push_back (e);
        // The notes held at the stop end there, as a host ends them.
        Product played ("1", r.rate, r.block);
        const auto notes = played.play (s, input);
        EXPECT_TRUE (everyNoteEndsOnce (notes));

        Script fresh (r.rate, r.bpm, r.block, r.rounds ? 1920 : 0);
        fresh.roll (r.playFrom, 6.0);
        fresh.stop ((juce::int64) (r.rate / 2));
        Product newInstance ("1", r.rate, r.block);
        const auto expected = ticksOf (fresh, newInstance.play (fresh, chordsAt (fresh, 0.0, chords)), 0.0);

        ASSERT_GT (expected.size(), 6u);
        EXPECT_EQ (ticksOf (s, notes, 0.0, restart), expected);
    }
}

// A host that moves back while playing, with no stopped call: a move of more than its
// rounding is followed at once, so a chord struck there sounds at once; a jump of more than
// half a quarter note starts afresh there.
TEST (TransportHosts, AMoveBackWhilePlayingIsFollowedAtOnce)
{
    for (const double back : { 0.2, 0.4, 1.0, 4.0 })
        for (const int block : { 64, 512 })
        {
            SCOPED_TRACE ("back by " + std::to_string (back) + ", blocks of " + std::to_string (block));
            Script s (48000.0, 120.0, block, 1920);
            s.roll (0.0, 6.4);
            const auto moved = s.end();
            s.jump (6.4 - back, 2.0);
            s.stop (24000);

            const double at = 6.4 - back;
            std::vector<Event> input;
            for (int note : { 60, 64, 67 })
            {
                input.push_back ({ moved, true, note });
                input.push_back ({ s.hostSampleAt (at + 1.5, moved), false, note });
            }

            Product product ("1", 48000.0, block);
            const auto notes = product.play (s, input);
            EXPECT_TRUE (everyNoteEndsOnce (notes));

            auto first = std::find_if (notes.begin(), notes.end(), [] (const Event& e) { return e.on; });
            ASSERT_NE (first, notes.end());
            // Within a tick of where the chord was struck (a 32nd note's wait for a lone chord is none here).
            EXPECT_LE (first->sample - moved, 250) << "the chord struck at " << at;
        }
}

// Every pass of a short or odd loop that a host ends on the loop's end plays like the first:
// the generator's preview alone, and the main product with the chords a looping clip sends in
// every pass (its note-offs and the next pass's note-ons where the pass starts): one chord held
// over the pass, or one that changes within it to a chord that shares notes with the first.
// What sounds where a pass ends is struck again on the next pass's first tick, not a tick late.
TEST (TransportHosts, EveryPassOfAShortOrOddLoopPlaysLikeTheFirst)
{
    struct Row { const char* flavour; double length; bool changes; };
    std::vector<Row> rows;
    for (const double length : { 0.25, 0.5, 1.0, 1.5, 2.5 })
    {
        rows.push_back ({ "2", length, false });
        rows.push_back ({ "1", length, false });
        if (length > 1.0)
            rows.push_back ({ "1", length, true });
    }

    for (const auto& row : rows)
        for (const bool rounds : { false, true })
            for (const int block : { 64, 512 })
            {
                SCOPED_TRACE (std::string ("flavour ") + row.flavour + ", a loop of " + std::to_string (row.length)
                              + (row.changes ? ", a chord change in it" : "") + (rounds ? ", rounded" : ", exact")
                              + ", blocks of " + std::to_string (block));
                const int passes = 5;
                Script s (48000.0, 120.0, block, rounds ? 1920 : 0);
                s.loopPasses (0.0, row.length, passes);
                const auto loopEnd = s.end();
                s.stop (24000);

                const auto passSamples = (juce::int64) std::llround (row.length * 24000.0);
                std::vector<Event> input;
                if (std::string (row.flavour) == "1")
                {
                    const std::vector<int> first { 60, 64, 67 }, second { 57, 60, 64 };
                    for (int p = 0; p <= passes; ++p)
                    {
                        const auto at = p * passSamples;
                        const auto& last = row.changes ? second : first;
                        if (p > 0)
                            for (int note : last)
                                input.push_back ({ at, false, note });
                        if (p == passes)
                            break;
                        for (int note : first)
                            input.push_back ({ at, true, note });
                        if (row.changes)
                        {
                            for (int note : first)
                                input.push_back ({ at + 24000, false, note });
                            for (int note : second)
                                input.push_back ({ at + 24000, true, note });
                        }
                    }
                }

                Product product (row.flavour, 48000.0, block);
                const auto notes = product.play (s, input);
                EXPECT_TRUE (everyNoteEndsOnce (notes));

                // Note-ons by pass, at their ticks from the pass's start.
                std::vector<std::vector<TickNote>> byPass ((size_t) passes);
                for (const auto& n : notes)
                    if (n.on && n.sample < loopEnd)
                        byPass[(size_t) (n.sample / passSamples)].push_back (
                            { (juce::int64) std::llround ((double) (n.sample % passSamples) / 250.0), true, n.note });

                ASSERT_FALSE (byPass[0].empty());
                for (auto& pass : byPass)
                    std::sort (pass.begin(), pass.end(), [] (const TickNote& a, const TickNote& b)
                               { return std::tie (a.tick, a.note) < std::tie (b.tick, b.note); });
                for (size_t p = 1; p < byPass.size(); ++p)
                {
                    ASSERT_EQ (byPass[p].size(), byPass[0].size()) << "pass " << p;
                    for (size_t k = 0; k < byPass[p].size(); ++k)
                    {
                        EXPECT_EQ (byPass[p][k].note, byPass[0][k].note) << "pass " << p;
                        EXPECT_EQ (byPass[p][k].tick, byPass[0][k].tick) << "pass " << p << ", " << byPass[p][k];
                    }
                }
            }
}

// A roll that starts at or after the end of a loop the host reports plays on as a plain
// roll from there: no wrap where the host does not wrap.
TEST (TransportHosts, ARollFromPastTheLoopsEndPlaysAsAPlainRoll)
{
    for (const double from : { 8.0, 9.0 })
        for (const bool rounds : { false, true })
        {
            SCOPED_TRACE ("from " + std::to_string (from) + (rounds ? ", rounded" : ", exact"));
            auto play = [&] (bool reportsLoop)
            {
                Script s (44100.0, 120.0, 512, rounds ? 1920 : 0);
                s.roll (from, 10.0, 0, 1, 0.0, reportsLoop ? 8.0 : 0.0);
                s.stop (22050);
                Product product ("2", 44100.0, 512);
                return ticksOf (s, product.play (s, {}), from);
            };
            const auto plain = play (false);
            ASSERT_GT (plain.size(), 40u);
            EXPECT_EQ (play (true), plain);
        }
}

// Where the host relocates, with one stopped call of any length or none, every note a
// product holds ends at the first sample of the call after the jump.
TEST (TransportHosts, ARelocateLeavesNoNoteSounding)
{
    for (const int block : { 128, 256, 1024 })
        for (const bool stoppedCall : { true, false })
            for (const char* flavour : { "2", "1" })
            {
                SCOPED_TRACE (std::string ("flavour ") + flavour + ", blocks of " + std::to_string (block)
                              + (stoppedCall ? ", a stopped call" : ", no stopped call"));
                Script s (48000.0, 120.0, block, 1920);
                s.roll (4.0, 2.3);
                std::vector<juce::int64> jumps;
                auto relocate = [&] (double to, double quarters)
                {
                    jumps.push_back (s.end());
                    if (stoppedCall)
                    {
                        s.stop (block);
                        s.roll (to, quarters);
                    }
                    else
                    {
                        s.jump (to, quarters);
                    }
                };
                relocate (16.0, 2.1);
                relocate (21.75, 2.0);
                s.stop (48000);

                // The main product's chord is struck at each roll's start (a stop releases what
                // the input held) and held on over each jump.
                std::vector<Event> input;
                if (std::string (flavour) == "1")
                    for (int note : { 60, 64, 67 })
                    {
                        input.push_back ({ 0, true, note });
                        for (const auto jump : jumps)
                            input.push_back ({ jump + (stoppedCall ? block : 0), true, note });
                        input.push_back ({ s.end() - block, false, note });
                    }

                Product product (flavour, 48000.0, block);
                const auto notes = product.play (s, input);

                for (const auto jump : jumps)
                {
                    // What sounded just before the jump...
                    std::bitset<128> sounding;
                    for (const auto& n : notes)
                        if (n.sample < jump)
                            sounding.set ((size_t) n.note, n.on);
                    ASSERT_TRUE (sounding.any()) << "at " << jump;

                    // ... ends at the first sample after it.
                    for (const auto& n : notes)
                        if (n.sample == jump && ! n.on)
                            sounding.reset ((size_t) n.note);
                    EXPECT_FALSE (sounding.any()) << sounding.count() << " note(s) sound on past the jump at " << jump;
                }
            }
}
} // namespace
