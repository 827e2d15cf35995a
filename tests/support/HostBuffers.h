#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testenv
{
// A host's buffers before its first block: room reserved and every byte written, so that
// a block finds no fresh memory of the host's.
inline void prepareHostBuffers (juce::MidiBuffer& midi, juce::AudioBuffer<float>& audio)
{
    midi.ensureSize (8192);
    midi.data.insertMultiple (0, 0, 8192);
    midi.clear();
    audio.clear();
}
}
