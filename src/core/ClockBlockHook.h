#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class ClockTickManager;

// Work that the generator clock runs inside each block, after the clock's own ticks and
// before the preview synthesiser renders, so that what it plays is heard in the same block.
class ClockBlockHook
{
public:
    virtual ~ClockBlockHook() = default;

    // Audio thread. input: the block's MIDI input (still complete); output: the block's
    // MIDI output. Messages go out through clock.emit.
    virtual void processBlockOutput (ClockTickManager& clock, int numSamples, const juce::MidiBuffer& input,
                                     juce::MidiBuffer& output) = 0;
};
