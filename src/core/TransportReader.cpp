#include "core/TransportReader.h"

#include <cmath>

namespace
{
// What sums of samples in quarter notes may be off by.
constexpr double noise = 1.0e-9;
// A move of the position by more than this starts the ticks afresh.
constexpr double jumpQuarters = 0.5;
// The longest preroll of a host (its latency, over one call or more) before the quarter note
// where its roll starts. A run that starts further before a quarter starts there for real.
constexpr double longestPrerollSamples = 8192.0;
// Positions further from 0 than this (some 15 years at 120 bpm) are no host's: such a
// position counts as none.
constexpr double farthestQuarters = 1.0e9;
// Below this a tick would outlast any run: a tempo given lower is taken as this.
constexpr double lowestTempo = 1.0;
// The grids a host may round its positions to, in steps per quarter note, coarsest first.
constexpr int roundingGrids[] = { 480, 960, 1920, 3840 };

bool onGrid (double ppq, int steps) noexcept
{
    const double points = ppq * steps;
    return std::abs (points - std::round (points)) < 1.0e-6;
}

// The coarsest grid a position lies on; 0 for none.
int coarsestGridOf (double ppq) noexcept
{
    for (const int steps : roundingGrids)
        if (onGrid (ppq, steps))
            return steps;
    return 0;
}

int ceilSamples (double samples) noexcept
{
    return (int) std::ceil (juce::jlimit (-1.0e9, 1.0e9, samples) - noise);
}
}

//==============================================================================
TransportReader::Cursor::Cursor (const Plan& p) noexcept : plan (&p)
{
    enterSegment();
    next();
}

void TransportReader::Cursor::enterSegment() noexcept
{
    if (segment >= plan->numSegments)
    {
        finished = true;
        return;
    }

    const auto& s = plan->segments[segment];

    if (s.fromPositions)
    {
        passFrom = s.from;
        passX = s.x;
        origin = s.origin;
        firstPlayed = s.firstPlayed;
        lastTick = s.lastTick;
        followsMove = s.followsMove;
        tickPending = true;
        // A wrap at the segment's start comes first.
        wrapAtFromPending = s.wrapAtFrom;
        nextWrap = s.wrapAtFrom ? s.from : wrapOfPass (passX, passFrom, 0);
    }
    else
    {
        nextTickSample = s.nextTickSample;
        lastSample = s.from - 1;
        sampleTick = s.tick;
        visit = 0;
    }
}

void TransportReader::Cursor::next() noexcept
{
    while (! finished)
    {
        if (nextInSegment())
            return;

        ++segment;
        enterSegment();
    }
}

int TransportReader::Cursor::wrapOfPass (double passPosition, int passSample, int minimum) const noexcept
{
    const auto& s = plan->segments[segment];
    if (s.loopEnd <= s.loopStart)
        return -1;

    // The pass wraps where its position passes the loop's end (at once where it starts past
    // it), unless the segment ends within the tolerance of it: the host wraps at the next call.
    const double qps = plan->quartersPerSample;
    const double end = passPosition + (s.to - passSample) * qps;
    if (end <= s.loopEnd + s.endTolerance)
        return -1;

    const int at = passSample + juce::jmax (minimum, ceilSamples ((s.loopEnd - passPosition) / qps));
    return at < s.to ? at : -1;
}

