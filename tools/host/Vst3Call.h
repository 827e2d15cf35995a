#pragma once

#include "ControllerAssignments.h"
#include "HostEventList.h"
#include "HostParameterChanges.h"
#include "ParameterMarks.h"

#include <memory>
#include <utility>
#include <vector>

// Calls a VST3 plug-in's audio processor as JUCE's hosting does (the same buffers, events,
// transport and parameter changes), but with event lists and parameter queues of the
// host's own whose room is made before the first call: a call within that room makes no
// heap call on the host's side, so a count of heap calls inside the plug-in's process is
// the plug-in's alone.
class Vst3Call
{
public:
    // After the plug-in's prepareToPlay, on the message thread; null when the plug-in is
    // not a VST3 one whose audio processor can be reached. The rooms are the events one
    // call may carry in and out without a heap call.
    static std::unique_ptr<Vst3Call> create (juce::AudioPluginInstance& plugin, int maximumBlock,
                                             size_t inputRoom, size_t outputRoom);
    ~Vst3Call();

    void process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);

private:
    Vst3Call (juce::AudioPluginInstance& plugin, Steinberg::Vst::IAudioProcessor& processor, int maximumBlock,
              size_t inputRoom, size_t outputRoom);

    void prepareBuses (int maximumBlock);
    void readPosition();
    void passEvents (juce::MidiBuffer& midi);
    void passParameterChanges();
    void takeParameterChanges();
    juce::AudioProcessorParameter* parameterFor (Steinberg::Vst::ParamID id) const;

    juce::AudioPluginInstance& plugin;
    Steinberg::Vst::IAudioProcessor& processor;
    std::vector<Steinberg::Vst::ParamID> idsByIndex;
    std::vector<std::pair<Steinberg::Vst::ParamID, juce::AudioProcessorParameter*>> parametersById; // sorted
    juce::HostBufferMapper inputBuses, outputBuses;
    HostEventList inputEvents, outputEvents;
    HostParameterChanges inputChanges, outputChanges;
    ParameterMarks marks;
    juce::StoredMidiMapping controllers;
    Steinberg::Vst::ProcessContext context {};
};
