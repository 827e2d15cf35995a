/*
 * Sends one process call to a plug-in either through Vst3Call, which the constructor sizes for the
 * block and its event room, or through processBlock when vst3 is null. The static room functions
 * size the buffers so that no call grows them.
 */
#include "ProcessCall.h"

#include "Vst3Call.h"
#include "core/BlockMidiRoom.h"

ProcessCall::ProcessCall (juce::AudioPluginInstance& pluginToCall, int maximumBlock)
    : plugin (pluginToCall),
      vst3 (Vst3Call::create (pluginToCall, maximumBlock, inputEventRoom (maximumBlock),
                              outputEventRoom (maximumBlock, pluginToCall.getSampleRate())))
{
}

// Defined here, where Vst3Call is complete, so that unique_ptr can delete it.
ProcessCall::~ProcessCall() = default;

size_t ProcessCall::inputEventRoom (int maximumBlock)
{
    // For a 512-sample block the room is 16 × 512 = 8,192; a block of 0 counts as 1, so it gets
    // 8,192.
    return (size_t) juce::jmax (8192, 16 * juce::jmax (1, maximumBlock));
}

size_t ProcessCall::outputEventRoom (int maximumBlock, double sampleRate)
{
    return (size_t) BlockMidiRoom::eventsPerBlock (maximumBlock, sampleRate) + inputEventRoom (maximumBlock);
}

size_t ProcessCall::midiBufferRoom (int maximumBlock, double sampleRate)
{
    return outputEventRoom (maximumBlock, sampleRate) * (size_t) BlockMidiRoom::bytesPerEvent;
}

void ProcessCall::process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (vst3 != nullptr)
        vst3->process (audio, midi);
    else
        plugin.processBlock (audio, midi);
}
