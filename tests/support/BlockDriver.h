#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "core/PluginModel.h"

namespace testenv
{
// Drives a PluginModel the way the processor does: play head first, then the block,
// inside the callback lock.
struct BlockDriver
{
    explicit BlockDriver (PluginModel& m, int blockSize = 512) : model (m), block (blockSize)
    {
        model.prepare (44100.0, block);
    }

    // A playing host at the given position.
    static juce::AudioPlayHead::CurrentPositionInfo playing (double ppq, double bpm = 120.0)
    {
        auto info = PluginModel::defaultHostPosition();
        info.isPlaying = true;
        info.ppqPosition = ppq;
        info.bpm = bpm;
        return info;
    }

    static juce::AudioPlayHead::CurrentPositionInfo stopped()
    {
        return PluginModel::defaultHostPosition();
    }

    // Runs one block and returns a copy of its output.
    juce::MidiBuffer run (const juce::AudioPlayHead::CurrentPositionInfo& info, juce::MidiBuffer input = {},
                          bool withAudio = false)
    {
        const juce::ScopedLock sl (model.getCallbackLock());
        model.updateTimingFromHost (true, info);
        juce::AudioBuffer<float> audio (2, block);
        audio.clear();
        auto& out = model.processBlock (block, input, withAudio ? &audio : nullptr);
        return out;
    }

    // Plays consecutive blocks of a host that plays from ppq start; collects all output
    // with sample positions counted from the first block.
    juce::MidiBuffer playFrom (double startPpq, int numBlocks, double bpm = 120.0,
                               std::function<juce::MidiBuffer (int blockIndex)> inputForBlock = {})
    {
        juce::MidiBuffer all;
        const double quartersPerBlock = block * bpm / (44100.0 * 60.0);

        for (int b = 0; b < numBlocks; ++b)
        {
            auto in = inputForBlock ? inputForBlock (b) : juce::MidiBuffer();
            auto out = run (playing (startPpq + b * quartersPerBlock, bpm), in);
            all.addEvents (out, 0, -1, b * block);
        }
        return all;
    }

    PluginModel& model;
    int block;
};
}
