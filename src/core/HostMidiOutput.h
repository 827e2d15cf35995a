#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Hands a block's MIDI to the buffer the host passed in. The host keeps that buffer (a
// VST3 wrapper reserves it for a couple of hundred events): the events are copied into
// it, and the buffer they were written into stays ours. The host's buffer cannot be
// reached before the first block, so a spare with the room asked for is made ready, and
// the first block that finds the host's buffer short trades storage with it: no block
// grows it. A host that passes a new buffer every block after that gets one grown as
// its block needs.
class HostMidiOutput
{
public:
    // While no block runs: room for numBytes of events in the host's buffer.
    void prepare (int numBytes);

    // Audio thread: host's events become a copy of events.
    void deliver (const juce::MidiBuffer& events, juce::MidiBuffer& host);

private:
    juce::MidiBuffer spare;
    bool spareReady = false;
    const juce::uint8* handedOver = nullptr;
};
