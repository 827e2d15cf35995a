#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Reads the host's transport call by call for a clock of ticks (1/96 quarter note): where a
// run starts (after a preroll of any number of calls, in a count-in, between quarter notes),
// the tick that begins at each sample, a loop's wrap, a jump and a stop. While the host
// stands the ticks come from a sample clock. Both the page player's clock and the
// generator's take their ticks from here, so each rule about the transport is written once.
//
// A host may round the position it gives, and one that does not gives a roll from a whole
// quarter note a position a hair off it when a quarter is no whole number of samples:
// positions are compared with one tolerance, `tolerance()`.
//
// Everything runs on the audio thread and allocates nothing.
class TransportReader
{
public:
    // A host may round the musical position it gives (one rounds to 1/1920 of a quarter note).
    static constexpr double roundingQuarters = 1.0 / 1920.0;

    // How the clock that reads differs from the other.
    struct Rules
    {
        // After a run's first quarter note and after a loop's wrap the ticks come from the
        // sample clock, kept in step with the host's position once a call; the sample clock
        // stands while the host does. For a host whose position is not to be followed sample
        // by sample.
        bool samplesAfterFirstQuarter = false;
    };

    // What one call of the host is, beyond its ticks.
    struct Call
    {
        int numSamples = 0;
        bool playing = false;
        // The first call of a run: the ticks start afresh, as in a new instance rolled from here.
        bool runStarts = false;
        // The first call after a run: the host stopped. The sample clock ticks at sample 0.
        bool runEnds = false;
        // Within a run the position moved by more than half a quarter note (a relocate, a loop
        // the host does not report): the ticks start afresh at sample 0, tick 0 there.
        bool jumps = false;
        // The sample at which the position passes the end of the loop the host reports, where
        // the next pass starts with tick 0 at the loop's start; -1 for none.
        int wrapAt = -1;
        // A host that ran past the loop's end resumes the pass here, its latency after the
        // loop's start: what it sends now belongs to the pass's start.
        bool resumesPass = false;
        // The wrap lies inside this call, which runs on past the loop's end: the host resumes
        // the pass in a later call.
        bool wrapRunsPast = false;
    };

    TransportReader() noexcept;

    void setRules (Rules newRules) noexcept { rules = newRules; }

    // Plays at tempo (quarter notes per minute) at the current sample rate.
    void setTempo (double tempo) noexcept;

    // The tolerance within which two positions (in quarter notes) are the same: a sample, or
    // the host's rounding where its positions show it.
    double tolerance() const noexcept;

    // Reads the host's next call: its position (where the host gives none, a stopped host's
    // at 120 bpm) and its length. A call of no samples changes nothing.
    const Call& beginCall (const juce::AudioPlayHead::CurrentPositionInfo& position, int numSamples) noexcept;

    // A call that reads no host (an offline render): its ticks come from the sample clock.
    const Call& beginFreeCall (int numSamples) noexcept;

    // Whether a tick begins at sample i of the call; `currentTick` is then the new tick. Asked
    // for rising samples, each at most once; a wrap at i happens first.
    bool tickAt (int i) noexcept;

    // Ends the call: the sample clock and the expected position move on.
    void endCall() noexcept;

    // The clock starts anew (a new sample rate, a reset): the sample count from 0, no tick yet.
    void reset() noexcept;

    // The ticks start again from the sample clock: its next tick comes at `sample`. While the
    // host plays, the next call sets a new start from its position.
    void restartTicks (juce::uint64 sample) noexcept;

    const Call& call() const noexcept { return current; }
    bool runUnderway() const noexcept { return runStarted; }
    // Every position of the run so far that could show it lay on the host's rounding grid.
    bool hostRounds() const noexcept { return rounds; }
    // Ticks at this call come from the sample clock although the host plays.
    bool followsSamples() const noexcept { return sampleClockPlaying; }

    //==============================================================================
    // The host's position of the call (later calls that a host runs past a loop's end read
    // one loop's length earlier, as the next pass); tempo and the lengths that follow.
    juce::AudioPlayHead::CurrentPositionInfo hostPosition;
    double sampleRate = 44100.0;
    double effectiveTempo = 120.0;
    int ticksPerQuarter = 96;
    double samplesPerTick = 229.6875;
    double quartersPerSample = 120.0 / (44100.0 * 60.0);

    // The host position of tick 0 of the run; -1 before one is set.
    double startPpq = -1.0;
    // The run started between quarter notes (or in a count-in): its tick 0 lies one tick
    // after the next quarter note.
    bool startNotOnQuarter = false;
    // Restarts of the ticks within the run (loop passes and jumps).
    int loopCount = 0;
    juce::int64 currentTick = -1;
    // Samples counted since the ticks last started from the sample clock.
    juce::uint64 sampleCounter = 0;
    // Where the sample clock's next tick is due.
    double nextTickSample = 0.0;

private:
    void startRun (double ppq) noexcept;
    void startAgain (double ppq) noexcept;
    void restartAt (double ppq) noexcept;
    void setStart (double ppq) noexcept;
    void decidePendingStart (double ppq, int numSamples) noexcept;
    void readLoop (double ppq, int numSamples) noexcept;
    void followPosition (double ppq) noexcept;
    void alignSampleClock (double rel) noexcept;
    bool reportsLoop() const noexcept;
    bool passWithinLoop() const noexcept;

    Rules rules;
    Call current;
    bool runStarted = false;

    // A run that starts between quarter notes waits for a call that reaches the next one:
    // one that ends on it was the host's preroll, and the run starts there.
    bool startPending = false;
    double pendingQuarter = 0.0;

    // A tick has been taken from the host's position since the ticks last started: a lower
    // tick is no new one while the position runs on (a rounding host's jitter).
    bool tickTaken = false;
    // The first sample of this call at which ticks are delivered (n: none).
    int firstTickSample = 0;
    // The position of this call's first sample relative to startPpq.
    double rel = 0.0;
    bool sampleClockPlaying = false;

    // Where the next call is expected to start and where the previous one started (the
    // loop's start when it wrapped), read as this clock reads positions (past a loop's end:
    // as the next pass).
    bool hasExpected = false;
    double expectedPpq = 0.0;
    double previousPpq = 0.0;
    // Where the run, or the loop's pass, started.
    double passStart = 0.0;
    // The loop's length while a host runs its calls past the loop's end.
    double loopShift = 0.0;
    bool rounds = false;
    bool callOnGrid = false;
};
