#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <vector>

// The MIDI of consecutive blocks (short messages only), kept in storage reserved up
// front so that recording on the audio thread allocates nothing. Events beyond the
// reserved room are dropped, and the recording says so.
class BlockMidiRecording
{
public:
    BlockMidiRecording (int maxBlocks, int maxEvents);

    // The next block's MIDI.
    void add (const juce::MidiBuffer& midi);

    int getNumBlocks() const noexcept { return (int) blockStarts.size(); }
    bool wasTruncated() const noexcept { return truncated; }

    // fn (const juce::uint8* data, int numBytes) for each event of the block, in order.
    template <typename Fn>
    void forEachEvent (int block, Fn&& fn) const
    {
        if (block < 0 || block >= getNumBlocks())
            return;

        const auto end = block + 1 < getNumBlocks() ? blockStarts[(size_t) block + 1] : events.size();

        for (auto i = blockStarts[(size_t) block]; i < end; ++i)
            fn (events[i].data, events[i].numBytes);
    }

private:
    struct Event
    {
        juce::uint8 data[3] {};
        int numBytes = 0;
    };

    std::vector<Event> events;
    std::vector<std::size_t> blockStarts;
    std::size_t maxBlocks, maxEvents;
    bool truncated = false;
};
