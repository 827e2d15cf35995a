#include "core/TransportReader.h"

#include <cmath>

namespace
{
// A loop shorter than this is no loop to follow.
constexpr double shortestLoopQuarters = 1.0 / 96.0;
// What sums of samples in quarter notes may be off by.
constexpr double noise = 1.0e-9;
// A move of the position by more than this starts the ticks afresh.
constexpr double jumpQuarters = 0.5;
// The longest preroll of a host (its latency, over one call or more) before the quarter note
// where its roll starts. A run that starts further before a quarter starts there for real.
constexpr double longestPrerollSamples = 8192.0;

bool onRoundingGrid (double ppq) noexcept
{
    const double points = ppq / TransportReader::roundingQuarters;
    return std::abs (points - std::round (points)) < 1.0e-6;
}
}

TransportReader::TransportReader() noexcept
{
    hostPosition.bpm = 120.0;
    hostPosition.timeSigNumerator = 4;
    hostPosition.timeSigDenominator = 4;
}

void TransportReader::setTempo (double tempo) noexcept
{
    effectiveTempo = tempo;
    samplesPerTick = sampleRate * 60.0 / effectiveTempo / ticksPerQuarter;
    quartersPerSample = effectiveTempo / (sampleRate * 60.0);
}

double TransportReader::tolerance() const noexcept
{
    // An exact host's positions are a sample apart at most: where a position lies on the
    // rounding grid, or the host has shown that it rounds, its rounding counts too.
    const double sample = quartersPerSample + noise;
    return rounds || callOnGrid ? juce::jmax (roundingQuarters, quartersPerSample) + noise : sample;
}

const TransportReader::Call& TransportReader::beginFreeCall (int numSamples) noexcept
{
    current = {};
    current.numSamples = juce::jmax (0, numSamples);
    firstTickSample = 0;
    sampleClockPlaying = false;
    return current;
}

bool TransportReader::reportsLoop() const noexcept
{
    return hostPosition.isLooping && hostPosition.ppqLoopStart >= 0.0
        && hostPosition.ppqLoopEnd - hostPosition.ppqLoopStart >= shortestLoopQuarters;
}

void TransportReader::reset() noexcept
{
    sampleCounter = 0;
    restartTicks (0);
    hasExpected = false;
    loopShift = 0.0;
}

void TransportReader::restartTicks (juce::uint64 sample) noexcept
{
    currentTick = -1;
    tickTaken = false;
    nextTickSample = (double) sample;
    startPpq = -1.0;
    startPending = false;
}

const TransportReader::Call& TransportReader::beginCall (const juce::AudioPlayHead::CurrentPositionInfo& position,
                                                        int numSamples) noexcept
{
    current = {};
    current.numSamples = juce::jmax (0, numSamples);
    current.playing = hostPosition.isPlaying;
    firstTickSample = current.numSamples;

    // A call of no samples (a host that only passes events or parameters) says nothing of time.
    if (numSamples <= 0)
        return current;

    hostPosition = position;
    setTempo (position.bpm > 0.0 ? position.bpm : 120.0);
    callOnGrid = onRoundingGrid (position.ppqPosition);
    current.playing = position.isPlaying;
    firstTickSample = 0;
    sampleClockPlaying = false;

    if (! current.playing)
    {
        if (runStarted)
        {
            // What sounds at the stop ends at once: the sample clock ticks at the call's start.
            current.runEnds = true;
            runStarted = false;
            loopCount = 0;
            startNotOnQuarter = false;
            nextTickSample = (double) sampleCounter;
        }

        hasExpected = false;
        loopShift = 0.0;
        return current;
    }

    // Calls that a host runs past the loop's end are the next pass, one loop's length earlier.
    double ppq = position.ppqPosition;
    if (loopShift > 0.0)
    {
        if (reportsLoop() && ppq >= hostPosition.ppqLoopEnd - noise
            && std::abs (hostPosition.ppqLoopEnd - hostPosition.ppqLoopStart - loopShift) < noise)
        {
            ppq -= loopShift;
        }
        else
        {
            current.resumesPass = true;
            loopShift = 0.0;
        }
    }
    hostPosition.ppqPosition = ppq;

    // A host rounds its positions when one lies on its grid where the exact continuation does not.
    if (! onRoundingGrid (ppq))
        rounds = false;
    else if (hasExpected && ! onRoundingGrid (expectedPpq) && std::abs (ppq - expectedPpq) > noise)
        rounds = true;

    if (! runStarted)
        startRun (ppq);
    else if (startPpq < 0.0)
        startAgain (ppq);   // the ticks were restarted from outside while the host plays
    else
        followPosition (ppq);

    sampleClockPlaying = rules.samplesAfterFirstQuarter && (currentTick > 95 || loopCount > 0);
    readLoop (ppq, current.numSamples);

    if (startPending)
        decidePendingStart (ppq, current.numSamples);

    // A start a hair before a quarter note: its ticks begin where the position reaches it.
    if ((current.runStarts || current.jumps) && ! startNotOnQuarter && ppq < startPpq)
        firstTickSample = juce::jlimit (0, current.numSamples,
                                        (int) std::ceil ((startPpq - ppq) / quartersPerSample - noise));

    rel = ppq - startPpq;

    if (! current.jumps && ! current.runStarts && currentTick >= 0)
        alignSampleClock (rel);

    return current;
}

