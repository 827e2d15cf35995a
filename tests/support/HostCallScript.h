#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testenv
{
// The calls of a host, on a time line of host samples, and where a clock in time with that
// host puts its ticks (1/96 quarter note): in each roll and each pass of a loop, where a
// roll started afresh from its position puts them.
//
// The transport counts whole samples: a roll from quarter q starts at the sample nearest to
// q, so where a quarter is no whole number of samples its position is a hair off q. A host
// that rounds gives every position to the nearest 1/1920 of a quarter note.
class HostCallScript
{
public:
    struct Call
    {
        juce::int64 hostSample = 0;   // the call's first sample on the time line
        int length = 0;
        double ppq = 0.0;             // exact, at the first sample
        bool playing = false;
        bool looping = false;
        double loopStart = 0.0, loopEnd = 0.0;
    };

    // A tick where a clock in time puts it, on the time line.
    struct Tick
    {
        juce::int64 hostSample;
        juce::int64 tick;
        // Within `slack` of where a roll or pass ends, or of where the ticks jump: a host's
        // rounding may put it on either side.
        bool optional = false;
    };

    // Zero-length calls: none, one before each roll's first call, one before every call.
    enum class ZeroCalls { none, beforeRolls, beforeEveryCall };

    HostCallScript (double rate, double tempo, int blockSize, bool roundsPositions, ZeroCalls zero = ZeroCalls::none)
        : sampleRate (rate), bpm (tempo), block (blockSize), rounds (roundsPositions), zeroCalls (zero) {}

    double samplesPerQuarter() const { return sampleRate * 60.0 / bpm; }
    // Within this a position is on a quarter note: a sample, or the rounding of a host that rounds.
    double tolerance() const { return (rounds ? std::max (1.0 / 1920.0, 1.0 / samplesPerQuarter()) : 1.0 / samplesPerQuarter()) + 1.0e-9; }

    // A roll from q for `quarters`, after a preroll of `preroll` samples in `prerollCalls`
    // calls (the last one ending where the roll starts), then the rest of a block, then
    // whole blocks. A loop may be reported while the roll plays on (it never wraps).
    void roll (double q, double quarters, int preroll = 0, int prerollCalls = 1,
               double reportedLoopStart = 0.0, double reportedLoopEnd = 0.0)
    {
        loop = { reportedLoopStart, reportedLoopEnd };
        transport = (juce::int64) std::llround (q * samplesPerQuarter());
        zeroBeforeNext = zeroCalls != ZeroCalls::none;

        // A roll between quarter notes starts where its preroll does: only a preroll that
        // ends on a quarter note shows where the roll starts.
        const double x = (double) transport / samplesPerQuarter();
        const bool whole = std::abs (x - std::round (x)) <= tolerance() && x > -tolerance();
        if (preroll > 0 && ! whole)
            beginSegment (transport - preroll, true);

        if (preroll > 0)
        {
            const int calls = std::max (1, prerollCalls);
            juce::int64 t = transport - preroll;
            for (int k = 0; k < calls; ++k)
            {
                const int length = k == calls - 1 ? (int) (transport - t) : preroll / calls;
                addCall (t, length, true);
                t += length;
            }
        }

        if (preroll == 0 || whole)
            beginSegment (transport, true);
        const auto end = transport + (juce::int64) std::llround (quarters * samplesPerQuarter());
        int length = block - preroll % block;
        while (transport < end)
        {
            length = (int) std::min<juce::int64> (length, end - transport);
            addCall (transport, length, true);
            transport += length;
            length = block;
        }
        endSegment();
    }

    // A loop [start, end) played `passes` times from its start. runPast 0: the host ends each
    // pass's last call on the loop's end; above 0: it runs that call as far past the end
    // and resumes as far after the start (a host that compensates its latency so), at
    // most half the loop.
    void loopPasses (double start, double end, int passes, int runPast = 0, int preroll = 0)
    {
        loop = { start, end };
        const auto ts = (juce::int64) std::llround (start * samplesPerQuarter());
        const auto te = (juce::int64) std::llround (end * samplesPerQuarter());
        // A host's latency is shorter than the loops it plays.
        runPast = (int) std::min<juce::int64> (runPast, (te - ts) / 2);
        transport = ts;
        zeroBeforeNext = zeroCalls != ZeroCalls::none;

        if (preroll > 0)
            addCall (ts - preroll, preroll, true);

        int length = block - preroll % block;
        beginSegment (ts, true);

        for (int pass = 0; pass < passes;)
        {
            // The last pass ends on the loop's end; the others run past it as far as the host does.
            const auto toWrap = (pass == passes - 1 ? te : te + runPast) - transport;
            if (toWrap <= length)
            {
                // The call that reaches the wrap ends there.
                if (toWrap > 0)
                    addCall (transport, (int) toWrap, true);

                // What lies past the end belongs to the next pass: it starts where the end is.
                const auto endAt = segmentHost + (te - segmentTransport);
                finishSegmentAt (endAt);
                if (++pass == passes)
                {
                    // A host that rounds may be taken to pass the end in the last call: the
                    // next pass's tick 0 there is no fault.
                    segments.push_back ({ endAt, endAt, (double) ts / samplesPerQuarter(),
                                          startOf ((double) ts / samplesPerQuarter()), true });
                    break;
                }

                const auto resumeAt = hostSample;
                hostSample = endAt;
                beginSegment (ts, true);
                hostSample = resumeAt;
                transport = ts + runPast;
                length -= (int) toWrap;
                if (length <= 0)
                    length = block;
                continue;
            }

            addCall (transport, length, true);
            transport += length;
            length = block;
        }

        transport = te;
        loop = {};
    }

    // Stopped calls for `samples` at where the transport stands.
    void stop (juce::int64 samples)
    {
        loop = {};
        stops.push_back (hostSample);
        for (juce::int64 left = samples; left > 0;)
        {
            const int length = (int) std::min<juce::int64> (block, left);
            addCall (transport, length, false);
            left -= length;
        }
    }

    // While rolling, the next call starts at q, with no stopped call, for `quarters`. A move
    // by more than half a quarter note starts the ticks afresh there, tick 0 at q (on the
    // quarter note within the tolerance); a smaller one goes on with the ticks of the roll
    // from the new position.
    void jump (double q, double quarters)
    {
        const double from = (double) transport / samplesPerQuarter();
        transport = (juce::int64) std::llround (q * samplesPerQuarter());
        const bool afresh = std::abs (q - from) > 0.5;
        beginSegment (transport, afresh);
        if (afresh)
        {
            const double x = (double) transport / samplesPerQuarter();
            const double start = startOf (x);
            segments.back().start = lastStart = std::abs (start - std::round (start)) < 1.0e-9 ? start : x;
            segments.back().whole = lastWhole = true;
        }
        const auto end = transport + (juce::int64) std::llround (quarters * samplesPerQuarter());
        while (transport < end)
        {
            const int length = (int) std::min<juce::int64> (block, end - transport);
            addCall (transport, length, true);
            transport += length;
        }
        endSegment();
    }

    // The exact musical position at a host sample of a playing call; -1 where none plays.
    double positionAt (juce::int64 h) const
    {
        for (const auto& c : calls)
            if (c.playing && h >= c.hostSample && h < c.hostSample + c.length)
                return c.ppq + (double) (h - c.hostSample) / samplesPerQuarter();
        return -1.0;
    }

    // The first host sample at or after position q (within the tolerance), in the playing
    // calls from host sample `after` on; -1 where none reaches it.
    juce::int64 hostSampleAt (double q, juce::int64 after = 0) const
    {
        for (const auto& c : calls)
        {
            const double end = c.ppq + (double) c.length / samplesPerQuarter();
            // A roll that starts a hair after q (the sample nearest it) takes q at its first sample.
            if (c.playing && c.length > 0 && c.hostSample + c.length > after && q >= c.ppq - tolerance() && q < end)
                return std::max (after, c.hostSample + std::max<juce::int64> (0, (juce::int64) std::ceil ((q - c.ppq) * samplesPerQuarter() - 1.0e-6)));
        }
        return -1;
    }

    // Where the calls end on the time line.
    juce::int64 end() const { return hostSample; }

    // The position a host gives for transport sample t.
    double reported (juce::int64 t) const
    {
        const double exact = (double) t / samplesPerQuarter();
        return rounds ? std::round (exact * 1920.0) / 1920.0 : exact;
    }

    juce::AudioPlayHead::CurrentPositionInfo positionOf (const Call& c) const
    {
        juce::AudioPlayHead::CurrentPositionInfo info;
        info.bpm = bpm;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.ppqPosition = rounds ? std::round (c.ppq * 1920.0) / 1920.0 : c.ppq;
        info.isPlaying = c.playing;
        info.isLooping = c.looping;
        info.ppqLoopStart = c.loopStart;
        info.ppqLoopEnd = c.loopEnd;
        return info;
    }

    // The ticks of tick 0 on where a clock in time puts them.
    std::vector<Tick> expectedTicks (double slack = 0.0) const
    {
        std::vector<Tick> ticks;
        juce::int64 last = -1;
        for (const auto& s : segments)
        {
            if (s.afresh)
                last = -1;
            const double spq = samplesPerQuarter();
            const double oneTick = 1.0 / 96.0;
            // Ticks come from the quarter note at or before tick 0 on.
            const double firstAt = s.whole ? s.start : s.start - oneTick;
            auto sampleOf = [&] (double x) { return s.from + (juce::int64) std::ceil ((x - s.x) * spq - 1.0e-6); };

            const auto at = std::max (s.from, sampleOf (firstAt));
            if (at >= s.to && s.to > s.from)
                continue;
            const double xAt = s.x + (double) (at - s.from) / spq;
            auto t = (juce::int64) ((xAt - s.start) / oneTick);
            if (t >= 0 && t != last)
            {
                ticks.push_back ({ at, t, ! s.afresh || (double) at >= (double) s.to - slack });
                last = t;
            }
            for (auto k = std::max<juce::int64> (t + 1, 0);; ++k)
            {
                // Ticks are truncated toward zero: tick 0 of a start between quarter notes
                // begins just after the quarter.
                const double x = k == 0 && ! s.whole ? firstAt : s.start + (double) k * oneTick;
                const auto h = std::max (at, sampleOf (x));
                if ((double) h >= (double) s.to + slack)
                    break;
                ticks.push_back ({ h, k, std::abs ((double) (h - s.to)) <= slack || h >= s.to });
                last = k;
            }
        }
        return ticks;
    }

    const double sampleRate, bpm;
    const int block;
    const bool rounds;
    const ZeroCalls zeroCalls;
    std::vector<Call> calls;
    // The first host sample of each run of stopped calls' calls.
    std::vector<juce::int64> stops;

private:
    struct Segment
    {
        juce::int64 from, to;   // host samples
        double x;               // the exact position at `from`
        double start;           // tick 0's position
        bool afresh;            // the ticks start afresh (else they go on from the last)
        bool whole = true;
    };

    struct Loop
    {
        double start = 0.0, end = 0.0;
    };

    double startOf (double x) const
    {
        const double q = std::round (x);
        if (q >= 0.0 && std::abs (x - q) <= tolerance())
            return q;
        return x < 0.0 ? 1.0 / 96.0 : std::floor (x) + 1.0 + 1.0 / 96.0;
    }

    void beginSegment (juce::int64 t, bool afresh)
    {
        if (! segments.empty() && segments.back().to < 0)
            finishSegmentAt (hostSample);
        const double x = (double) t / samplesPerQuarter();
        Segment s { hostSample, -1, x, afresh ? startOf (x) : lastStart, afresh };
        s.whole = std::abs (s.start - std::round (s.start)) < 1.0e-9;
        if (! afresh)
            s.whole = lastWhole;
        lastStart = s.start;
        lastWhole = s.whole;
        segments.push_back (s);
        segmentHost = hostSample;
        segmentTransport = t;
    }

    void finishSegmentAt (juce::int64 h)
    {
        if (! segments.empty() && segments.back().to < 0)
            segments.back().to = h;
    }

    void endSegment() { finishSegmentAt (hostSample); }

    void addCall (juce::int64 t, int length, bool playing)
    {
        const bool looping = loop.end > loop.start;
        if (zeroBeforeNext || zeroCalls == ZeroCalls::beforeEveryCall)
            calls.push_back ({ hostSample, 0, (double) t / samplesPerQuarter(), playing, looping, loop.start, loop.end });
        zeroBeforeNext = false;

        calls.push_back ({ hostSample, length, (double) t / samplesPerQuarter(), playing, looping, loop.start, loop.end });
        hostSample += length;
    }

    juce::int64 hostSample = 0;
    juce::int64 transport = 0;
    juce::int64 segmentHost = 0, segmentTransport = 0;
    double lastStart = 0.0;
    bool lastWhole = true;
    bool zeroBeforeNext = false;
    Loop loop;
    std::vector<Segment> segments;
};
}
