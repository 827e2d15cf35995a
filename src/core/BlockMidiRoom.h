#pragma once

#include "core/CcTickManager.h"
#include "core/TransportReader.h"

// Room for the MIDI one block of the page player can write, by the limits of what it plays.
//
// A page's patterns (30) share the 16 channels, each of 128 notes: 2,048 (channel, note)
// keys. writeTickMessages writes at most one note-off and one note-on per key in a step (a
// tick, or a stop, jump or loop wrap ending what sounds), and a key's note-on held back
// from one tick comes at the start of the next, in place of the one it did not write then;
// each pitch-bend job bends once a tick and each of their channels is recentred once. A
// block of S steps writes at most 2,048 x (2S + 1) notes and 32 x (S + 1) bends: 6,208
// events in a block of one step. The steps of a block are its ticks at the fastest tempo
// the reader takes (1000 bpm, 96 ticks a quarter) and one more step.
class BlockMidiRoom
{
public:
    static constexpr int keys = 16 * 128;
    static constexpr int ticksPerQuarter = 96;
    // A channel message of three bytes with the buffer's position (4) and size (2).
    static constexpr int bytesPerEvent = 9;

    // The steps a block of samplesPerBlock holds at sampleRate.
    static int stepsPerBlock (int samplesPerBlock, double sampleRate) noexcept;
    // The events of the sequencers, the pitch-bend jobs and the held-back note-ons.
    static int eventsPerBlock (int samplesPerBlock, double sampleRate) noexcept;
    static int bytesPerBlock (int samplesPerBlock, double sampleRate) noexcept;
};
