#include "Renderer.h"
#include "TransportPlayHead.h"

#include <algorithm>
#include <cmath>

namespace
{
// JUCE's VST3 hosting hands controllers, pitch bend and channel pressure to the
// plug-in as parameter changes (its MIDI CC emulation), and those land at the
// start of the block. Starting a new block at each such event keeps it at its own
// sample.
bool travelsAsParameter (const juce::MidiMessage& m)
{
    return m.isController() || m.isPitchWheel() || m.isChannelPressure();
}

// How often the host's own message loop gets a turn (in blocks).
constexpr int blocksPerMessagePump = 16;
}

RenderResult render (juce::AudioPluginInstance& plugin,
                     TransportPlayHead& playHead,
                     const InputSchedule& input,
                     const RenderSettings& settings,
                     juce::AudioFormatWriter& wav)
{
    RenderResult result;
    const auto& timeline = settings.timeline;
    const auto numChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

    juce::AudioBuffer<float> buffer (numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    std::vector<juce::int64> cuts;
    auto next = input.begin();
    double sumOfSquares = 0.0;
    int blockIndex = 0;

    // A preroll takes the first samples of the first block, before position 0: the blocks
    // from 0 on begin with the rest of that block.
    const int preroll = settings.playing ? settings.preroll : 0;
    const juce::int64 firstBlock = settings.blockSize - preroll;
    auto blockEndFrom = [&] (juce::int64 sample)
    {
        if (sample <= firstBlock)
            return firstBlock;
        return firstBlock + (sample - firstBlock + settings.blockSize - 1) / settings.blockSize * settings.blockSize;
    };

    // A host that changes its transport between blocks stops at the next block boundary.
    auto stopAt = settings.stopAt;
    if (stopAt > 0 && settings.stopAtBlockEnd)
        stopAt = blockEndFrom (stopAt);

    if (preroll > 0)
    {
        juce::AudioBuffer<float> before (numChannels, preroll);
        before.clear();
        midi.clear();
        playHead.moveBeforeStart (preroll);
        plugin.processBlock (before, midi);

        // What the plug-in sends there goes out where the transport starts.
        for (const auto metadata : midi)
            result.output.push_back ({ 0, metadata.getMessage() });
    }

    for (juce::int64 start = 0, length = 0; start < settings.totalSamples; start += length, ++blockIndex)
    {
        const auto n = (int) std::min<juce::int64> (blockEndFrom (start + 1) - start, settings.totalSamples - start);
        length = n;
        const auto end = start + n;
        const bool lastBlock = end >= settings.totalSamples;

        // A block is cut where an event must not move to its start and where the
        // loop sends the position back, so that each part sees its own position.
        cuts.assign (1, start);
        for (auto ahead = next; ! ahead.atEnd() && ahead.sample() < end; ahead.advance())
            if (ahead.sample() > start && travelsAsParameter (ahead.message()))
                cuts.push_back (ahead.sample());

        if (settings.playing && timeline.loops())
            for (auto k = timeline.passAt (start) + 1; timeline.passStart (k) < end; ++k)
                cuts.push_back (timeline.passStart (k));

        if (stopAt > start && stopAt < end)
            cuts.push_back (stopAt);

        std::sort (cuts.begin(), cuts.end());
        cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());
        cuts.push_back (end);

        buffer.clear();
        const auto startTicks = juce::Time::getHighResolutionTicks();

        for (size_t c = 0; c + 1 < cuts.size(); ++c)
        {
            const auto partStart = cuts[c];
            const auto partEnd = cuts[c + 1];
            // Events scheduled at or after the very end go out on the last sample.
            const bool lastPart = lastBlock && c + 2 == cuts.size();

            midi.clear();
            while (! next.atEnd() && (next.sample() < partEnd || lastPart))
            {
                const auto at = std::min (next.sample(), partEnd - 1);
                midi.addEvent (next.message(), (int) (at - partStart));
                next.advance();
                ++result.eventsIn;
            }

            if (stopAt >= 0)
                playHead.setPlaying (settings.playing && partStart < stopAt);

            playHead.moveTo (partStart);
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels,
                                           (int) (partStart - start), (int) (partEnd - partStart));
            plugin.processBlock (part, midi);

            for (const auto metadata : midi)
                result.output.push_back ({ partStart + metadata.samplePosition, metadata.getMessage() });
        }

        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
        result.blockLoads.push_back (seconds / (n / timeline.sampleRate));

        for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
        {
            result.peak = std::max (result.peak, buffer.getMagnitude (ch, 0, n));
            const auto* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                sumOfSquares += (double) samples[i] * samples[i];
        }

        if (! wav.writeFromAudioSampleBuffer (buffer, 0, n))
        {
            result.error = "writing the audio failed";
            return result;
        }

        if (blockIndex % blocksPerMessagePump == blocksPerMessagePump - 1)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    if (settings.totalSamples > 0)
        result.rms = std::sqrt (sumOfSquares / (2.0 * (double) settings.totalSamples));

    return result;
}
