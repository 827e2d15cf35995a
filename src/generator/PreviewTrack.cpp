/*
 * Flattens the playable events of all tracks of a MIDI file into one vector sorted by whole tick.
 * For a given tick, begin and end find the matching events by binary search, and play sends them
 * out while HeldNoteList keeps track of sounding notes. calculateLoopLength chooses the loop
 * length that the constructor is given.
 */
#include "generator/PreviewTrack.h"

#include "core/ClockTickManager.h"
#include "generator/HeldNoteList.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isPlayable (const juce::MidiMessage& m, bool withPitchBends)
{
    // Fewer than 3 bytes rules out everything except three-byte channel messages, so the copy of 3
    // bytes below always has its bytes.
    if (m.getRawDataSize() < 3 || m.getChannel() == 10)
        return false;

    return m.isNoteOnOrOff() || (withPitchBends && m.isPitchWheel());
}

// Whole ticks of a time stamp, kept inside the loop-length range.
juce::int64 wholeTicks (double time)
{
    // NaN, infinite, zero and negative times give 0; larger times are capped, and the cast drops
    // the fraction (47.9 becomes 47).
    if (! std::isfinite (time) || time <= 0.0)
        return 0;

    return (juce::int64) std::min (time, (double) PreviewTrack::maxLoopLength);
}
}

PreviewTrack::PreviewTrack (const juce::MidiFile& file, int loop, bool withPitchBends)
    : loopLength (loop)
{
    // All tracks play: a rendered file has a track per MIDI channel, and its end markers
    // sit in the one of channel 1 even when the notes are on another channel.
    size_t numEvents = 0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        numEvents += (size_t) file.getTrack (t)->getNumEvents();

    // All events are counted, skipped ones too, so the vector allocates only once.
    events.reserve (numEvents);

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;
            const double time = m.getTimeStamp();

            if (! isPlayable (m, withPitchBends) || ! std::isfinite (time) || time < 0.0)
                continue;

            Event e;
            e.tick = (int) wholeTicks (time);
            std::copy_n (m.getRawData(), 3, e.bytes);
            events.push_back (e);
        }
    }

    // Tracks are in time order each, not together; a file built by hand may be in none.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.tick < b.tick; });
}

const PreviewTrack::Event* PreviewTrack::begin (int tick) const noexcept
{
    // The first event at or after tick.
    const auto it = std::lower_bound (events.begin(), events.end(), tick,
                                      [] (const Event& e, int t) { return e.tick < t; });
    return events.data() + (it - events.begin());
}

const PreviewTrack::Event* PreviewTrack::end (int tick) const noexcept
{
    // The first event after tick, so [begin, end) holds exactly the events at tick and is empty
    // when there are none.
    const auto it = std::upper_bound (events.begin(), events.end(), tick,
                                      [] (int t, const Event& e) { return t < e.tick; });
    return events.data() + (it - events.begin());
}

bool PreviewTrack::play (int tick, HeldNoteList& held, juce::Array<juce::MidiMessage>& messages) const
{
    const int room = ClockTickManager::maxMessagesPerTick;
    bool pitchBendSent = false;

    // messages may already hold messages from elsewhere; they count toward the room.
    for (auto* e = begin (tick), *last = end (tick); e != last && messages.size() < room; ++e)
    {
        // The status nibble is kept and the channel dropped, so output goes out on channel 1.
        const int type = e->bytes[0] & 0xf0;
        const int note = e->bytes[1];

        if (type == 0x90 && e->bytes[2] > 0)
        {
            messages.add (juce::MidiMessage (0x90, note, juce::jmin (127, (int) e->bytes[2])));
            held.add (note);
        }
        else if (type == 0x80 || type == 0x90)
        {
            // A note-off that has no held note is dropped, so a duplicate or unmatched off sends
            // nothing.
            if (held.removeFirst (note))
                messages.add (juce::MidiMessage (0x80, note, 0));
        }
        else if (type == 0xe0)
        {
            messages.add (juce::MidiMessage (0xe0, e->bytes[1], e->bytes[2]));
            pitchBendSent = true;
        }
    }

    return pitchBendSent;
}

bool PreviewTrack::playsLike (const PreviewTrack& other) const noexcept
{
    return loopLength == other.loopLength
        && std::equal (events.begin(), events.end(), other.events.begin(), other.events.end(),
                       [] (const Event& a, const Event& b)
                       { return a.tick == b.tick && std::equal (a.bytes, a.bytes + 3, b.bytes); });
}

int PreviewTrack::calculateLoopLength (const juce::MidiFile& file, int length, int barTicks)
{
    if (file.getNumTracks() == 0)
        return 0;

    // The end is taken one tick early, so a file ending exactly on a bar line does not add another
    // bar.
    const juce::int64 lastTick = wholeTicks (file.getLastTimestamp() - 1.0);
    juce::int64 loop = 0;

    if (length < 1)
    {
        const juce::int64 bar = std::max (1, barTicks);
        // With barTicks 384, lastTick 400 gives (1 + 1) × 384 = 768, and lastTick 383 gives 384.
        loop = (lastTick / bar + 1) * bar;
    }
    else
    {
        // A length of 100 rounds to 192; with lastTick 500 the loop is (500 + 191) / 192 × 192 =
        // 576, and with lastTick 192 or less it stays 192.
        const juce::int64 rounded = ((juce::int64) (length - 1) / 96 + 1) * 96;
        loop = rounded < lastTick ? (lastTick + rounded - 1) / rounded * rounded : rounded;
    }

    return (int) std::min (loop, maxLoopLength);
}
