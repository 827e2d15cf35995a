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

    // The events one call carries in without a heap call: 16 a sample, 8,192 at least.
    static size_t inputEventRoom (int maximumBlock);
    // The events one call carries out without a heap call: the most our plug-ins can send
    // in a block (the page player's room) and the input passed through.
    static size_t outputEventRoom (int maximumBlock, double sampleRate);
    // The bytes of a MIDI buffer that holds a call's output without growing.
    static size_t midiBufferRoom (int maximumBlock, double sampleRate);

    void process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);

private:
    juce::AudioPluginInstance& plugin;
    std::unique_ptr<Vst3Call> vst3;
};
