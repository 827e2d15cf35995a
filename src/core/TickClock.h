#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/TransportReader.h"

// The plug-in model's tick clock: the reading of the host's transport with its ticks, and
// what the page player keeps beside it: the ticks since the last input note-on, and the
// window in which input that a rounding host delivers a little late still joins a tick.
// The block processing writes it (a render sets its timing before its one block); the
// sequencers read it.
struct TickClock : TransportReader
{
    bool hostIsPlaying() const noexcept { return hostPosition.isPlaying; }

    juce::int64 ticksSinceNoteOn = -1;
    double samplesPerGeneratorTick = 0.0;
    // A host run (or an offline render) is under way.
    bool playStarted = false;

    // A host may round the musical position it gives, so input exactly on a tick can reach
    // us a few samples after the tick began. Input that comes this much after a tick of a
    // host run still belongs to that tick.
    static constexpr double hostRoundingQuarters = roundingQuarters;
    double hostRoundingSamples() const noexcept { return hostRoundingQuarters / quartersPerSample; }

    // The current tick of a host run, while input may still join it: where it was processed
    // (sampleCounter + position), and whether it waits for the next call's input, which a
    // rounding host may deliver within the window.
    struct JoinWindow
    {
        juce::uint64 tickSample = 0;
        bool open = false;
        bool carried = false;
    };
    JoinWindow join;

    bool joinsHostTick (juce::uint64 sample) const noexcept
    {
        return join.open && sample > join.tickSample
            && (double) (sample - join.tickSample) <= hostRoundingSamples();
    }
};
