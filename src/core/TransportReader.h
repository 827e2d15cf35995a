#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

// Reads the host's transport once per call and returns the call's plan: whether a run starts
// or ends, whether the position jumped or moved, every wrap of the host's loop with its
// sample, and the ticks (1/96 quarter note) that begin in the call with their samples. The
// clocks walk the plan; nothing else reads the host's transport or writes the reader.
//
// A run starts as a new instance rolled from its position would: after a preroll of any
// number of calls, in a count-in, between quarter notes. While the host plays, the position
// is carried on exactly from where the run (or the last move) started; the host's own
// position only tells where it moved. A host may round the position it gives: the grid it
// rounds to (1/480 to 1/3840 of a quarter note) is learnt from its positions, and positions
// within that rounding are the same (`tolerance`). While the host stands the ticks come
// from a sample clock.
//
// Everything runs on the audio thread and allocates nothing.
class TransportReader
{
public:
    // The fastest tempo a host sets (hosts stop below it); a tempo given higher is taken as it,
    // and the room the output of a block gets is made for it.
    static constexpr double highestTempo = 1000.0;

    // No tick has begun.
    static constexpr juce::int64 noTick = std::numeric_limits<juce::int64>::min();

    // How the clock that reads differs from the other.
    struct Rules
    {
        // After a run's first quarter note and after a restart of its ticks within the run,
        // the ticks come from the sample clock, kept in step with the host's position once a
        // call; the sample clock stands while the host does. For a host whose position is not
        // to be followed sample by sample.
        bool samplesAfterFirstQuarter = false;

        // The clock plays the input the host sends. A plug-in before this one on the track
        // places its notes by the position the host gives: in a host that rounds it, up to a
        // step of its grid after where they belong, so input within that step after a tick
        // joins the tick. A clock that takes no input keeps the carried position's error.
        bool takesInput = true;
    };

    // One thing that happens in a call, in sample order: a wrap of the host's loop comes before
    // a tick at the same sample.
    struct Step
    {
        bool wrap = false;
        int sample = 0;
        // A tick's number: 0 at the run's or pass's start, below it before.
        juce::int64 tick = 0;
        // The tick at the first quarter note of the tick's run or pass: 0, or -1 where tick 0
        // lies one tick after that quarter note (a start between quarter notes). A tick below
        // it lies in a preroll, a count-in or the rest of the quarter a run starts in.
        juce::int64 firstPlayedTick = 0;
        // A wrap inside a call that runs on past the loop's end: the host resumes the pass
        // (sends what belongs to its start) in a later call, or sends it at the wrap.
        bool runsPast = false;
    };

    class Plan;

    // Walks a plan's steps in order.
    class Cursor
    {
    public:
        bool done() const noexcept { return finished; }
        const Step& step() const noexcept { return current; }
        void next() noexcept;

    private:
        friend class Plan;
        friend class TransportReader;
        explicit Cursor (const Plan& p) noexcept;
        void enterSegment() noexcept;
        bool nextInSegment() noexcept;
        // The sample of the pass's wrap (at least `minimum` samples into it); -1 for none.
        int wrapOfPass (double passPosition, int passSample, int minimum) const noexcept;

        const Plan* plan;
        int segment = 0;
        Step current;
        bool finished = false;

        // Within a segment of positions: the pass the cursor is in.
        int passFrom = 0;
        double passX = 0.0;
        double origin = 0.0;
        juce::int64 firstPlayed = 0;
        juce::int64 lastTick = noTick;
        bool followsMove = false;
        int nextWrap = -1;
        bool wrapAtFromPending = false;
        bool tickPending = false;   // the first tick of a pass or segment is still to come
        bool deferred = false;      // a tick waits for the next call
        // Within a segment of the sample clock.
        double nextTickSample = 0.0;
        int lastSample = -1;
        juce::int64 sampleTick = 0;
        juce::int64 visit = 0;
    };

