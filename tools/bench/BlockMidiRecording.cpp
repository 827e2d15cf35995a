/*
 * Records each block's short MIDI messages into flat vectors reserved up front and marks where
 * each block begins. Once either reserve is reached, further input is dropped and the truncated
 * flag is set.
 */
#include "BlockMidiRecording.h"

BlockMidiRecording::BlockMidiRecording (int blocks, int eventCount)
    : maxBlocks ((std::size_t) blocks), maxEvents ((std::size_t) eventCount)
{
    events.reserve (maxEvents);
    blockStarts.reserve (maxBlocks);
}

void BlockMidiRecording::add (const juce::MidiBuffer& midi)
{
    if (blockStarts.size() >= maxBlocks)
    {
        truncated = true;
        return;
    }

    blockStarts.push_back (events.size());

    for (const auto metadata : midi)
    {
        // Longer messages, such as sysex, are skipped without marking the recording truncated.
        if (metadata.numBytes > 3)
            continue;

        if (events.size() >= maxEvents)
        {
            truncated = true;
            return;
        }

        Event e;
        std::copy (metadata.data, metadata.data + metadata.numBytes, e.data);
        e.numBytes = metadata.numBytes;
        events.push_back (e);
    }
}
