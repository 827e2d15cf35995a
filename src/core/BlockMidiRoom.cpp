/*
 * Sizes the MIDI one player block may write, from the block length and sample rate at the fastest
 * tempo the transport reader accepts.
 */
#include "core/BlockMidiRoom.h"

#include <cmath>

int BlockMidiRoom::stepsPerBlock (int samplesPerBlock, double sampleRate) noexcept
{
    // At 48000 Hz, 1000 bpm and 96 ticks a tick is 30 samples; the floor of 1 keeps steps at most
    // one per sample.
    const double samplesPerTick = juce::jmax (1.0, sampleRate * 60.0 / (TransportReader::highestTempo * ticksPerQuarter));
    // A 512-sample block then gives ceil (512 / 30) + 1 = 19 steps.
    return (int) std::ceil (juce::jmax (1, samplesPerBlock) / samplesPerTick) + 1;
}

int BlockMidiRoom::eventsPerBlock (int samplesPerBlock, double sampleRate) noexcept
{
    const int steps = stepsPerBlock (samplesPerBlock, sampleRate);
    return keys * (2 * steps + 1) + CcTickManager::maxJobs * (steps + 1);
}

int BlockMidiRoom::bytesPerBlock (int samplesPerBlock, double sampleRate) noexcept
{
    return eventsPerBlock (samplesPerBlock, sampleRate) * bytesPerEvent;
}