bool TransportReader::Cursor::nextInSegment() noexcept
{
    const auto& s = plan->segments[segment];
    const double qps = plan->quartersPerSample;
    const double oneTick = 1.0 / plan->ticksPerQuarter;

    if (! s.fromPositions && s.visitsByTick)
    {
        // A free call: a tick at each visit whose sample the clock has reached.
        const double spt = plan->samplesPerTick;
        const auto whole = (juce::int64) juce::jmax (1.0, std::floor (spt));
        for (; visit * whole < s.to; ++visit)
        {
            const auto at = (juce::int64) ((double) visit * spt);
            if ((double) at < std::floor (nextTickSample))
                continue;

            ++visit;
            nextTickSample += spt;
            current = {};
            current.sample = (int) juce::jmin<juce::int64> (at, std::numeric_limits<int>::max());
            current.tick = ++sampleTick;
            return true;
        }
        return false;
    }

    if (! s.fromPositions)
    {
        // The sample clock: a tick at the first sample at or after its due time, one a sample at most.
        const int at = juce::jmax (lastSample + 1, (int) juce::jlimit (-1.0e9, 1.0e9, std::floor (nextTickSample)));
        if (at >= s.to || (s.onlyAtFrom && at != s.from))
            return false;

        lastSample = at;
        nextTickSample += plan->samplesPerTick;
        current = {};
        current.sample = at;
        current.tick = ++sampleTick;
        return true;
    }

    // Where tick k of the pass begins: the first sample whose position reaches it.
    auto beginOf = [&] (juce::int64 k)
    {
        return passFrom + juce::jmax (0, ceilSamples ((origin + (double) k * oneTick - passX) / qps));
    };

    juce::int64 k = lastTick == noTick ? 0 : lastTick + 1;
    int tickAt = s.to;

    if (tickPending)
    {
        // The tick at the pass's first sample.
        k = (juce::int64) std::floor ((passX - origin) * plan->ticksPerQuarter);
        while (beginOf (k + 1) <= passFrom)
            ++k;
        while (beginOf (k) > passFrom)
            --k;

        if (lastTick == noTick && k < 0 && firstPlayed == 0)
        {
            // A run or pass on a quarter note whose position lies a hair before it: its ticks
            // begin where the position reaches it.
            k = 0;
            tickAt = beginOf (0);
        }
        else if (lastTick == noTick || (followsMove ? k != lastTick : k > lastTick))
        {
            tickAt = passFrom;
        }
        else
        {
            k = lastTick + 1;
            tickAt = beginOf (k);
        }
    }
    else
    {
        tickAt = beginOf (k);
    }

    if (nextWrap >= 0 && nextWrap <= tickAt)
    {
        current = {};
        current.wrap = true;
        current.sample = nextWrap;

        if (wrapAtFromPending)
        {
            // The host wrapped at the call's start: the segment starts in the next pass.
            wrapAtFromPending = false;
            current.runsPast = s.runsPast;
        }
        else
        {
            // What lies past the loop's end is the next pass, which starts as the first did.
            current.runsPast = true;
            passX += (nextWrap - passFrom) * qps - (s.loopEnd - s.loopStart);
            passFrom = nextWrap;
            origin = s.passOrigin;
            firstPlayed = s.passFirstPlayed;
        }

        lastTick = noTick;
        followsMove = false;
        tickPending = true;
        nextWrap = wrapOfPass (passX, passFrom, 1);
        return true;
    }

    if (tickAt >= s.to)
        return false;

    // A tick that begins so near the call's end that input which belongs to it may come in the
    // next call (within the host's rounding) begins at the next call's start, once.
    if (tickAt + plan->join >= s.to && nextWrap < 0 && s.defersLateTicks && (tickAt > 0 || ! s.tickDeferredHere))
    {
        deferred = true;
        return false;
    }

    tickPending = false;
    lastTick = k;
    current = {};
    current.sample = tickAt;
    current.tick = k;
    current.firstPlayedTick = firstPlayed;
    return true;
}

//==============================================================================
TransportReader::TransportReader (int ticksPerQuarterToUse) noexcept
    : tpq (ticksPerQuarterToUse > 0 ? ticksPerQuarterToUse : 96)
{
    setTempo (120.0);
}

void TransportReader::prepare (double newSampleRate) noexcept
{
    rate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    setTempo (bpm);
    reset();
}

void TransportReader::setTempo (double quartersPerMinute) noexcept
{
    // A tick never lasts less than a sample either (ticks closer than that could not be told
    // apart in time and would pile up in a call): at a low sample rate, less than the highest.
    const auto highest = juce::jmin (highestTempo, rate * 60.0 / tpq);
    bpm = quartersPerMinute > 0.0 && std::isfinite (quartersPerMinute) ? juce::jlimit (lowestTempo, highest, quartersPerMinute) : 120.0;
    spt = rate * 60.0 / bpm / tpq;
    qps = bpm / (rate * 60.0);
}

double TransportReader::roundingOf (double ppq) const noexcept
{
    if (exactHost)
        return 0.0;
    if (grid > 0)
        return 0.5 / grid;

    // Not known yet: a position on a grid may be rounded to it.
    const int steps = coarsestGridOf (ppq);
    return steps > 0 ? 0.5 / steps : 0.0;
}

