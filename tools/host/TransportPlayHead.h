#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Timeline.h"

#include <cmath>

// The transport that the plug-in reads: moved to the first sample of every block
// it processes. Once stopped, the position stays where the transport stopped (0 when it
// never played), as a real host's does.
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (const Timeline& timelineToUse, bool isPlaying)
        : timeline (timelineToUse), playing (isPlaying)
    {
        moveTo (0);
    }

    void moveTo (juce::int64 hostSample)
    {
        if (playing)
            stoppedAt = -1;
        else if (stoppedAt < 0)
            stoppedAt = everPlayed ? timeline.positionAt (hostSample) : 0;

        everPlayed = everPlayed || playing;
        give (playing ? timeline.positionAt (hostSample) : stoppedAt);
    }

    // A playing transport `samples` before position 0, as a host's preroll gives it: the
    // musical position lies below 0; the sample position is the start's, 0.
    void moveBeforeStart (juce::int64 samples)
    {
        everPlayed = everPlayed || playing;
        give (-samples);
        info.setTimeInSamples (0);
        info.setTimeInSeconds (0.0);
    }

    void setPlaying (bool isPlaying) { playing = isPlaying; }
    // Rounds the musical position to 1/grid of a quarter note from the next move on (0: exact).
    void setPpqGrid (int grid) { ppqGrid = grid; }

    juce::Optional<PositionInfo> getPosition() const override { return info; }

private:
    void give (juce::int64 samples)
    {
        auto ppq = (double) samples / timeline.samplesPerQuarter();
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
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / timeline.sampleRate);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (lastBarStart);
        info.setIsPlaying (playing);
        info.setIsRecording (false);

        if (timeline.loops())
        {
            info.setIsLooping (true);
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 0.0, timeline.loopQuarters });
        }
    }

    Timeline timeline;
    bool playing;
    int ppqGrid = 0;
    bool everPlayed = false;
    juce::int64 stoppedAt = -1;   // the position held while stopped
    PositionInfo info;
};
