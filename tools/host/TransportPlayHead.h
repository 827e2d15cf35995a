#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Timeline.h"

#include <algorithm>
#include <cmath>

// The transport that the plug-in reads: placed at the first sample of every call it
// processes, at the position the host's time line gives there (TransportPlan).
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (const Timeline& timelineToUse, bool isPlaying)
        : timeline (timelineToUse)
    {
        place (0, isPlaying);
    }

    // The position in samples (below 0 in a preroll before 0, where the sample position
    // given is the start's, 0; in a fraction of a sample where a loop's start lies between
    // samples or the loop is uncut, where the sample position given is the nearest), playing
    // or not.
    void place (double position, bool isPlaying)
    {
        playing = isPlaying;
        give (position);
    }

    // Rounds the musical position to 1/grid of a quarter note from the next move on (0: exact).
    void setPpqGrid (int grid) { ppqGrid = grid; }

    juce::Optional<PositionInfo> getPosition() const override { return info; }

private:
    void give (double samples)
    {
        auto ppq = samples / timeline.samplesPerQuarter();
        // A host that keeps musical time in ticks of its own gives the position rounded to
        // them; the sample position stays exact.
        if (ppqGrid > 0)
            ppq = std::round (ppq * ppqGrid) / ppqGrid;
        const auto bar = timeline.barQuarters();
        // Guard against a position a hair below a bar line landing in the bar before.
        const auto lastBarStart = std::floor (ppq / bar + 1.0e-9) * bar;

        info = {};
        info.setBpm (timeline.bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { timeline.numerator, timeline.denominator });
        info.setTimeInSamples ((juce::int64) std::llround (std::max (samples, 0.0)));
        info.setTimeInSeconds (std::max (samples, 0.0) / timeline.sampleRate);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (lastBarStart);
        info.setIsPlaying (playing);
        info.setIsRecording (false);

        if (timeline.showsLoop())
        {
            info.setIsLooping (true);
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints { timeline.loopStartQuarters, timeline.loopEndQuarters() });
        }
    }

    Timeline timeline;
    bool playing = false;
    int ppqGrid = 0;
    PositionInfo info;
};
