#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testenv
{
// The calls a host that compensates latency makes, on a time line of host samples that runs
// on without a gap (stops take their time too):
// - a roll from quarter F starts with a call of `preroll` samples before F, ending on it,
//   then a call of the block's rest from F, then whole blocks;
// - a looping roll runs the last call of each pass `offset` samples past the loop's end and
//   resumes `offset` samples after its start (the host's latency), so that what the plug-in
//   makes past the end is heard as the start of the next pass;
// - a stop gives stopped calls at the position where the transport stopped.
// Positions are given rounded to 1/grid of a quarter note when a grid is set (exact at 0).
class ScriptedTransport : public juce::AudioPlayHead
{
public:
    struct Call
    {
        juce::int64 hostSample;   // on the time line; the first roll's start is 0
        int length;
        double ppq;               // the exact position at the call's first sample
        bool playing;
        // With a loop: positions from its end on are the next pass's.
        bool looping = false;
        double loopStart = 0.0, loopEnd = 0.0;
    };

    ScriptedTransport (double rate, double tempo, double ppqGrid = 0.0)
        : sampleRate (rate), bpm (tempo), grid (ppqGrid) {}

    double samplesPerQuarter() const { return sampleRate * 60.0 / bpm; }
    double quartersOf (double samples) const { return samples / samplesPerQuarter(); }

    // A roll from quarter `from` for `samples` samples of the time line from there (after
    // its preroll); with a loop [loopStart, loopEnd) and the host's latency `offset`.
    void roll (double from, juce::int64 samples, int block, int preroll,
               double loopStart = 0.0, double loopEnd = 0.0, int offset = 0)
    {
        // The first roll's preroll lies before the time line's 0; a later one takes its time.
        const bool loops = loopEnd > loopStart;
        if (preroll > 0)
        {
            if (calls.empty())
                hostSample = -preroll;
            addPlaying (from - quartersOf (preroll), preroll, loops ? loopStart : 0.0, loops ? loopEnd : 0.0);
        }

        const double loopLength = loopEnd - loopStart;
        double position = from;               // of the next call, exact
        juce::int64 left = samples;
        int length = block - preroll;

        while (left > 0)
        {
            length = (int) std::min<juce::int64> (length, left);

            // The call that reaches `offset` past the loop's end ends there; the rest of the
            // block resumes that far after its start.
            if (loops && position < loopEnd + quartersOf (offset))
            {
                const auto toWrap = (juce::int64) std::llround ((loopEnd - position) * samplesPerQuarter()) + offset;
                if (toWrap <= length)
                {
                    if (toWrap > 0)
                        addPlaying (position, (int) toWrap, loopStart, loopEnd);
                    position += quartersOf ((double) toWrap) - loopLength;
                    left -= toWrap;
                    length -= (int) toWrap;
                    if (length == 0)
                        length = block;
                    continue;
                }
            }

            addPlaying (position, length, loops ? loopStart : 0.0, loops ? loopEnd : 0.0);
            position += quartersOf (length);
            left -= length;
            length = block;
        }

        stoppedAt = position;
    }

    // Stopped calls for `samples` samples of the time line, at the position the roll ended.
    void stop (juce::int64 samples, int block)
    {
        for (juce::int64 left = samples; left > 0;)
        {
            const int length = (int) std::min<juce::int64> (block, left);
            add ({ hostSample, length, stoppedAt, false });
            left -= length;
        }
    }

    // Where the time line stands after the calls so far.
    juce::int64 timelineEnd() const { return hostSample; }

    // The musical position of a time-line sample, with a loop's later passes counted on
    // from the loop's end (so that the ticks of the pass are those of a roll without a loop).
    // Samples of stopped calls give -1.
    double positionAt (juce::int64 sample) const
    {
        for (const auto& c : calls)
            if (sample >= c.hostSample && sample < c.hostSample + c.length)
                return c.playing ? c.ppq + quartersOf ((double) (sample - c.hostSample)) : -1.0;
        return -1.0;
    }

    // The position within its loop pass (from the loop's start) of a time-line sample of a
    // looping call, and the pass's number; what lies past the end is the next pass.
    std::pair<int, double> passAt (juce::int64 sample) const
    {
        for (const auto& c : calls)
            if (sample >= c.hostSample && sample < c.hostSample + c.length && c.looping)
            {
                const double x = c.ppq + quartersOf ((double) (sample - c.hostSample));
                const double length = c.loopEnd - c.loopStart;
                // Samples before the first wrap are pass 0; count wraps seen so far.
                const int pass = wrapsBefore (c.hostSample) + (x >= c.loopEnd - 1.0e-9 ? 1 : 0);
                return { pass, x >= c.loopEnd - 1.0e-9 ? x - length - c.loopStart : x - c.loopStart };
            }
        return { -1, -1.0 };
    }

    // Where the host resumes each later pass of a loop: the first sample of the pass's first call.
    std::vector<juce::int64> resumes() const
    {
        std::vector<juce::int64> samples;
        for (size_t k = 1; k < calls.size(); ++k)
            if (wrapsAt (k))
                samples.push_back (calls[k].hostSample);
        return samples;
    }

    // The current call; the driver moves it before each call.
    void select (size_t index) { current = index; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto& c = calls[current];
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples ((juce::int64) std::llround (c.ppq * samplesPerQuarter()));
        info.setPpqPosition (grid > 0.0 ? std::round (c.ppq * grid) / grid : c.ppq);
        info.setIsPlaying (c.playing);
        if (c.looping)
        {
            info.setIsLooping (true);
            info.setLoopPoints (LoopPoints { c.loopStart, c.loopEnd });
        }
        return info;
    }

    const double sampleRate, bpm, grid;
    std::vector<Call> calls;

private:
    void add (Call c)
    {
        calls.push_back (c);
        hostSample = c.hostSample + c.length;
    }

    void addPlaying (double position, int length, double loopStart, double loopEnd)
    {
        Call c { hostSample, length, position, true };
        c.looping = loopEnd > loopStart;
        c.loopStart = loopStart;
        c.loopEnd = loopEnd;
        add (c);
    }

    // Call k starts a later pass of a loop.
    bool wrapsAt (size_t k) const
    {
        return calls[k].looping && calls[k - 1].looping && calls[k].ppq < calls[k - 1].ppq;
    }

    int wrapsBefore (juce::int64 sample) const
    {
        int wraps = 0;
        for (size_t k = 1; k < calls.size() && calls[k].hostSample <= sample; ++k)
            if (wrapsAt (k))
                ++wraps;
        return wraps;
    }

    juce::int64 hostSample = 0;
    double stoppedAt = 0.0;
    size_t current = 0;
};
}
