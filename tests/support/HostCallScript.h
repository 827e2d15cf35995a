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
// that rounds gives every position to the nearest step of its grid (1/grid of a quarter note).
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
    // What a zero-length call gives: the position and state of the call after it, of the call
    // before it, or a host that stands there.
    enum class ZeroCarries { next, previous, stopped };

    HostCallScript (double rate, double tempo, int blockSize, int roundingGrid, ZeroCalls zero = ZeroCalls::none,
                    ZeroCarries carries = ZeroCarries::next)
        : sampleRate (rate), bpm (tempo), block (blockSize), grid (roundingGrid), zeroCalls (zero), zeroCarries (carries) {}

    // The host gives its position only as a time in samples, no musical position.
    bool positionAsTime = false;
    // A roll's calls have this many samples, not a block's (if above 0).
    int rollCalls = 0;

    double samplesPerQuarter() const { return sampleRate * 60.0 / bpm; }
    bool rounds() const { return grid > 0; }
    // Within this a position is on a quarter note: a sample, or half a step of a host that rounds.
    double tolerance() const { return (rounds() ? 0.5 / grid : 0.0) + 1.0 / samplesPerQuarter() + 1.0e-9; }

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
        const int calls = rollCalls > 0 ? rollCalls : block;
        int length = calls - preroll % calls;
        while (transport < end)
        {
            length = (int) std::min<juce::int64> (length, end - transport);
            addCall (transport, length, true);
            transport += length;
            length = calls;
        }
        endSegment();
    }

    // A loop [start, end) played `passes` times from its start. runPast 0: the host ends each
    // pass's last call on the loop's end; above 0: it runs that call as far past the end
    // and resumes as far after the start (a host that compensates its latency so), at
    // most half the loop.
    // `firstCall`: the length of the first call of a roll without a preroll (a block if 0).
    void loopPasses (double start, double end, int passes, int runPast = 0, int preroll = 0, int firstCall = 0)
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

        int length = preroll == 0 && firstCall > 0 ? firstCall : block - preroll % block;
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
                    addOptionalPassStart (endAt, ts);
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

    // A loop [start, end) played for `passes` passes from `from` (at or before its end) in calls
    // of whole blocks that are not cut where the loop wraps: a call gives the position of its
    // first sample, within the loop, and runs on past the loop's end, several times when the
    // loop is shorter than a call.
    void loopUncut (double start, double end, double from, int passes)
    {
        loop = { start, end };
        const double spq = samplesPerQuarter();
        zeroBeforeNext = zeroCalls != ZeroCalls::none;

        // The unwrapped position runs on; each pass begins at the first sample at or past the end.
        auto positionOf = [&] (double unwrapped)
        {
            const double length = end - start;
            return unwrapped < end ? unwrapped : start + std::fmod (unwrapped - end, length);
        };

        const auto firstSample = (juce::int64) std::llround (from * spq);
        const double x0 = (double) firstSample / spq;
        beginSegment (firstSample, true);
        const auto segmentStart = hostSample;
        const double length = end - start;

        // The host samples where the passes begin.
        std::vector<juce::int64> wraps;
        for (int p = 1; p <= passes; ++p)
            wraps.push_back (segmentStart + (juce::int64) std::ceil ((end + (p - 1) * length - x0) * spq - 1.0e-6));

        const auto stop = wraps.back();
        for (juce::int64 h = segmentStart; h < stop;)
        {
            const int n = (int) std::min<juce::int64> (block, stop - h);
            const double unwrapped = x0 + (double) (h - segmentStart) / spq;
            addCallAt (h, n, positionOf (unwrapped), true);
            h += n;
        }

        for (size_t p = 0; p < wraps.size(); ++p)
        {
            finishSegmentAt (wraps[p]);
            if (p + 1 == wraps.size())
            {
                addOptionalPassStart (wraps[p], (juce::int64) std::llround (start * spq));
                break;
            }
            Segment s { wraps[p], -1, start + ((double) (wraps[p] - segmentStart) / spq + x0 - end - p * length), startOf (start), true };
            s.whole = std::abs (s.start - std::round (s.start)) < 1.0e-9;
            lastStart = s.start;
            lastWhole = s.whole;
            segments.push_back (s);
        }

        transport = (juce::int64) std::llround (end * spq);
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
            const double quarter = std::round (x);
            const bool onQuarter = quarter >= 0.0 && std::abs (x - quarter) <= tolerance();
            segments.back().start = lastStart = onQuarter ? quarter : x;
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

    // The position a host gives for an exact position.
    double reported (double exact) const
    {
        return rounds() ? std::round (exact * grid) / grid : exact;
    }

    juce::AudioPlayHead::PositionInfo positionOf (const Call& c) const
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        if (! positionAsTime)
            info.setPpqPosition (reported (c.ppq));
        info.setTimeInSamples ((juce::int64) std::llround (c.ppq * samplesPerQuarter()));
        info.setIsPlaying (c.playing);
        info.setIsLooping (c.looping);
        if (c.looping)
            info.setLoopPoints (juce::AudioPlayHead::LoopPoints { c.loopStart, c.loopEnd });
        return info;
    }

    // The ticks from each run's or pass's first quarter note on (tick 0 there, or tick -1
    // where tick 0 lies one tick after it) where a clock in time puts them.
    std::vector<Tick> expectedTicks (double slack = 0.0) const
    {
        std::vector<Tick> ticks;
        juce::int64 last = -2;
        for (const auto& s : segments)
        {
            if (s.afresh)
                last = -2;
            const double spq = samplesPerQuarter();
            const double oneTick = 1.0 / 96.0;
            const juce::int64 first = s.whole ? 0 : -1;
            auto sampleOf = [&] (double x) { return s.from + (juce::int64) std::ceil ((x - s.x) * spq - 1.0e-6); };

            // The tick at the segment's first sample, or the first one after it.
            auto t = std::max (first, (juce::int64) std::floor ((s.x - s.start) * 96.0 + 1.0e-6));
            for (;; ++t)
            {
                const auto h = std::max (s.from, sampleOf (s.start + (double) t * oneTick));
                if ((double) h >= (double) s.to + slack || (s.to <= s.from && h > s.from))
                    break;
                if (t == last)
                    continue;
                // The first tick after a small move may be the last one again; ticks at a
                // segment's ends may fall on either side of them.
                const bool optional = (! s.afresh && h == s.from) || std::abs ((double) (h - s.to)) <= slack || h >= s.to
                                      || (s.afresh && s.optionalStart && h == s.from);
                ticks.push_back ({ h, t, optional });
                last = t;
            }
        }
        return ticks;
    }

    const double sampleRate, bpm;
    const int block;
    const int grid;
    const ZeroCalls zeroCalls;
    const ZeroCarries zeroCarries;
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
        bool optionalStart = false;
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

    // A pass that may start where the calls end (its first ticks only).
    void addOptionalPassStart (juce::int64 at, juce::int64 loopStartSample)
    {
        const double x = (double) loopStartSample / samplesPerQuarter();
        Segment s { at, at, x, startOf (x), true };
        s.whole = std::abs (s.start - std::round (s.start)) < 1.0e-9;
        s.optionalStart = true;
        segments.push_back (s);
    }

    void finishSegmentAt (juce::int64 h)
    {
        if (! segments.empty() && segments.back().to < 0)
            segments.back().to = h;
    }

    void endSegment() { finishSegmentAt (hostSample); }

    void addCall (juce::int64 t, int length, bool playing)
    {
        addCallAt (hostSample, length, (double) t / samplesPerQuarter(), playing);
    }

    void addCallAt (juce::int64 at, int length, double ppq, bool playing)
    {
        const bool looping = loop.end > loop.start;
        if (zeroBeforeNext || zeroCalls == ZeroCalls::beforeEveryCall)
        {
            Call zero { at, 0, ppq, playing, looping, loop.start, loop.end };
            if (zeroCarries == ZeroCarries::previous && ! calls.empty())
                zero = { at, 0, calls.back().ppq + (double) calls.back().length / samplesPerQuarter(), calls.back().playing,
                         calls.back().looping, calls.back().loopStart, calls.back().loopEnd };
            else if (zeroCarries == ZeroCarries::stopped)
                zero.playing = false;
            calls.push_back (zero);
        }
        zeroBeforeNext = false;

        calls.push_back ({ at, length, ppq, playing, looping, loop.start, loop.end });
        hostSample = at + length;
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
