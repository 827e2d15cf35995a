#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

#include "InputSchedule.h"
#include "MidiSchedule.h"
#include "Timeline.h"

struct RenderSettings
{
    Timeline timeline;
    bool playing = true;
    int blockSize = 512;
    juce::int64 totalSamples = 0;
    juce::int64 stopAt = -1;       // the transport stops at this host sample (below 0: never)
    bool stopAtBlockEnd = false;   // it stops at the first block boundary from stopAt on instead
    int preroll = 0;               // samples rolled before position 0 in a call of their own (< blockSize)
};

struct RenderResult
{
    std::vector<TimedMidi> output; // the plug-in's MIDI at host samples
    juce::int64 eventsIn = 0;  // a long loop of a large file passes 2^31
    float peak = 0.0f;
    double rms = 0.0;
    std::vector<double> blockLoads; // processing time per block / the block's duration
    juce::String error;
};

// Plays the scheduled input through a prepared plug-in block by block and writes its
// audio to wav. The plug-in's play head must already be the given play head.
class TransportPlayHead;
RenderResult render (juce::AudioPluginInstance& plugin,
                     TransportPlayHead& playHead,
                     const InputSchedule& input,
                     const RenderSettings& settings,
                     juce::AudioFormatWriter& wav);