double TransportReader::estimateError() const noexcept
{
    return (high - low) / 2.0;
}



double TransportReader::observationError (double hostPosition) const noexcept
{
    // A host that rounds its position counts whole samples too.
    const double rounding = roundingOf (hostPosition);
    return rounding > 0.0 ? rounding + qps / 2.0 : 0.0;
}

void TransportReader::anchorAt (double hostPosition) noexcept
{
    low = hostPosition - observationError (hostPosition);
    high = hostPosition + observationError (hostPosition);
}

int TransportReader::joinWindow() const noexcept
{
    // A host places input at the sample its position reaches, or the one after; the ticks may
    // lie as far off as the carried position's error. Input that a plug-in before this one
    // places by a position the host rounded comes up to a step of the host's grid later (of
    // the grid it may round to, before it has shown which).
    const int step = rules.takesInput ? ceilSamples (2.0 * givenRounding / qps) : 0;
    return 1 + juce::jmax (0, ceilSamples (estimateError() / qps)) + step;
}

double TransportReader::tolerance (double hostPosition, double otherError) const noexcept
{
    return roundingOf (hostPosition) + otherError + qps + noise;
}

bool TransportReader::loopIsPlayed (const Reading& r) const noexcept
{
    // A run or pass that started at or past the loop's end plays on past it: the host does
    // not loop it.
    return r.looping && passStart < r.loopEnd - (estimateError() + qps + noise);
}

void TransportReader::reset() noexcept
{
    startTicksAfresh();
    hasExpected = false;
    restartWanted = running;
}

void TransportReader::startTicksAfresh() noexcept
{
    sampleCount = 0;
    nextTickSample = 0.0;
    tick = noTick;
    tickSample = 0;
    tickDeferred = false;
    pastLoopEnd = false;
    pendingToQuarter = pendingToLoop = false;
}

void TransportReader::endRun() noexcept
{
    running = false;
    freeRun = false;
    forgetRun();
}

void TransportReader::forgetRun() noexcept
{
    restartWanted = false;
    restartedInRun = false;
    betweenQuarters = false;
    hasExpected = false;
    pastLoopEnd = false;
    pendingToQuarter = pendingToLoop = false;
}

TransportReader::Reading TransportReader::readPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
{
    Reading r;

    if (! position.hasValue())
    {
        // No position: a host that stands, at 120 bpm in 4/4.
        setTempo (120.0);
        numerator = denominator = 4;
        return r;
    }

    const auto& p = *position;

    if (const auto tempo = p.getBpm())
        setTempo (*tempo);

    if (const auto sig = p.getTimeSignature(); sig.hasValue() && sig->numerator > 0 && sig->denominator > 0)
    {
        numerator = sig->numerator;
        denominator = sig->denominator;
    }

    r.playing = p.getIsPlaying();

    // A host that gives no musical position may give the time; one that gives neither plays on
    // from where its run started.
    if (const auto ppq = p.getPpqPosition(); ppq.hasValue() && std::abs (*ppq) < farthestQuarters)
    {
        r.known = true;
        r.ppq = *ppq;

        if (const auto loop = p.getLoopPoints(); p.getIsLooping() && loop.hasValue() && loop->ppqStart >= 0.0
                                                   && loop->ppqEnd < farthestQuarters
                                                   && loop->ppqEnd - loop->ppqStart >= 1.0 / tpq)
        {
            r.looping = true;
            r.loopStart = loop->ppqStart;
            r.loopEnd = loop->ppqEnd;
        }
    }
    else if (const auto samples = p.getTimeInSamples(); samples.hasValue() && std::abs ((double) *samples * qps) < farthestQuarters)
    {
        r.known = true;
        r.ppq = (double) *samples * qps;
    }
    else if (const auto seconds = p.getTimeInSeconds(); seconds.hasValue() && std::abs (*seconds * bpm / 60.0) < farthestQuarters)
    {
        r.known = true;
        r.ppq = *seconds * bpm / 60.0;
    }

    return r;
}

