#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testenv
{
// A host transport at 120 bpm in 4/4 that a test moves and starts or stops by hand.
class ManualPlayHead : public juce::AudioPlayHead
{
public:
    explicit ManualPlayHead (bool isPlaying = true) : playing (isPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }

    double ppq = 0.0;
    bool playing;
};
}
