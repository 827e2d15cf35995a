#include "InputSchedule.h"

#include <algorithm>

InputSchedule::InputSchedule (const InputMidi& in, const Timeline& t, juce::int64 end)
    : input (in), timeline (t), mainEnd (end), played (in.events.size())
{
    // An event a hair past the loop's end (from rounded ticks) still belongs to it.
    constexpr double epsilon = 1.0e-9;

    if (timeline.loops())
        played = (size_t) (std::find_if (input.events.begin(), input.events.end(),
                                         [this] (const auto& e) { return e.first > timeline.loopQuarters + epsilon; })
                           - input.events.begin());
}

InputSchedule::Cursor::Cursor (const InputSchedule& owner) : schedule (&owner)
{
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
                const auto& [quarters, message] = s.input.events[index];
                const auto sample = timeline.sampleAt ((double) pass * timeline.loopQuarters + quarters);

                if (sample <= s.mainEnd)
                {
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
            passEnd = timeline.loops() ? std::min (timeline.passStart (pass + 1), s.mainEnd) : s.mainEnd;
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
        index = 0;

        if (! timeline.loops() || timeline.passStart (pass) >= s.mainEnd)
            done = true;
    }
}