    // What the reader makes of one call. Only the reader writes it.
    class Plan
    {
    public:
        int numSamples() const noexcept { return samples; }
        // The host plays in this call (a call of no samples keeps what the last one said).
        bool playing() const noexcept { return isPlaying; }
        // The first call of a run (or of free calls): the ticks start afresh.
        bool runStarts() const noexcept { return starts; }
        // The first call after a run: the host stopped. The sample clock ticks at sample 0.
        bool runEnds() const noexcept { return ends; }
        // The position moved by more than half a quarter note: the ticks start afresh at
        // sample 0, tick 0 where the host jumped to.
        bool jumps() const noexcept { return jumped; }
        // The position moved by more than the host's rounding and at most half a quarter
        // note: the ticks follow it from sample 0, a lower one too.
        bool moves() const noexcept { return moved; }
        // The host comes back into its loop after calls that ran past its end: what it sends
        // at the call's start belongs to the pass's start.
        bool resumesPass() const noexcept { return resumes; }
        // The ticks come from the sample clock (a host that stands, free calls).
        bool ticksFromSamples() const noexcept { return fromSamples; }
        // The tick current at the call's start; noTick before any.
        juce::int64 tickAtStart() const noexcept { return tickBefore; }
        // Input up to this many samples after a tick of a host run belongs to that tick: the
        // error of the position the ticks count from, and in a host that has shown that it
        // rounds its position, a step of its grid.
        int joinSamples() const noexcept { return join; }
        // Input at samples before this one belongs to the tick current at the call's start
        // (it lies within joinSamples of it, or the host resumes a pass here).
        int lateJoinEnd() const noexcept { return lateJoinUntil; }

        Cursor steps() const noexcept { return Cursor (*this); }

    private:
        friend class TransportReader;
        friend class Cursor;

        struct Segment
        {
            bool fromPositions = true;
            int from = 0, to = 0;
            bool wrapAtFrom = false;
            bool runsPast = false;
            // Positions: where the segment's first sample lies, and its tick 0.
            double x = 0.0;
            double origin = 0.0;
            juce::int64 firstPlayed = 0;
            // Ticks above this one are new; noTick: the first tick at `from` is new whatever it is.
            juce::int64 lastTick = noTick;
            // The position moved at `from`: the tick there is new unless it is the last one.
            bool followsMove = false;
            // The loop whose end the position may pass within the segment (end <= start: none),
            // and the ticks of each pass after a wrap.
            double loopStart = 0.0, loopEnd = 0.0;
            double passOrigin = 0.0;
            juce::int64 passFirstPlayed = 0;
            bool passBetween = false;
            // A segment whose end lies within this of the loop's end does not pass it.
            double endTolerance = 0.0;
            // A tick that begins within the join window of the call's end waits for the next
            // call; one that waited for this call does not wait again.
            bool defersLateTicks = false;
            bool tickDeferredHere = false;
            // Sample clock: its next tick, in samples from the call's start, and the tick before.
            double nextTickSample = 0.0;
            juce::int64 tick = 0;
            bool onlyAtFrom = false;
            // Free calls look for a tick only at the samples where one is due by whole
            // multiples of samplesPerTick (truncated), as many as whole truncated ticks fit in
            // the call; the last may lie past it.
            bool visitsByTick = false;
        };

        static constexpr int maxSegments = 4;

        int samples = 0;
        bool isPlaying = false, starts = false, ends = false, jumped = false, moved = false, resumes = false;
        bool fromSamples = false;
        juce::int64 tickBefore = noTick;
        int join = 0;
        int lateJoinUntil = 0;
        double quartersPerSample = 0.0;
        double samplesPerTick = 1.0;
        int ticksPerQuarter = 96;
        Segment segments[maxSegments];
        int numSegments = 0;
    };

    explicit TransportReader (int ticksPerQuarter = 96) noexcept;

    void setRules (Rules newRules) noexcept { rules = newRules; }

    // A new sample rate: the reader starts anew, as a new instance (what it learnt of the host
    // stays).
    void prepare (double newSampleRate) noexcept;

    // The tempo of calls that read no host (free calls), and of the next call until a host gives one.
    void setTempo (double quartersPerMinute) noexcept;

    // Reads the host's next call: its position (none: a host that stands, at 120 bpm) and its length.
    const Plan& read (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples) noexcept;

    // A call that reads no host (an offline render): its ticks come from the sample clock. The
    // first after a reset or a run's end starts a run.
    const Plan& readFree (int numSamples) noexcept;

    // The clock starts anew between calls (a new sample rate, a reset): the sample clock from 0,
    // no tick yet; while the host plays, the next call starts the ticks as a run's start does.
    void reset() noexcept;

    // Within the current call of a host that stands: the sample clock starts anew, its tick 0 at
    // `sample`. Returns the call's plan, its rest replanned.
    const Plan& restartAt (int sample) noexcept;

    // A run (a host's or an offline render's) ends here, as where the host stops.
    void endRun() noexcept;

    const Plan& plan() const noexcept { return current; }

    bool runUnderway() const noexcept { return running || freeRun; }
    bool hostPlays() const noexcept { return current.isPlaying; }
    juce::int64 currentTick() const noexcept { return tick; }
    // The current run or pass started between quarter notes: its tick 0 lies one tick after
    // the next quarter note (or where a jump moved to).
    bool startsBetweenQuarters() const noexcept { return betweenQuarters; }

