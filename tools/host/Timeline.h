#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

// The host's musical time: one tempo, one time signature and an optional loop that
// sends the position back to 0 every loopQuarters. Host samples count on without
// ever jumping back; the position within the loop is derived from them. A transport
// that rolls past the loop's end shows the loop but never wraps.
struct Timeline
{
    double sampleRate = 44100.0;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    double loopQuarters = 0.0; // 0: no loop
    bool pastLoop = false;     // the transport rolls past the loop's end: shown, never wrapped

    double samplesPerQuarter() const { return sampleRate * 60.0 / bpm; }
    double barQuarters() const       { return numerator * 4.0 / denominator; }
    bool loops() const               { return loopQuarters > 0.0 && ! pastLoop; }
    bool showsLoop() const           { return loopQuarters > 0.0; }

    juce::int64 sampleAt (double quarters) const
    {
        return (juce::int64) std::llround (quarters * samplesPerQuarter());
    }

    // First host sample of loop pass k (pass 0 starts at 0).
    juce::int64 passStart (juce::int64 k) const
    {
        return loops() ? sampleAt ((double) k * loopQuarters) : 0;
    }

    // Index of the loop pass that host sample h falls into.
    juce::int64 passAt (juce::int64 h) const
    {
        if (! loops())
            return 0;

        auto k = (juce::int64) std::floor ((double) h / (loopQuarters * samplesPerQuarter()));
        // Rounded pass starts may differ by a sample from the exact division.
        while (k > 0 && passStart (k) > h)
            --k;
        while (passStart (k + 1) <= h)
            ++k;
        return k;
    }

    // Sample position on the host's time line (the loop applied) of host sample h.
    juce::int64 positionAt (juce::int64 h) const
    {
        return h - passStart (passAt (h));
    }

    // Output ticks at 96 per quarter of host sample h.
    juce::int64 ticksAt (juce::int64 h, int ticksPerQuarter = 96) const
    {
        return (juce::int64) std::llround ((double) h * ticksPerQuarter / samplesPerQuarter());
    }
};
