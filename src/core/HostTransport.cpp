/*
 * Reads how a host calls around a roll's start and a loop's end: one check decides whether a
 * reported loop can be followed, and four functions of a call's position, length and quarters per
 * sample give a preroll quarter, a wrap sample, a continuation test or a loop start, or -1 or
 * false.
 */
#include "core/HostTransport.h"

#include <cmath>

namespace
{
// A loop shorter than this is no loop to follow.
constexpr double shortestLoopQuarters = 1.0 / 96.0;

bool reportsLoop (const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
{
    return position.isPlaying && position.isLooping
        && position.ppqLoopStart >= 0.0
        && position.ppqLoopEnd - position.ppqLoopStart >= shortestLoopQuarters;
}
}

namespace HostTransport
{
double prerollTarget (double ppq, int numSamples, double quartersPerSample) noexcept
{
    if (numSamples <= 0)
        return -1.0;

    const double end = ppq + numSamples * quartersPerSample;

    // Before 0 any first call that reaches 0 is a preroll: a count-in lasts longer.
    if (ppq < 0.0)
        return end >= -roundingQuarters ? 0.0 : -1.0;

    // At 1/24000 quarters per sample, a call from 3.9 of 2400 samples ends at 4.0 and gives 4; one
    // from 4.0 ends at 4.1, rounds to 4 and gives -1.
    const double quarter = std::round (end);

    if (quarter < 0.0 || quarter <= ppq || std::abs (end - quarter) > roundingQuarters)
        return -1.0;

    return quarter;
}

int loopWrapSample (const juce::AudioPlayHead::CurrentPositionInfo& position, int numSamples,
                    double quartersPerSample, double clockPpq) noexcept
{
    if (! reportsLoop (position) || numSamples <= 0 || quartersPerSample <= 0.0)
        return -1;

    const double ppq = position.ppqPosition;
    const double end = position.ppqLoopEnd;

    if (ppq < position.ppqLoopStart || ppq >= end + roundingQuarters || clockPpq >= end)
        return -1;

    if (ppq >= end)
        return 0;

    // The tiny subtraction keeps an end that falls exactly on a sample from moving one sample
    // later; from 3.9 to 4.0 at 1/24000 this is 2400.
    const double samplesToEnd = std::ceil ((end - ppq) / quartersPerSample - 1.0e-9);
    return samplesToEnd < (double) numSamples ? (int) samplesToEnd : -1;
}

bool continuesPastLoopEnd (const juce::AudioPlayHead::CurrentPositionInfo& position, double shift) noexcept
{
    return shift > 0.0 && reportsLoop (position) && position.ppqPosition >= position.ppqLoopEnd
        && std::abs (position.ppqLoopEnd - position.ppqLoopStart - shift) < 1.0e-9;
}

double loopStartHolding (const juce::AudioPlayHead::CurrentPositionInfo& position, double ppq) noexcept
{
    if (! reportsLoop (position) || ppq < position.ppqLoopStart || ppq >= position.ppqLoopEnd)
        return -1.0;

    return position.ppqLoopStart;
}
}
