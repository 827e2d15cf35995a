#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

#include "InputSchedule.h"
#include "MidiSchedule.h"
#include "TransportPlan.h"

struct RenderResult
{
    std::vector<TimedMidi> output; // the plug-in's MIDI at host samples
    juce::int64 eventsIn = 0;  // a long loop of a large file passes 2^31
    float peak = 0.0f;
    double rms = 0.0;
    std::vector<double> blockLoads; // processing time per block / the block's duration
    juce::String error;
};

// Plays the scheduled input through a prepared plug-in along the plan's time line, call by
// call (with the calls of 0 samples that the plan asks for), and writes its audio to wav from host sample 0 on (the first preroll lies before it:
// what the plug-in sends there goes out at 0). The plug-in's play head must already be the
// given play head; the plan must be playable (no refusal). With newThreadEvery above 0,
// every newThreadEvery-th call runs on a new thread.
class TransportPlayHead;
RenderResult render (juce::AudioPluginInstance& plugin,
                     TransportPlayHead& playHead,
                     const InputSchedule& input,
                     const TransportPlan& plan,
                     juce::AudioFormatWriter& wav,
                     int newThreadEvery = 0);
