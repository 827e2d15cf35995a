#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <initializer_list>
#include <vector>

#include "core/ClockTickManager.h"

namespace previewtest
{
// A three-byte event at a tick.
struct At
{
    double tick;
    juce::MidiMessage message;
};

inline juce::MidiMessage on (int channel, int note, int velocity = 100) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
inline juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0); }

// A file of 96 ticks per quarter note whose first track holds the events.
inline juce::MidiFile fileOf (std::initializer_list<At> events)
{
    juce::MidiMessageSequence track;
    for (const auto& e : events)
        track.addEvent (e.message, e.tick);
    track.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

// The raw bytes of messages, for comparing with expectations.
using Bytes = std::vector<std::vector<int>>;

inline Bytes bytesOf (const juce::Array<juce::MidiMessage>& messages)
{
    Bytes result;
    for (const auto& m : messages)
        result.push_back (std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize()));
    return result;
}

// Storage for the messages of one tick, reserved as the clock reserves it.
inline juce::Array<juce::MidiMessage> tickStorage()
{
    juce::Array<juce::MidiMessage> messages;
    messages.ensureStorageAllocated (ClockTickManager::maxMessagesPerTick);
    return messages;
}
}