    double sampleRate() const noexcept { return rate; }
    double tempo() const noexcept { return bpm; }
    int ticksPerQuarter() const noexcept { return tpq; }
    double samplesPerTick() const noexcept { return spt; }
    double quartersPerSample() const noexcept { return qps; }
    int timeSigNumerator() const noexcept { return numerator; }
    int timeSigDenominator() const noexcept { return denominator; }

    // The grid the host rounds its positions to (ticks per quarter note), 0 while none is known.
    int hostGrid() const noexcept { return exactHost ? 0 : grid; }
    // The host has shown that it gives positions as they are.
    bool hostIsExact() const noexcept { return exactHost; }

    // Whether two positions, one given by the host, are the same: within the host's rounding of
    // the one and the other's error, and a sample.
    double tolerance (double hostPosition, double otherError = 0.0) const noexcept;

private:
    struct Reading
    {
        bool playing = false;
        bool known = false;     // the host gave a position (in quarter notes, or in time)
        double ppq = 0.0;
        bool looping = false;
        double loopStart = 0.0, loopEnd = 0.0;
    };

    Reading readPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;
    void planStopped (int numSamples) noexcept;
    // Nothing of the run that ended is kept for the next one.
    void forgetRun() noexcept;
    void planPlaying (const Reading& r, int numSamples) noexcept;
    void startRun (const Reading& r) noexcept;
    // The sample clock from 0 and no tick yet, no preroll awaited, no pass run past its end.
    void startTicksAfresh() noexcept;
    void setStart (double ppq, bool atJump) noexcept;
    bool follow (const Reading& r, double& x) noexcept;
    void learnRounding (double ppq, double carried) noexcept;
    void planPositions (const Reading& r, double x, int numSamples, bool wrapAtStart) noexcept;
    void planSampleClock (int from, int to, bool onlyAtFrom) noexcept;
    void finishCall() noexcept;

    double roundingOf (double ppq) const noexcept;
    // How far the carried position may lie from the exact one.
    double estimateError() const noexcept;
    // Input this many samples after a tick belongs to it: a sample, and the carried position's
    // error; for a clock that takes input from a host that rounds, a step of its grid too.
    int joinWindow() const noexcept;
    // How far a host's position may lie from the exact one.
    double observationError (double hostPosition) const noexcept;
    // The carried position starts from a host's position, within that error of it.
    void anchorAt (double hostPosition) noexcept;
    bool loopIsPlayed (const Reading& r) const noexcept;

    Rules rules;
    int tpq = 96;
    double rate = 44100.0;
    double bpm = 120.0;
    double qps = 120.0 / (44100.0 * 60.0);
    double spt = 229.6875;
    int numerator = 4, denominator = 4;

    Plan current;

    // The run.
    bool running = false;
    bool freeRun = false;
    bool restartWanted = false;
    bool restartedInRun = false;
    juce::int64 tick = noTick;
    // The sample where the current tick began, on the sample clock's count.
    juce::int64 tickSample = 0;

    // Tick 0 of the run or pass and where the run or pass started.
    double origin = 0.0;
    juce::int64 firstPlayed = 0;
    bool betweenQuarters = false;
    double passStart = 0.0;
    // A run that starts before a quarter note or a loop's start (within a host's longest
    // preroll) waits for the call that reaches it: one that ends on it was the host's preroll,
    // and the run starts there.
    bool pendingToQuarter = false, pendingToLoop = false;
    double pendingQuarter = 0.0, pendingLoopStart = 0.0;

    // Where the exact position of the next call's first sample lies, carried on from the last
    // call (past a wrap: in the next pass): between low and high, which the host's positions
    // narrow within their rounding.
    bool hasExpected = false;
    double low = 0.0, high = 0.0;
    // The last call ran on past the loop's end: the host has not come back into the loop yet.
    bool pastLoopEnd = false;

    // What the positions showed of the host's rounding, and what the last one given may be
    // rounded by.
    bool exactHost = false;
    int grid = 0;
    double givenRounding = 0.0;

    // The sample clock: samples counted since it last started, and where its next tick is due.
    juce::int64 sampleCount = 0;
    double nextTickSample = 0.0;

    // Where the call being planned starts and ends, as carried on; whether its last tick waits
    // for the next call (a run's or a pass's first tick too: it waits once, until the ticks
    // start afresh).
    double callStart = 0.0, callEnd = 0.0;
    bool tickDeferred = false;
    // The position moved and no tick has followed it yet.
    bool followPending = false;
};
