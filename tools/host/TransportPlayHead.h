#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Timeline.h"

// The transport that the plug-in reads: moved to the first sample of every block
// it processes. When stopped, the position stays at 0 and only the tempo and time
// signature are meaningful.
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
        const auto samples = playing ? timeline.positionAt (hostSample) : (juce::int64) 0;
        const auto ppq = (double) samples / timeline.samplesPerQuarter();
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

    void setPlaying (bool isPlaying) { playing = isPlaying; }

    juce::Optional<PositionInfo> getPosition() const override { return info; }

private:
    Timeline timeline;
    bool playing;
    PositionInfo info;
};
