#include "ProcessCall.h"

#include "Vst3Call.h"

ProcessCall::ProcessCall (juce::AudioPluginInstance& pluginToCall, int maximumBlock)
    : plugin (pluginToCall),
      vst3 (Vst3Call::create (pluginToCall, maximumBlock))
{
}

ProcessCall::~ProcessCall() = default;

size_t ProcessCall::midiBufferRoom (int maximumBlock)
{
    // A short message takes its sample position, its size and three bytes.
    return Vst3Call::eventRoom (maximumBlock) * (sizeof (juce::int32) + sizeof (juce::uint16) + 3);
}

void ProcessCall::process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (vst3 != nullptr)
        vst3->process (audio, midi);
    else
        plugin.processBlock (audio, midi);
}