//==============================================================================
const TransportReader::Plan& TransportReader::read (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                                                   int numSamples) noexcept
{
    current = {};
    current.samples = juce::jmax (0, numSamples);
    current.isPlaying = running;
    current.tickBefore = tick;
    current.ticksPerQuarter = tpq;

    if (current.samples == 0)
    {
        // A call of no samples (a host that only passes events or parameters) says nothing of time.
        current.quartersPerSample = qps;
        current.samplesPerTick = spt;
        current.join = running ? joinWindow() : 0;
        if (running && tick != noTick)
            current.lateJoinUntil = juce::jmax (0, current.join + 1 - (int) juce::jmin<juce::int64> (sampleCount - tickSample, 1 << 30));
        return current;
    }

    const auto r = readPosition (position);
    current.quartersPerSample = qps;
    current.samplesPerTick = spt;

    if (r.playing)
        planPlaying (r, current.samples);
    else
        planStopped (current.samples);

    finishCall();
    return current;
}

const TransportReader::Plan& TransportReader::readFree (int numSamples) noexcept
{
    current = {};
    current.samples = juce::jmax (0, numSamples);
    current.tickBefore = tick;
    current.ticksPerQuarter = tpq;
    current.quartersPerSample = qps;
    current.samplesPerTick = spt;
    current.fromSamples = true;

    if (current.samples == 0)
        return current;

    if (! freeRun)
    {
        freeRun = true;
        current.starts = true;
    }

    planSampleClock (0, current.samples, false);
    current.segments[current.numSegments - 1].visitsByTick = true;
    finishCall();
    return current;
}

const TransportReader::Plan& TransportReader::restartAt (int sample) noexcept
{
    // The call's first sample counts as the sample clock's 0.
    const int n = current.samples;
    const int from = juce::jlimit (0, n, sample);
    sampleCount = 0;
    nextTickSample = from;
    tick = noTick;
    tickDeferred = false;
    hasExpected = false;
    pastLoopEnd = false;
    pendingToQuarter = pendingToLoop = false;
    restartWanted = running;

    if (current.isPlaying)
        return current;

    // The steps before `sample` stay; the sample clock's ticks follow from there.
    int kept = 0;
    for (int k = 0; k < current.numSegments; ++k)
    {
        auto& s = current.segments[k];
        if (s.from >= from)
            break;
        s.to = juce::jmin (s.to, from);
        kept = k + 1;
    }
    current.numSegments = kept;
    planSampleClock (from, n, false);

    // Where the clock stands at the call's end.
    Cursor c (current);
    while (! c.done() && c.step().sample < from)
        c.next();
    for (; ! c.done(); c.next())
    {
        tick = c.step().tick;
        tickSample = c.step().sample;
        nextTickSample += spt;
    }
    sampleCount = n;
    return current;
}

//==============================================================================
void TransportReader::planStopped (int n) noexcept
{
    current.isPlaying = false;
    current.fromSamples = true;

    if (running)
    {
        // What sounds at the stop ends at once: the sample clock ticks at the call's start.
        current.ends = true;
        running = false;
        nextTickSample = (double) sampleCount;
    }

    forgetRun();

    // A clock that follows samples after the first quarter stands while the host does.
    if (! rules.samplesAfterFirstQuarter)
        planSampleClock (0, n, false);
    else if (current.ends)
        planSampleClock (0, n, true);
}

void TransportReader::planSampleClock (int from, int to, bool onlyAtFrom) noexcept
{
    if (from >= to || current.numSegments >= Plan::maxSegments)
        return;

    auto& s = current.segments[current.numSegments++];
    s = {};
    s.fromPositions = false;
    s.from = from;
    s.to = to;
    s.nextTickSample = nextTickSample - (double) sampleCount;
    s.tick = tick == noTick ? -1 : tick;
    s.onlyAtFrom = onlyAtFrom;
}

