#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// A host transport in 4/4 at the benchmark's tempo that plays from bar 1 (unless stopped);
// the driver moves it on by one block after each block.
class BenchPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    juce::int64 samplePosition = 0;
    std::atomic<bool> playing { true };
};