void TransportReader::startRun (double ppq) noexcept
{
    // Every run starts as in a new instance rolled from its position, however short the stop.
    current.runStarts = true;
    runStarted = true;
    startAgain (ppq);
}

void TransportReader::startAgain (double ppq) noexcept
{
    passStart = ppq;
    loopCount = 0;
    loopShift = 0.0;
    rounds = false;
    sampleCounter = 0;
    restartTicks (0);
    setStart (ppq);

    // A start between quarter notes may be a host's preroll: wait for the call that reaches
    // the next quarter note.
    const double quarter = ppq < 0.0 ? 0.0 : std::floor (ppq) + 1.0;
    if (startNotOnQuarter && (quarter - ppq) / quartersPerSample <= longestPrerollSamples)
    {
        startPending = true;
        pendingQuarter = quarter;
    }
}

void TransportReader::setStart (double ppq) noexcept
{
    const double oneTick = 1.0 / ticksPerQuarter;
    const double quarter = std::round (ppq);

    // On a whole quarter note within the tolerance: tick 0 lies there.
    if (quarter >= 0.0 && std::abs (ppq - quarter) <= tolerance())
    {
        startPpq = quarter;
        startNotOnQuarter = false;
        return;
    }

    // Between quarter notes (or in a count-in) tick 0 lies one tick after the next quarter.
    startNotOnQuarter = true;
    startPpq = ppq < 0.0 ? oneTick : std::floor (ppq) + 1.0 + oneTick;
}

void TransportReader::decidePendingStart (double ppq, int numSamples) noexcept
{
    const double end = ppq + numSamples * quartersPerSample;

    if (end < pendingQuarter - tolerance())
    {
        firstTickSample = numSamples;   // still before the quarter: no ticks yet
        return;
    }

    startPending = false;

    if (end <= pendingQuarter + tolerance())
    {
        // The call ends on the quarter: this call and any before it were the host's preroll.
        startPpq = pendingQuarter;
        passStart = pendingQuarter;
        startNotOnQuarter = false;
        firstTickSample = numSamples;
        return;
    }

    // A real start between quarter notes: ticks from where the position reaches the quarter.
    firstTickSample = juce::jlimit (0, numSamples,
                                    (int) std::ceil ((pendingQuarter - ppq) / quartersPerSample - noise));
}

void TransportReader::restartAt (double ppq) noexcept
{
    passStart = ppq;
    ++loopCount;
    restartTicks (sampleCounter);
    setStart (ppq);

    // Within a run a jump's tick 0 lies where the host jumped to, between quarter notes too.
    if (startNotOnQuarter)
        startPpq = ppq;
}

void TransportReader::followPosition (double ppq) noexcept
{
    if (! hasExpected)
        return;

    const double tol = tolerance();
    const double moved = ppq - expectedPpq;

    // A host that ends a pass's last call on the loop's end and starts the next call within
    // the loop wrapped there.
    if (reportsLoop() && passWithinLoop() && std::abs (expectedPpq - hostPosition.ppqLoopEnd) <= tol
        && ppq >= hostPosition.ppqLoopStart - tol && ppq < hostPosition.ppqLoopEnd - tol)
    {
        current.wrapAt = 0;
        return;
    }

    // Within a host's rounding the position jitters: no tick comes twice.
    if (std::abs (moved) <= juce::jmax (roundingQuarters, quartersPerSample) + noise)
        return;

    if (std::abs (moved) > jumpQuarters)
    {
        current.jumps = true;
        startPending = false;
        restartAt (ppq);
        return;
    }

    // A small move: the ticks follow the position, a lower one too.
    tickTaken = false;
}

