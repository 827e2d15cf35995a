#pragma once

#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>

// The host's musical time: one tempo, one time signature and an optional loop from
// loopStartQuarters that sends the position back to its start every loopQuarters. Host
// samples count on without ever jumping back; the position within the loop is derived from
// them. Pass 0 runs from 0 to the loop's end (what lies before the loop is played once), each
// later pass over the loop. A transport that rolls past the loop's end shows the loop but
// never wraps.
struct Timeline
{
    double sampleRate = 44100.0;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    double loopStartQuarters = 0.0;
    double loopQuarters = 0.0; // the loop's length; 0: no loop
    bool pastLoop = false;     // the transport rolls past the loop's end: shown, never wrapped
    // A host that does not cut its calls where the loop wraps: the plug-in finds the wraps
    // from the loop points, so positions are exact quarter notes, each at the first sample at
    // or past it (a pass's start, an event, a start), and the position goes back by exactly
    // the loop's length at every wrap. Otherwise each lies at the sample nearest it.
    bool uncut = false;

    double samplesPerQuarter() const { return sampleRate * 60.0 / bpm; }
    double barQuarters() const       { return numerator * 4.0 / denominator; }
    bool loops() const               { return loopQuarters > 0.0 && ! pastLoop; }
    bool showsLoop() const           { return loopQuarters > 0.0; }
    double loopEndQuarters() const   { return loopStartQuarters + loopQuarters; }

    juce::int64 sampleAt (double quarters) const
    {
        // A hair below a sample (a sum of quarters in doubles) is on it.
        constexpr double epsilon = 1.0e-9;
        if (uncut)
            return (juce::int64) std::ceil ((quarters - epsilon) * samplesPerQuarter());
        return (juce::int64) std::llround (quarters * samplesPerQuarter());
    }

    // First host sample of loop pass k (pass 0 starts at 0).
    juce::int64 passStart (juce::int64 k) const
    {
        return loops() && k != 0 ? sampleAt (loopStartQuarters + (double) k * loopQuarters) : 0;
    }

    // Index of the loop pass that host sample h (from 0) falls into.
    juce::int64 passAt (juce::int64 h) const
    {
        if (! loops() || h < passStart (1))
            return 0;

        auto k = std::max<juce::int64> (1, (juce::int64) std::floor (((double) h / samplesPerQuarter() - loopStartQuarters)
                                                                      / loopQuarters));
        // Rounded pass starts may differ by a sample from the exact division.
        while (k > 1 && passStart (k) > h)
            --k;
        while (passStart (k + 1) <= h)
            ++k;
        return k;
    }

    // The position in samples that host sample h gives within pass k: from a wrap on, the
    // loop's start (a fraction of a sample where it lies between samples) and on sample by
    // sample; in an uncut loop the played position less the loops before it, exactly, so that
    // read on from any call it reaches the loop's end where the next pass starts.
    double positionIn (juce::int64 k, juce::int64 h) const
    {
        if (! loops() || k == 0)
            return (double) h;
        if (uncut)
            return (double) h - (double) k * loopQuarters * samplesPerQuarter();
        return loopStartQuarters * samplesPerQuarter() + (double) (h - passStart (k));
    }

    // Sample position on the host's time line (the loop applied) of host sample h.
    double positionAt (juce::int64 h) const
    {
        return positionIn (passAt (h), h);
    }

    // Output ticks at 96 per quarter of host sample h.
    juce::int64 ticksAt (juce::int64 h, int ticksPerQuarter = 96) const
    {
        return (juce::int64) std::llround ((double) h * ticksPerQuarter / samplesPerQuarter());
    }
};