void TransportReader::planPlaying (const Reading& given, int n) noexcept
{
    current.isPlaying = true;

    Reading r = given;
    if (! r.known)
    {
        // A host that gives no position plays on from where its run started.
        r.ppq = hasExpected ? (low + high) / 2.0 : 0.0;
        r.looping = false;
    }
    else if (coarsestGridOf (r.ppq) == 0)
    {
        exactHost = true;   // a position off every grid is given as it is
    }


    double x = r.ppq;
    bool wrapAtStart = false;

    if (! running)
    {
        current.starts = true;
        running = true;
        startRun (r);
    }
    else if (restartWanted || ! hasExpected)
    {
        // The ticks were started again from outside while the host plays.
        startRun (r);
    }
    else
    {
        wrapAtStart = follow (r, x);
    }

    restartWanted = false;
    // What the host's position may be rounded by: that of its grid once it has shown one, of the
    // coarsest grid it lies on before.
    givenRounding = r.known ? roundingOf (r.ppq) : 0.0;
    planPositions (r, x, n, wrapAtStart);
}

void TransportReader::startRun (const Reading& r) noexcept
{
    // Every run starts as in a new instance rolled from its position, however short the stop.
    const double ppq = r.ppq;
    startTicksAfresh();
    restartedInRun = false;
    anchorAt (ppq);
    passStart = ppq;
    setStart (ppq, false);

    // A start before a quarter note, or before the loop's start, may be a host's preroll:
    // wait for the call that reaches it.
    // A roll from the loop's start starts there.
    if (betweenQuarters && ! (r.looping && std::abs (ppq - r.loopStart) <= tolerance (ppq)))
    {
        pendingQuarter = ppq < 0.0 ? 0.0 : std::floor (ppq) + 1.0;
        pendingToQuarter = (pendingQuarter - ppq) / qps <= longestPrerollSamples;
    }

    if (betweenQuarters && r.looping && r.loopStart > ppq + tolerance (ppq)
        && (r.loopStart - ppq) / qps <= longestPrerollSamples)
    {
        pendingToLoop = true;
        pendingLoopStart = r.loopStart;
    }
}

void TransportReader::setStart (double ppq, bool atJump) noexcept
{
    const double quarter = std::round (ppq);

    // On a whole quarter note within the tolerance: tick 0 lies there.
    if (quarter >= 0.0 && std::abs (ppq - quarter) <= tolerance (ppq))
    {
        origin = quarter;
        firstPlayed = 0;
        betweenQuarters = false;
        return;
    }

    betweenQuarters = true;

    // Within a run a jump's tick 0 lies where the host jumped to, between quarter notes too.
    if (atJump)
    {
        origin = ppq;
        firstPlayed = 0;
        return;
    }

    // Between quarter notes (or in a count-in) tick 0 lies one tick after the next quarter,
    // which is tick -1.
    origin = (ppq < 0.0 ? 0.0 : std::floor (ppq) + 1.0) + 1.0 / tpq;
    firstPlayed = -1;
}

bool TransportReader::follow (const Reading& r, double& x) noexcept
{
    const double e = (low + high) / 2.0;
    const double error = estimateError();
    const bool loops = loopIsPlayed (r);
    const double length = r.loopEnd - r.loopStart;

    // A host that runs its calls on past the loop's end: they read as the next pass.
    double p = x;
    int passes = 0;
    if (loops && x >= r.loopEnd - tolerance (x))
    {
        const auto k = (int) std::llround ((x - e) / length);
        if (k >= 1 && std::abs (x - k * length - e) <= tolerance (x, error))
        {
            passes = k;
            p = x - k * length;
        }
    }

    const double moved = p - e;
    const bool wasPast = pastLoopEnd;

    if (std::abs (moved) <= tolerance (x, error))
    {
        // Carried on. Where the host's position (within its rounding) narrows where the exact
        // one lies, it is taken; one that the carried position no longer meets (a tempo that
        // changed within the last call, a host that has just shown that it rounds) is followed.
        learnRounding (x, e + passes * length);
        const double from = juce::jmax (low, p - observationError (x)), to = juce::jmin (high, p + observationError (x));
        if (from <= to)
            low = from, high = to;
        else
            anchorAt (p);

        current.resumes = wasPast && passes == 0;
        pastLoopEnd = passes > 0;
        x = (low + high) / 2.0;
        return false;
    }

    // A host that ended the last call on the loop's end and starts this one within the loop
    // wrapped there: the pass starts at this call.
    if (loops && std::abs (e - r.loopEnd) <= error + qps + noise && x >= r.loopStart - tolerance (x)
        && x < r.loopEnd - tolerance (x))
    {
        current.resumes = pastLoopEnd;
        restartedInRun = true;
        pastLoopEnd = false;
        setStart (r.loopStart, false);
        passStart = r.loopStart;
        anchorAt (x);
        nextTickSample = (double) sampleCount;
        tick = noTick;
        tickDeferred = false;
        return true;
    }

    pastLoopEnd = passes > 0;

    if (std::abs (moved) > jumpQuarters)
    {
        // A relocate, or a loop the host does not report: the ticks start afresh here.
        current.jumped = true;
        restartedInRun = true;
        pendingToQuarter = pendingToLoop = false;
        pastLoopEnd = false;
        nextTickSample = (double) sampleCount;
        tick = noTick;
        tickDeferred = false;
        passStart = x;
        anchorAt (x);
        setStart (x, true);
        return false;
    }

    // A small move: the ticks follow the position, a lower one too.
    current.moved = true;
    current.resumes = wasPast && passes == 0;
    anchorAt (p);
    x = p;
    return false;
}

