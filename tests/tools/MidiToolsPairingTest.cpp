/*
 * Checks that MidiTools::withMatchedPairs links note-ons to note-offs exactly as the framework's
 * updateMatchedPairs does. Each check pairs two unlinked copies of one sequence, one each way, and
 * compares their text descriptions. The inputs are fixed edge cases, random sequences (some with
 * times out of order), re-pairing of an already linked or wrongly linked sequence, and a MIDI file
 * read without pairing. A timing check then requires the cost for unended note-ons to grow about
 * in step with their number.
 */
#include <gtest/gtest.h>

#include "support/ThreadCpuTime.h"
#include "tools/MidiTools.h"

#include <string>
#include <vector>

namespace
{
using juce::MidiMessage;
using juce::MidiMessageSequence;

// Raw status and data bytes plus a time, so cases can hold messages the MidiMessage factory
// functions would not build, such as note numbers above 127 or meta events.
struct Event
{
    std::vector<juce::uint8> bytes;
    double time;
};

// No pairing runs here: every noteOffObject is left to whichever pairing the test applies.
MidiMessageSequence sequenceOf (const std::vector<Event>& events)
{
    MidiMessageSequence s;

    for (const auto& e : events)
        s.addEvent (MidiMessage (e.bytes.data(), (int) e.bytes.size(), e.time));

    return s;
}

// Every event as "time:bytes", and for each note-on "->index" of its note-off.
std::string describe (const MidiMessageSequence& s)
{
    std::string text;

    for (int i = 0; i < s.getNumEvents(); ++i)
    {
        const auto* holder = s.getEventPointer (i);
        const auto& m = holder->message;
        // The timestamp goes through juce::String of the double, and the bytes as hex, so each
        // side is compared by its exact time and raw message.
        text += juce::String (m.getTimeStamp()).toStdString() + ":" + juce::String::toHexString (m.getRawData(), m.getRawDataSize()).toStdString();

        if (m.isNoteOn())
            text += "->" + std::to_string (holder->noteOffObject != nullptr ? s.getIndexOf (holder->noteOffObject) : -1);

        text += " ";
    }

    return text;
}

// Copying into a fresh sequence gives each pairing its own events, so neither sees links the other
// set.
std::string pairedByFramework (const MidiMessageSequence& s)
{
    MidiMessageSequence copy;

    for (auto* holder : s)
        copy.addEvent (holder->message);

    copy.updateMatchedPairs();
    return describe (copy);
}

std::string pairedHere (const MidiMessageSequence& s)
{
    MidiMessageSequence copy;

    for (auto* holder : s)
        copy.addEvent (holder->message);

    // The copy is moved in, so this path takes the sequence by value rather than reading a shared
    // one.
    return describe (MidiTools::withMatchedPairs (std::move (copy)));
}

// Channels are counted from 1, so channel 1 gives status 0x90 and channel 2 gives 0x91.
Event on (int channel, int note, double time, int velocity = 100)
{
    return { { (juce::uint8) (0x90 + channel - 1), (juce::uint8) note, (juce::uint8) velocity }, time };
}

Event off (int channel, int note, double time, int velocity = 0)
{
    return { { (juce::uint8) (0x80 + channel - 1), (juce::uint8) note, (juce::uint8) velocity }, time };
}

// The controller number is the note number, so a controller can look like the note's event when
// only the number is checked.
Event controller (int channel, int number, double time)
{
    return { { (juce::uint8) (0xb0 + channel - 1), (juce::uint8) number, 64 }, time };
}
}

TEST (MidiToolsPairing, PairsAsTheFrameworkDoes)
{
    struct Case { const char* label; std::vector<Event> events; };
    const Case cases[] = {
        { "plain chord", { on (1, 60, 0), on (1, 64, 0), off (1, 60, 96), off (1, 64, 96) } },
        { "struck again before its note-off", { on (1, 60, 0), on (1, 60, 48), off (1, 60, 96), off (1, 60, 120) } },
        { "struck again at one time with other events", { on (1, 60, 0), on (1, 62, 48), on (1, 60, 48), controller (1, 7, 48), off (1, 60, 96) } },
        { "note-ons only", { on (1, 60, 0), on (1, 60, 1), on (1, 60, 2), on (2, 60, 2), on (1, 61, 3) } },
        { "note-off without note-on", { off (1, 60, 0), on (1, 60, 10), off (1, 60, 20), off (1, 60, 30) } },
        { "velocity 0 ends the note", { on (1, 60, 0), on (1, 60, 50, 0), off (1, 60, 60) } },
        { "channels kept apart", { on (1, 60, 0), on (2, 60, 0), off (2, 60, 10), off (1, 60, 20) } },
        { "controller and aftertouch of the note's number between", { on (1, 60, 0), controller (1, 60, 5), { { 0xa0, 60, 9 }, 6 }, off (1, 60, 10) } },
        { "note numbers above 127 as a file may give them", { { { 0x90, 200, 50 }, 0 }, { { 0x90, 200, 50 }, 5 }, { { 0x80, 200, 0 }, 9 } } },
        { "note-off before its note-on at one time", { off (1, 60, 0), on (1, 60, 0), off (1, 60, 0) } },
        { "meta events between", { on (1, 60, 0), { { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 }, 1 }, on (1, 60, 2), off (1, 60, 3) } },
    };

    for (const auto& c : cases)
    {
        const auto sequence = sequenceOf (c.events);
        EXPECT_EQ (pairedHere (sequence), pairedByFramework (sequence)) << c.label;
    }
}

