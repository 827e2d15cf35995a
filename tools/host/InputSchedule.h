#pragma once

#include <bitset>

#include "MidiSchedule.h"
#include "Timeline.h"

// The events that the host sends, in order, for a run whose input part ends at host sample
// mainEnd. With a loop, the file's events within the loop are sent again in every pass that
// starts before mainEnd, those before the loop's start in the first pass only; an event at
// the loop's end belongs to the next pass, so it is not part of the loop. Notes still held
// at the end of a pass (or of the input part) get a note-off there, as a host sends when it
// wraps or stops.
// Samples here are played samples: the loop unrolled, as a transport that never stops plays them.
// The loop's events are held once, in the input, and every pass is played from them at its
// offset: a walk through the schedule allocates nothing, however many passes it has.
class InputSchedule
{
public:
    // The input is held by reference: it must outlive the schedule.
    InputSchedule (const InputMidi& input, const Timeline& timeline, juce::int64 mainEnd);

    // A place in the schedule: one event, or the end. A copy walks on on its own (a look ahead).
    class Cursor
    {
    public:
        bool atEnd() const noexcept { return done; }
        juce::int64 sample() const noexcept { return at; }
        const juce::MidiMessage& message() const noexcept;
        void advance();

    private:
        friend class InputSchedule;
        Cursor (const InputSchedule& owner, juce::int64 from, juce::int64 to);
        void settle();

        const InputSchedule* schedule;
        juce::int64 end = 0;                // where this part of the input ends
        bool endIncluded = false;           // events exactly at the end are sent (the input part's end)
        juce::int64 pass = 0;
        size_t index = 0;                   // of the input event, while not releasing
        bool releasing = false;             // sending the note-offs at the end of the pass
        size_t key = 0;                     // (channel - 1) * 128 + note of the next note-off
        juce::int64 passEnd = 0;
        std::bitset<16 * 128> held;
        juce::MidiMessage release;
        juce::int64 at = 0;
        bool done = false;
    };

    Cursor begin() const { return between (0, mainEnd); }

    // The events from played sample `from` on, before `to`, as a transport sends them that
    // starts at `from` and stops at `to`: none before `from`, and the notes held at `to` are
    // released there. At mainEnd (or past it) the input part ends: its events at mainEnd are sent.
    Cursor between (juce::int64 from, juce::int64 to) const { return Cursor (*this, from, to); }

    // The input's events that each pass plays: those within the loop, or all without one.
    size_t eventsPerPass() const noexcept { return played; }

private:
    juce::int64 sampleOf (juce::int64 pass, size_t index) const;

    const InputMidi& input;
    Timeline timeline;
    juce::int64 mainEnd;
    size_t played;
    size_t looped = 0;      // the first event within the loop: where later passes start
};
