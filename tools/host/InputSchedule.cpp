/*
 * Walks the input's events in played samples. The constructor counts the events each pass plays
 * and finds where later passes restart; a Cursor then steps through the passes, sending each
 * pass's events and then a note-off for every note still held at the pass's end, until no further
 * pass starts before its end.
 */
#include "InputSchedule.h"

#include <algorithm>

InputSchedule::InputSchedule (const InputMidi& in, const Timeline& t, juce::int64 end)
    : input (in), timeline (t), mainEnd (end), played (in.events.size())
{
    // An event a hair before the loop's end (from rounded ticks) lies at its end too.
    constexpr double epsilon = 1.0e-9;

    if (timeline.loops())
    {
        // Index of the first event at or past a position, by a linear search in the events' order;
        // events.size() when there is none.
        const auto firstFrom = [this] (double quarters)
        {
            return (size_t) (std::find_if (input.events.begin(), input.events.end(),
                                           [quarters] (const auto& e) { return e.first >= quarters - epsilon; })
                             - input.events.begin());
        };
        // Example: events at 0, 2, 4 and 6 quarters with a loop from 2 to 4 give played 2 and
        // looped 1; the first pass plays the events at 0 and 2, later passes only the one at 2,
        // and those at 4 and 6 are never played.
        played = firstFrom (timeline.loopEndQuarters());
        looped = std::min (played, firstFrom (timeline.loopStartQuarters));
    }
}

juce::int64 InputSchedule::sampleOf (juce::int64 pass, size_t index) const
{
    const auto sample = timeline.sampleAt ((double) pass * timeline.loopQuarters + input.events[index].first);
    // An event a hair before the loop's start is sent at the pass's start, not before it.
    return pass > 0 ? std::max (sample, timeline.passStart (pass)) : sample;
}

InputSchedule::Cursor::Cursor (const InputSchedule& owner, juce::int64 from, juce::int64 to)
    : schedule (&owner), end (std::min (to, owner.mainEnd)), endIncluded (to >= owner.mainEnd)
{
    pass = owner.timeline.passAt (std::max<juce::int64> (from, 0));
    // Later passes start at the loop's first event; the loop below then skips those before `from`.
    index = pass > 0 ? owner.looped : 0;

    while (index < owner.played && owner.sampleOf (pass, index) < from)
        ++index;

    settle();
}

const juce::MidiMessage& InputSchedule::Cursor::message() const noexcept
{
    return releasing ? release : schedule->input.events[index].second;
}

void InputSchedule::Cursor::advance()
{
    if (releasing)
        ++key;
    else
        ++index;

    settle();
}

// Moves on to the next event to send from the current place (which may be it).
void InputSchedule::Cursor::settle()
{
    const auto& s = *schedule;
    const auto& timeline = s.timeline;

    while (! done)
    {
        if (! releasing)
        {
            if (index < s.played)
            {
                const auto& message = s.input.events[index].second;
                const auto sample = s.sampleOf (pass, index);

                // endIncluded lets events exactly at mainEnd through, but not those exactly at an
                // earlier `to`.
                if (sample < end || (endIncluded && sample == end))
                {
                    // Held notes are tracked when the cursor lands on their event; a second
                    // note-on of a held key sets the same bit, so one note-off goes out for it.
                    if (message.isNoteOn())
                        held.set ((size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber()));
                    else if (message.isNoteOff())
                        held.reset ((size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber()));

                    at = sample;
                    return;
                }
            }

            releasing = true;
            key = 0;
            // Held notes are released at the next pass's start or at end, whichever is earlier.
            passEnd = timeline.loops() ? std::min (timeline.passStart (pass + 1), end) : end;
        }

        while (key < held.size() && ! held[key])
            ++key;

        if (key < held.size())
        {
            held.reset (key);
            release = juce::MidiMessage::noteOff ((int) key / 128 + 1, (int) key % 128);
            at = passEnd;
            return;
        }

        ++pass;
        releasing = false;
        index = s.looped;

        if (! timeline.loops() || timeline.passStart (pass) >= end)
            done = true;
    }
}
