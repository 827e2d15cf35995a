#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

class HeldNoteList;

// What a preview player plays of a MIDI file, prepared on the message thread and then only
// read: the playable events of all the file's tracks as one flat array of (whole tick,
// three bytes) in time order, and the loop length. Reading it neither locks nor allocates.
class PreviewTrack
{
public:
    struct Event
    {
        int tick = 0;
        juce::uint8 bytes[3] {};
    };

    // Keeps note-ons, note-offs and, with withPitchBends, pitch bends of every track,
    // except those on MIDI channel 10 and those before tick 0.
    PreviewTrack (const juce::MidiFile& file, int loopLength, bool withPitchBends);

    // Appends what the events at tick play, on channel 1: a note-on with a velocity above 0
    // (at most 127) enters held; a note-off, or a note-on with velocity 0, of a held note
    // leaves it once; a pitch bend passes. The caller reserved room for a tick
    // (ClockTickManager::maxMessagesPerTick); what would not fit is left out rather than
    // allocated. True when a pitch bend went out.
    bool play (int tick, HeldNoteList& held, juce::Array<juce::MidiMessage>& messages) const;

    // The same events and the same loop length.
    bool playsLike (const PreviewTrack& other) const noexcept;

    const int loopLength;

    // length >= 1: the length rounded up to whole quarter notes, repeated until it is no
    // shorter than the file end minus 1; otherwise the whole bars of barTicks covering the
    // file end minus 1. 0 for a file without tracks. Never above maxLoopLength.
    static int calculateLoopLength (const juce::MidiFile& file, int length, int barTicks);

    static constexpr juce::int64 maxLoopLength = 1 << 30;

private:
    // The events whose whole tick equals tick: [first, last).
    const Event* begin (int tick) const noexcept;
    const Event* end (int tick) const noexcept;

    std::vector<Event> events;
};