void TransportReader::learnRounding (double ppq, double carried) noexcept
{
    if (exactHost)
        return;

    // A host rounds to a grid when a position lies on it where the exact continuation does
    // not, within half its step: the finest grid so shown is the one it rounds to. A position
    // on a sixteenth note lies on every grid and shows none.
    if (onGrid (ppq, 16))
        return;
    const int steps = coarsestGridOf (ppq);
    const double d = std::abs (ppq - carried);
    if (steps > 0 && d > noise && d <= 0.5 / steps + estimateError() + qps + noise)
        grid = juce::jmax (grid, steps);
}

void TransportReader::planPositions (const Reading& r, double x, int n, bool wrapAtStart) noexcept
{
    const bool fresh = tick == noTick;
    int from = 0;
    callStart = x;
    callEnd = x + n * qps;

    if (pendingToQuarter || pendingToLoop)
    {
        const double tol = estimateError() + qps + noise;
        const bool endsOnQuarter = pendingToQuarter && std::abs (callEnd - pendingQuarter) <= tol;
        const bool endsOnLoop = pendingToLoop && std::abs (callEnd - pendingLoopStart) <= tol;

        if (endsOnQuarter || endsOnLoop)
        {
            // The call ends on the quarter or the loop's start: this call and any before it
            // were the host's preroll, and the run starts there.
            const double rollStart = endsOnLoop ? pendingLoopStart : pendingQuarter;
            passStart = rollStart;
            setStart (rollStart, false);
            pendingToQuarter = pendingToLoop = false;
            from = n;
        }
        else if (pendingToLoop ? callEnd < pendingLoopStart - tol : callEnd < pendingQuarter - tol)
        {
            from = n;   // still before it: no ticks yet
        }
        else
        {
            // A real start between quarter notes: ticks from where the position reaches the
            // quarter after it (at once where that lies in an earlier call).
            pendingToQuarter = pendingToLoop = false;
            from = juce::jlimit (0, n, ceilSamples ((origin - 1.0 / tpq - x) / qps));
        }
    }

    const bool logic = rules.samplesAfterFirstQuarter && ! wrapAtStart
                       && (restartedInRun || (tick != noTick && tick >= tpq));

    // A clock that follows samples does not follow a move.
    if (logic)
        current.moved = false;

    // The sample clock keeps in step with the host's ticks.
    if (logic && ! current.jumped && ! current.starts && tick != noTick && tick >= 0)
    {
        const auto expectedTick = (juce::int64) ((x - origin) * tpq) - (nextTickSample == 0.0 ? 1 : 0);
        if (expectedTick > tick)
            nextTickSample = (double) sampleCount;
        else if (expectedTick < tick)
            nextTickSample += spt;
    }

    Plan::Segment s;
    s.fromPositions = true;
    s.from = from;
    s.to = n;
    s.x = x + from * qps;
    s.origin = origin;
    s.firstPlayed = firstPlayed;
    s.lastTick = fresh ? noTick : tick;
    // A move's first tick may be lower than the last one, also where it waited for this call.
    s.followsMove = current.moved || (followPending && ! fresh);
    s.wrapAtFrom = wrapAtStart;
    s.defersLateTicks = hostGrid() > 0;
    s.tickDeferredHere = tickDeferred;

    if (loopIsPlayed (r))
    {
        // Every pass after a wrap starts as the first did, tick 0 at the loop's start.
        const double keepOrigin = origin;
        const juce::int64 keepFirst = firstPlayed;
        const bool keepBetween = betweenQuarters;
        setStart (r.loopStart, false);
        s.passOrigin = origin;
        s.passFirstPlayed = firstPlayed;
        s.passBetween = betweenQuarters;
        origin = keepOrigin;
        firstPlayed = keepFirst;
        betweenQuarters = keepBetween;

        s.loopStart = r.loopStart;
        s.loopEnd = r.loopEnd;
        // A call that ends within the carried position's error of the loop's end ends on it.
        s.endTolerance = estimateError() + qps + noise;
    }

    if (from >= n)
        return;

    if (logic)
    {
        // Ticks from the sample clock up to a wrap, from the position after it.
        int wrapAt = n;
        if (s.loopEnd > s.loopStart && x <= s.loopEnd + s.endTolerance && callEnd > s.loopEnd + s.endTolerance)
            wrapAt = juce::jlimit (0, n - 1, ceilSamples ((s.loopEnd - x) / qps));

        planSampleClock (from, wrapAt, false);
        if (wrapAt >= n)
            return;

        s.from = wrapAt;
        s.x = x + wrapAt * qps - (s.loopEnd - s.loopStart);
        s.origin = s.passOrigin;
        s.firstPlayed = s.passFirstPlayed;
        s.lastTick = noTick;
        s.followsMove = false;
        s.wrapAtFrom = true;
        s.runsPast = true;
    }

    current.segments[current.numSegments++] = s;
}

