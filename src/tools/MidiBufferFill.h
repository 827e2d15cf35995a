#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <utility>
#include <vector>

// Fills a MidiBuffer in one pass. MidiBuffer::addEvent searches the buffer from its start
// for the place of every event, so a buffer filled event by event costs the square of
// its events; here the events are sorted once, stably (events at one position keep the
// order they were given in, as addEvent keeps them), and appended in that order. The
// buffer is the one addEvent would have made, byte for byte.
class MidiBufferFill
{
public:
    void reserve (size_t events) { pending.reserve (events); }
    void add (const juce::MidiMessage& message, int samplePosition);
    // The events added so far, in time order; afterwards the fill is empty again.
    juce::MidiBuffer take();

private:
    std::vector<std::pair<int, juce::MidiMessage>> pending;
};
