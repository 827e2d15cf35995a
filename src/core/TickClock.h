#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/HostTransport.h"

// The plug-in model's tick clock: where the host stands, the tempo in use and the lengths
// that follow from it, and how far the blocks have counted. The block processing writes
// it (a render sets its timing before its one block); the sequencers read it.
struct TickClock
{
    bool hostIsPlaying() const noexcept { return hostPosition.isPlaying; }

    // Plays at tempo (quarter notes per minute) at the current sample rate.
    void setTempo (double tempo) noexcept
    {
        effectiveTempo = tempo;
        samplesPerTick = sampleRate * 60.0 / effectiveTempo / ticksPerQuarter;
        quartersPerSample = effectiveTempo / (sampleRate * 60.0);
    }

    juce::AudioPlayHead::CurrentPositionInfo hostPosition;
    int ticksPerQuarter = 96;
    double startPpq = -1.0;
    juce::uint64 sampleCounter = 0;
    double nextTickSample = 0.0;
    double samplesPerTick = 229.6875;
    double quartersPerSample = 120.0 / (44100.0 * 60.0);
    juce::int64 currentTick = -1;
    juce::int64 ticksSinceNoteOn = -1;
    int loopCount = 0;
    double sampleRate = 44100.0;
    double effectiveTempo = 120.0;
    double samplesPerGeneratorTick = 0.0;
    bool playStarted = false;
    bool startNotOnQuarter = false;
    // The run's start was set from a position between quarter notes (or before 0); its first
    // block decides whether that is a host's preroll that ends on a quarter or a real start
    // between quarters (a count-in).
    bool startMayBePreroll = false;
    // A tick has been taken from the host's position since the run started or the clock was
    // reset: from then on only a higher tick is a new one.
    bool hostTickTaken = false;

    // A host may round the musical position it gives, so input exactly on a tick can reach
    // us a few samples after the tick began. Input that comes this much after a tick of a
    // host run still belongs to that tick.
    static constexpr double hostRoundingQuarters = HostTransport::roundingQuarters;
    double hostRoundingSamples() const noexcept { return hostRoundingQuarters / quartersPerSample; }

    // Where the current tick of a host run was processed (sampleCounter + position); open
    // while that tick may still be joined.
    juce::uint64 hostTickSample = 0;
    bool hostTickOpen = false;
    // The current host tick began so near the end of a block that input within the rounding
    // may still come in the next one: it is processed there.
    bool hostTickCarried = false;
    // The loop's length once the position passed its end within a call: later calls the
    // host still runs past that end are read this much earlier, as the next pass.
    double loopShift = 0.0;
    // This call is where such a host resumes the pass, after running past the loop's end:
    // input it sends at the pass's start comes here, and joins the current tick.
    bool passResumes = false;
    // Every position of the host's run so far lay on the rounding grid.
    bool hostRoundsPosition = false;

    bool joinsHostTick (juce::uint64 sample) const noexcept
    {
        return hostTickOpen && sample > hostTickSample
            && (double) (sample - hostTickSample) <= hostRoundingSamples();
    }
};