void TransportReader::finishCall() noexcept
{
    const int n = current.samples;
    const juce::int64 start = sampleCount;
    const juce::int64 tickBegan = tickSample;

    // The join window: the error of the position the ticks count from, where the host has
    // shown that it rounds.
    if (current.isPlaying)
        current.join = joinWindow();

    // Walk the plan: where the ticks, the passes and the sample clock stand at its end.
    bool wrapsAtStart = false;
    int wraps = 0, ticksWalked = 0;
    Cursor c (current);
    for (; ! c.done(); c.next())
    {
        const auto& step = c.step();
        const auto& s = current.segments[c.segment];

        if (step.wrap)
        {
            ++wraps;
            wrapsAtStart = wrapsAtStart || step.sample == 0;
            restartedInRun = true;
            pastLoopEnd = step.runsPast;
            tick = noTick;
            nextTickSample = (double) (start + step.sample);
            origin = s.passOrigin;
            firstPlayed = s.passFirstPlayed;
            betweenQuarters = s.passBetween;
            passStart = s.loopStart;
            continue;
        }

        tick = step.tick;
        tickSample = start + step.sample;
        ++ticksWalked;
        if (! s.fromPositions)
            nextTickSample += spt;
    }

    tickDeferred = c.deferred;
    if (current.moved || followPending)
        followPending = ticksWalked == 0 && current.isPlaying;

    if (current.isPlaying)
    {
        // Input at the call's start may still belong to the last call's tick, or to the pass
        // the host resumes.
        if (! current.starts && ! current.jumped && ! wrapsAtStart && current.tickBefore != noTick)
        {
            const auto since = (int) juce::jmin<juce::int64> (start - tickBegan, 1 << 30);
            current.lateJoinUntil = juce::jmax (0, current.join + 1 - since);
            if (current.resumes)
                current.lateJoinUntil = juce::jmax (current.lateJoinUntil, current.join + 1);
        }

        // Where the next call should start, in the last pass: the carried position moves on.
        double end = callEnd;
        if (current.numSegments > 0 && current.segments[current.numSegments - 1].fromPositions)
            end = c.passX + (n - c.passFrom) * qps;   // the cursor holds the last segment's last pass

        // A sample more each way at a wrap: a host counts whole samples, so the loop it plays
        // may be a sample longer or shorter than the exact one.
        low += end - callStart - wraps * qps;
        high += end - callStart + wraps * qps;
        hasExpected = true;

        // The sample clock keeps in phase with the ticks while the host plays.
        while ((juce::int64) std::floor (nextTickSample) < start + n)
            nextTickSample += spt;
    }

    sampleCount = start + n;
}
