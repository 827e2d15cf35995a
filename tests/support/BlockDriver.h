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
    static juce::AudioPlayHead::PositionInfo playing (double ppq, double bpm = 120.0)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        return info;
    }

    // A host that stands at 0, at 120 bpm.
    static juce::AudioPlayHead::PositionInfo stopped()
    {
        auto info = playing (0.0);
        info.setIsPlaying (false);
        return info;
    }

    // Runs one block and returns a copy of its output.
    juce::MidiBuffer run (const juce::AudioPlayHead::PositionInfo& info, juce::MidiBuffer input = {},
                          bool withAudio = false)
    {
        const juce::ScopedLock sl (model.getCallbackLock());
        model.updateTimingFromHost (info);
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
