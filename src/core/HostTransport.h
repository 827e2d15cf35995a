#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

// What the clocks read from the way a host calls a plug-in around the start of a roll and
// at a loop's end, beyond the position of each call.
namespace HostTransport
{
// A host may round the musical position it gives (one rounds to 1/1920 of a quarter note).
constexpr double roundingQuarters = 1.0 / 1920.0;

// A host that compensates latency starts a roll with a call of its own before where the
// transport starts, ending there. When the first call of a run (from ppq, numSamples long)
// starts between quarter notes and ends on the next one within the host's rounding, that
// quarter is where the run starts; a first call before 0 that reaches 0 starts the run at 0;
// otherwise -1.
double prerollTarget (double ppq, int numSamples, double quartersPerSample) noexcept;

// A host that loops may run the last call of a pass past the loop's end (as far as its
// latency) and resume that far after the loop's start: what lies past the end is already
// the next pass. The first sample of the call at which the position reaches the end of the
// loop the host reports, when the call starts within the loop (or past its end by no more
// than the rounding) and the clock has not reached that end yet; -1 otherwise.
int loopWrapSample (const juce::AudioPlayHead::CurrentPositionInfo& position, int numSamples,
                    double quartersPerSample, double clockPpq) noexcept;

// After a wrap at the loop's end (by `shift` quarter notes, the loop's length), whether the
// host's call still lies past that end, continuing what is already the next pass.
bool continuesPastLoopEnd (const juce::AudioPlayHead::CurrentPositionInfo& position, double shift) noexcept;

// The start of the loop the host reports when ppq lies within it; -1 otherwise.
double loopStartHolding (const juce::AudioPlayHead::CurrentPositionInfo& position, double ppq) noexcept;
}