bool TransportReader::passWithinLoop() const noexcept
{
    // A run or pass that started at or past the loop's end plays on past it: the host does
    // not loop it.
    return passStart < hostPosition.ppqLoopEnd - tolerance();
}

void TransportReader::readLoop (double ppq, int numSamples) noexcept
{
    if (! reportsLoop() || current.jumps || current.wrapAt == 0 || sampleClockPlaying || ! passWithinLoop())
        return;

    // A call of a host not shown to round may lie on the rounding grid by chance: rounded,
    // it would be half a step off at most, so a call that runs past the end by more than
    // that is no call that ends on it.
    const double tol = callOnGrid && ! rounds ? roundingQuarters / 2.0 + quartersPerSample + noise : tolerance();
    const double start = hostPosition.ppqLoopStart, end = hostPosition.ppqLoopEnd;

    // A call that ends on the loop's end is the pass's last: the host wraps at the next call.
    // One that starts past the end (more than the rounding) is none of this loop's.
    if (ppq + numSamples * quartersPerSample <= end + tol || ppq > end + tol || ppq < start - tol)
        return;

    // The position passes the loop's end within this call (or at its start): the host runs
    // the call past the end, and what lies past it is the next pass.
    current.wrapAt = juce::jlimit (0, numSamples - 1, (int) std::ceil ((end - ppq) / quartersPerSample - noise));
    current.wrapRunsPast = true;
}

void TransportReader::alignSampleClock (double relative) noexcept
{
    // Keeps the sample clock in step with the host's ticks.
    const auto expected = (juce::int64) (relative / (1.0 / ticksPerQuarter)) - (nextTickSample == 0.0 ? 1 : 0);
    const auto d = expected - currentTick;

    if (d > 0)
        nextTickSample = (double) sampleCounter;
    else if (d < 0)
        nextTickSample += samplesPerTick;
}

bool TransportReader::tickAt (int i) noexcept
{
    const juce::uint64 sample = sampleCounter + (juce::uint64) i;

    if (current.playing && i == current.wrapAt)
    {
        // The next pass: it starts as the first did, tick 0 at the loop's start.
        const double length = hostPosition.ppqLoopEnd - hostPosition.ppqLoopStart;
        const bool runsPast = hostPosition.ppqPosition + i * quartersPerSample >= hostPosition.ppqLoopEnd - tolerance();
        ++loopCount;
        restartTicks (sample);
        setStart (hostPosition.ppqLoopStart);
        passStart = hostPosition.ppqLoopStart;

        if (runsPast)
        {
            // This call runs on past the end: its rest and the calls after it are the next pass.
            loopShift = length;
            rel = hostPosition.ppqPosition - length - startPpq;
        }
        else
        {
            rel = hostPosition.ppqPosition - startPpq;
        }

        firstTickSample = i;
        sampleClockPlaying = false;
    }

    if (current.playing && ! sampleClockPlaying)
    {
        if (sample >= (juce::uint64) juce::jmax (0.0, nextTickSample))
            nextTickSample += samplesPerTick;

        if (i < firstTickSample)
            return false;

        const auto t = (juce::int64) ((quartersPerSample * i + rel) / (1.0 / ticksPerQuarter));

        // A host that rounds its position may begin a call a little before where the last one
        // ended: a lower tick is no new one.
        if (t == currentTick || (tickTaken && t < currentTick))
            return false;

        currentTick = t;
        tickTaken = true;
        return true;
    }

    // The sample clock: while the host stands, offline, and where the clock follows samples.
    if (sample < (juce::uint64) juce::jmax (0.0, nextTickSample))
        return false;

    if (rules.samplesAfterFirstQuarter && ! current.playing && ! current.runEnds)
        return false;   // stands while the host does

    if (rules.samplesAfterFirstQuarter && current.runEnds && i > 0)
        return false;

    ++currentTick;
    nextTickSample += samplesPerTick;
    return true;
}

void TransportReader::endCall() noexcept
{
    const int n = current.numSamples;
    if (n <= 0)
        return;

    if (current.playing)
    {
        // Where the next call should start, read as this clock reads positions.
        double ppq = hostPosition.ppqPosition;
        previousPpq = ppq;
        if (current.wrapAt >= 0 && loopShift > 0.0)
        {
            ppq -= loopShift;
            previousPpq = hostPosition.ppqLoopStart;
        }
        expectedPpq = ppq + n * quartersPerSample;
        hasExpected = true;
    }

    sampleCounter += (juce::uint64) n;
}