TEST (MidiToolsPairing, PairsRandomSequencesAsTheFrameworkDoes)
{
    // A fixed seed makes every round repeat exactly when a failure is rerun.
    juce::Random random (7);

    for (int round = 0; round < 300; ++round)
    {
        std::vector<Event> events;
        const int count = random.nextInt (40);

        for (int i = 0; i < count; ++i)
        {
            // Two channels, three notes and twenty times make repeated strikes, equal times and
            // unmatched note-offs common.
            const int channel = 1 + random.nextInt (2);
            const int note = 60 + random.nextInt (3);
            const double time = random.nextInt (20);

            switch (random.nextInt (4))
            {
                case 0:  events.push_back (on (channel, note, time)); break;
                case 1:  events.push_back (off (channel, note, time)); break;
                // A note-on of velocity 0, which pairing must treat as a note-off.
                case 2:  events.push_back (on (channel, note, time, 0)); break;
                default: events.push_back (controller (channel, note, time)); break;
            }
        }

        auto sequence = sequenceOf (events);

        // Times out of order too: the pairing goes by the order of the events.
        if (round % 3 == 0)
            for (int i = 0; i < sequence.getNumEvents(); ++i)
                sequence.getEventPointer (i)->message.setTimeStamp (random.nextInt (20));

        EXPECT_EQ (pairedHere (sequence), pairedByFramework (sequence)) << "round " << round;
    }
}

TEST (MidiToolsPairing, PairingAgainChangesNothingAndDropsStaleLinks)
{
    auto sequence = sequenceOf ({ on (1, 60, 0), off (1, 60, 10), on (1, 60, 20), on (1, 60, 30), off (1, 60, 40) });
    const auto once = MidiTools::withMatchedPairs (sequence);
    const auto expected = describe (once);

    // A link that points elsewhere is replaced.
    auto stale = MidiTools::withMatchedPairs (sequence);
    // Links the first note-on to the last event, which is not its own note-off. Pairing again must
    // replace this link.
    stale.getEventPointer (0)->noteOffObject = stale.getEventPointer (4);
    EXPECT_EQ (describe (MidiTools::withMatchedPairs (std::move (stale))), expected);
    EXPECT_EQ (describe (MidiTools::withMatchedPairs (once)), expected);
    // Five events became six: the note-on at 20 is struck again at 30 before any note-off, so
    // pairing adds one note-off for it. Pairing the result again must not add another.
    EXPECT_EQ (once.getNumEvents(), 6);
}

TEST (MidiToolsPairing, PairsEveryTrackOfAFileReadWithoutPairing)
{
    MidiMessageSequence first, second;
    first.addEvent (MidiMessage::tempoMetaEvent (500000));
    second.addEvent (MidiMessage::noteOn (1, 60, (juce::uint8) 90).withTimeStamp (0));
    second.addEvent (MidiMessage::noteOn (1, 60, (juce::uint8) 90).withTimeStamp (120));
    second.addEvent (MidiMessage::noteOff (1, 60).withTimeStamp (480));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (first);
    file.addTrack (second);
    juce::MemoryOutputStream out;
    ASSERT_TRUE (file.writeTo (out));

    juce::MidiFile framework, unpaired;
    {
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        // The second argument asks readFrom to create matching note-offs, giving the framework's
        // pairing for comparison. The read below passes false, leaving the tracks for
        // withMatchedPairs.
        ASSERT_TRUE (framework.readFrom (in, true));
    }
    {
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        ASSERT_TRUE (unpaired.readFrom (in, false));
    }

    const auto paired = MidiTools::withMatchedPairs (unpaired);
    ASSERT_EQ (paired.getNumTracks(), 2);
    // The ticks-per-quarter time format must survive the pairing of the file.
    EXPECT_EQ (paired.getTimeFormat(), 480);

    for (int t = 0; t < 2; ++t)
        EXPECT_EQ (describe (*paired.getTrack (t)), describe (*framework.getTrack (t))) << "track " << t;
}

// Note-ons that are never ended: each one struck again while the last still sounds, and
// the first of a run of note-ons that no later event of its note follows.
TEST (MidiToolsPairing, UnendedNoteOnsCostInProportionToTheirNumber)
{
    // Every third note-on is note 60 on alternating channels, so it is struck again while still
    // sounding. The others cycle through notes 20 to 119 and mostly are never followed.
    const auto unended = [] (int count)
    {
        MidiMessageSequence s;

        for (int i = 0; i < count; ++i)
            s.addEvent (MidiMessage::noteOn (1 + i % 2, i % 3 == 0 ? 60 : 20 + (i / 3) % 100, (juce::uint8) 100).withTimeStamp (i));

        return s;
    };

    const int counts[] = { 20000, 200000 };
    double cost[2] {};

    for (int i = 0; i < 2; ++i)
    {
        const auto input = unended (counts[i]);
        int events = 0;
        // The least thread CPU time of two runs is kept, so a single slow run does not count.
        cost[i] = testenv::leastThreadCpuSeconds (2, [&]
        {
            events = MidiTools::withMatchedPairs (input).getNumEvents();
        });
        // Pairing adds note-offs for the unended note-ons, so the result holds more events than
        // went in.
        EXPECT_GT (events, counts[i]);
    }

    // The input grows tenfold. Cost growing about in step with it stays under the limit, while
    // cost growing with the square of the count would not.
    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), testenv::tenfoldGrowthLimit);
}
