#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Vst3Call;

// The host's process call: a VST3 plug-in's audio processor is called directly with the
// host's own lists (Vst3Call), any other plug-in through its processBlock.
class ProcessCall
{
public:
    // After the plug-in's prepareToPlay, on the message thread.
    ProcessCall (juce::AudioPluginInstance& plugin, int maximumBlock);
    ~ProcessCall();

    // The bytes a MIDI buffer needs for the events one call may carry without growing.
    static size_t midiBufferRoom (int maximumBlock);

    void process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);

private:
    juce::AudioPluginInstance& plugin;
    std::unique_ptr<Vst3Call> vst3;
};
