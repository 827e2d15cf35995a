#include "tools/MidiBufferFill.h"

#include <algorithm>

void MidiBufferFill::add (const juce::MidiMessage& message, int samplePosition)
{
    pending.emplace_back (samplePosition, message);
}

juce::MidiBuffer MidiBufferFill::take()
{
    std::stable_sort (pending.begin(), pending.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    // Each event is laid out by the framework itself in a buffer of one, whose bytes are
    // appended: the events of a buffer lie one after the other in time order.
    juce::MidiBuffer buffer, one;

    for (const auto& [position, message] : pending)
    {
        one.clear();
        one.addEvent (message, position);
        buffer.data.addArray (one.data.begin(), one.data.size());
    }

    pending.clear();
    return buffer;
}
