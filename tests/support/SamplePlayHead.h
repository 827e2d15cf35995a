#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace testenv
{
// A host transport in 4/4 whose musical position follows from the sample it stands at, as
// a host computes it. With a grid it gives that position rounded to the nearest 1/grid of
// a quarter note, as a host that keeps musical time in ticks of its own does; the sample
// position stays exact.
class SamplePlayHead : public juce::AudioPlayHead
{
public:
    SamplePlayHead (double rate, double tempo, double ppqGrid = 0.0, bool isPlaying = true)
        : sampleRate (rate), bpm (tempo), grid (ppqGrid), playing (isPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double exact = (double) sample * bpm / (60.0 * sampleRate);
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (sample);
        info.setPpqPosition (grid > 0.0 ? std::round (exact * grid) / grid : exact);
        info.setIsPlaying (playing);
        return info;
    }

    const double sampleRate, bpm, grid;
    juce::int64 sample = 0;
    bool playing;
};
}
