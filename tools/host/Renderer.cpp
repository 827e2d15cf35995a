#include "Renderer.h"
#include "ProcessCall.h"
#include "TransportPlayHead.h"

#include <algorithm>
#include <cmath>
#include <thread>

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

// Where the block [start, end) is cut into calls: where an event must not move to its
// start, where the transport changes (a span begins) and where a loop sends the position
// back, so that each call sees its own position.
void cutBlock (const TransportPlan& plan, const TransportPlan::Input& next, size_t span,
               juce::int64 start, juce::int64 end, std::vector<juce::int64>& cuts)
{
    cuts.assign (1, start);

    for (auto ahead = next; ! ahead.atEnd() && ahead.sample() < end; ahead.advance())
        if (ahead.sample() > start && travelsAsParameter (ahead.message()))
            cuts.push_back (ahead.sample());

    const auto& spans = plan.spans();
    for (auto s = span; s < spans.size() && spans[s].start < end; ++s)
    {
        if (spans[s].start > start)
            cuts.push_back (spans[s].start);

        const auto to = std::min (end, spans[s].end());
        for (auto wrap = plan.nextWrap (spans[s], std::max (start, spans[s].start), to); wrap < to;
             wrap = plan.nextWrap (spans[s], wrap, to))
            cuts.push_back (wrap);
    }

    std::sort (cuts.begin(), cuts.end());
    cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back (end);
}

// One process call; every newThreadEvery-th of the run (counting from 1) on a thread made
// for it and joined before the next, as a host with a pool of threads may call.
void process (ProcessCall& plugin, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi,
              int newThreadEvery, juce::int64& callsMade)
{
    if (newThreadEvery > 0 && ++callsMade % newThreadEvery == 0)
    {
        std::thread call ([&] { plugin.process (audio, midi); });
        call.join();
        return;
    }

    plugin.process (audio, midi);
}
}

RenderResult render (juce::AudioPluginInstance& plugin,
                     TransportPlayHead& playHead,
                     const InputSchedule& input,
                     const TransportPlan& plan,
                     juce::AudioFormatWriter& wav,
                     int newThreadEvery)
{
    RenderResult result;
    const auto& spans = plan.spans();
    const auto total = plan.totalSamples();
    const auto sampleRate = plan.timelinePlayed().sampleRate;
    const auto numChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

    juce::AudioBuffer<float> buffer (numChannels, plan.blockLength());
    ProcessCall call (plugin, plan.blockLength());
    // Room for what one call carries in and out, so the host's buffer never grows in a call.
    juce::MidiBuffer midi;
    midi.ensureSize (ProcessCall::midiBufferRoom (plan.blockLength(), sampleRate));
    std::vector<juce::int64> cuts;
    TransportPlan::Input next (plan, input);
    size_t span = 0;
    double sumOfSquares = 0.0;
    int blockIndex = 0;
    juce::int64 calls = 0;     // those of 0 samples not counted
    juce::int64 callsMade = 0; // every process call

    // Blocks from the first preroll's start (before 0) on; only host samples from 0 on are written.
    for (auto start = spans.empty() ? total : spans.front().start, end = start; start < total; start = end, ++blockIndex)
    {
        end = plan.blockEndAfter (start, total);
        const bool lastBlock = end >= total;
        span = plan.spanAt (start, span);
        cutBlock (plan, next, span, start, end, cuts);

        buffer.clear();
        const auto startTicks = juce::Time::getHighResolutionTicks();

        for (size_t c = 0; c + 1 < cuts.size(); ++c)
        {
            const auto partStart = cuts[c];
            const auto partEnd = cuts[c + 1];
            // Events scheduled at or after the very end go out on the last sample.
            const bool lastPart = lastBlock && c + 2 == cuts.size();

            span = plan.spanAt (partStart, span);
            playHead.place (plan.positionAt (spans[span], partStart), spans[span].kind != TransportSpan::Kind::stopped);

            // A call of no samples first, as a host makes one that carries only its transport.
            if (plan.zeroLengthCallBefore (spans[span], partStart, calls++))
            {
                midi.clear();
                juce::AudioBuffer<float> none (buffer.getArrayOfWritePointers(), numChannels, (int) (partStart - start), 0);
                process (call, none, midi, newThreadEvery, callsMade);

                for (const auto metadata : midi)
                    result.output.push_back ({ std::max<juce::int64> (0, partStart + metadata.samplePosition), metadata.getMessage() });
            }

            midi.clear();
            while (! next.atEnd() && (next.sample() < partEnd || lastPart))
            {
                const auto at = std::min (next.sample(), partEnd - 1);
                midi.addEvent (next.message(), (int) (at - partStart));
                next.advance();
                ++result.eventsIn;
            }

            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels,
                                           (int) (partStart - start), (int) (partEnd - partStart));
            process (call, part, midi, newThreadEvery, callsMade);

            // What the plug-in sends before 0 (in the first preroll) goes out where the transport starts.
            for (const auto metadata : midi)
                result.output.push_back ({ std::max<juce::int64> (0, partStart + metadata.samplePosition), metadata.getMessage() });
        }

        const auto n = (int) (end - start);
        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
        result.blockLoads.push_back (seconds / (n / sampleRate));

        const auto from = (int) (std::max<juce::int64> (start, 0) - start);
        for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
        {
            if (from == n)
                break;
            result.peak = std::max (result.peak, buffer.getMagnitude (ch, from, n - from));
            const auto* samples = buffer.getReadPointer (ch);
            for (int i = from; i < n; ++i)
                sumOfSquares += (double) samples[i] * samples[i];
        }

        if (from < n && ! wav.writeFromAudioSampleBuffer (buffer, from, n - from))
        {
            result.error = "writing the audio failed";
            return result;
        }

        if (blockIndex % blocksPerMessagePump == blocksPerMessagePump - 1)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    if (total > 0)
        result.rms = std::sqrt (sumOfSquares / (2.0 * (double) total));

    return result;
}
