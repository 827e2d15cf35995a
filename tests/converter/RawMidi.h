#pragma once

// Standard MIDI files written byte by byte, for inputs that a well-behaved writer never
// makes: odd time formats, missing or empty tracks, running status, huge delta times.

#include <juce_core/juce_core.h>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace rawmidi
{
using Bytes = std::vector<uint8_t>;

// A delta time as a variable-length quantity (at most 0x0fffffff).
inline Bytes delta (uint32_t value)
{
    Bytes out { (uint8_t) (value & 0x7f) };

    while ((value >>= 7) != 0)
        out.insert (out.begin(), (uint8_t) (0x80 | (value & 0x7f)));

    return out;
}

// Events of one track body: each a delta time followed by the event's bytes.
struct TrackBody
{
    Bytes bytes;

    TrackBody& at (uint32_t deltaTime, std::initializer_list<uint8_t> event)
    {
        const auto d = delta (deltaTime);
        bytes.insert (bytes.end(), d.begin(), d.end());
        bytes.insert (bytes.end(), event.begin(), event.end());
        return *this;
    }

    TrackBody& end() { return at (0, { 0xff, 0x2f, 0x00 }); }
};

inline void put16 (Bytes& out, int value)
{
    out.push_back ((uint8_t) ((value >> 8) & 0xff));
    out.push_back ((uint8_t) (value & 0xff));
}

inline void put32 (Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((uint8_t) ((value >> shift) & 0xff));
}

// A whole file: header with format, the declared track count (-1: as many as given) and
// the division word, then one chunk per body (chunkType "MTrk" unless told otherwise).
inline juce::MemoryBlock file (int format, int division, const std::vector<TrackBody>& tracks,
                               int declaredTracks = -1, const char* chunkType = "MTrk")
{
    Bytes out { 'M', 'T', 'h', 'd' };
    put32 (out, 6);
    put16 (out, format);
    put16 (out, declaredTracks < 0 ? (int) tracks.size() : declaredTracks);
    put16 (out, division);

    for (const auto& track : tracks)
    {
        out.insert (out.end(), chunkType, chunkType + 4);
        put32 (out, (uint32_t) track.bytes.size());
        out.insert (out.end(), track.bytes.begin(), track.bytes.end());
    }

    return { out.data(), out.size() };
}
}
