#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/TransportReader.h"

// The plug-in model's tick clock: the reader of the host's transport, whose plans the block
// processing walks, and what the page player keeps of the walk: the tick it is at and the
// ticks since the last input note-on. The sequencers read it.
struct TickClock
{
    TransportReader transport;

    // The tick the block processing is at, and the tick at the first quarter note of its run
    // or pass (sequencers play from there); no tick while `atTick` is false.
    juce::int64 tick = -1;
    juce::int64 firstPlayedTick = 0;
    bool atTick = false;

    juce::int64 ticksSinceNoteOn = -1;
    double samplesPerGeneratorTick = 0.0;

    bool hostIsPlaying() const noexcept { return transport.hostPlays(); }
    double sampleRate() const noexcept { return transport.sampleRate(); }
    double tempo() const noexcept { return transport.tempo(); }
    double samplesPerTick() const noexcept { return transport.samplesPerTick(); }
    double quartersPerSample() const noexcept { return transport.quartersPerSample(); }
    int ticksPerQuarter() const noexcept { return transport.ticksPerQuarter(); }

    // A tick of the walk: sequencers play at it (not in a preroll, a count-in or the rest of
    // the quarter a run starts in).
    bool plays() const noexcept { return atTick && tick >= firstPlayedTick; }
};
