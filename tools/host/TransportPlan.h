#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

#include "InputSchedule.h"
#include "Timeline.h"

// A change of the rolling transport where it reaches a position: a stop for a while, after
// which it rolls again from there, a relocate to another position, or a jump there while it
// rolls on.
struct TransportChange
{
    juce::String given;         // as typed, for messages: "--stop-play 4:250"
    double at = 0.0;            // the position reached, in quarter notes
    double stopMs = 0.0;        // a stop: how long the transport stands
    double to = -1.0;           // a relocate or a jump: where it rolls on (below 0: a stop)
    bool jump = false;          // no stopped call and no preroll: the next call starts at `to`

    bool moves() const noexcept { return to >= 0.0; }
    bool relocates() const noexcept { return moves() && ! jump; }
    bool jumps() const noexcept { return moves() && jump; }
};

// What the host plays, in samples on its time line, where it rolls and where it stands.
struct TransportSettings
{
    Timeline timeline;
    bool playing = true;            // false: stopped for the whole run, position 0
    int blockSize = 512;
    int preroll = 0;                // samples before each roll's start, in blocks from their own start
    int loopRunPast = -1;           // samples a wrap's call runs past the loop's end; below 0: the preroll's
    juce::String loopGiven;         // the loop's option as typed, for messages: "--loop 2.25:4.25"
    double startQuarters = 0.0;     // where the first roll starts
    double endQuarters = 0.0;       // where the input part ends (the loop unrolled)
    juce::int64 tailSamples = 0;    // the run goes on for these after the input part
    bool stopsForTail = false;      // the transport stops where the input part ends
    bool stopAtBlockEnd = false;    // ... at the first block boundary from there on
    std::vector<TransportChange> changes;
    bool zeroCallAtStarts = false;  // a call of 0 samples before the first call of every start
    int zeroCallEvery = 0;          // above 0: one before the first call and every Nth after it
};

// One stretch of the host's time line under one transport state.
struct TransportSpan
{
    enum class Kind { roll, preroll, stopped };

    Kind kind = Kind::roll;
    juce::int64 start = 0;      // host sample; the first roll's preroll lies before 0, off the time line
    juce::int64 length = 0;
    juce::int64 from = 0;       // a roll's played sample (the loop unrolled) at its start; a preroll's roll's
    double held = 0.0;          // stopped: the position held, in samples
    bool hasInput = false;      // its input: played samples from `from` on, at their host samples
    juce::int64 inputEnd = 0;   // ... up to here
    bool newGrid = false;       // blocks count from its start, as a host's after it stopped
    bool starts = false;        // the transport starts rolling here (at the run's start or after a stop)

    juce::int64 end() const noexcept { return start + length; }
};

// The host's time line of a run: the rolls, prerolls and stops in order, each change of the
// transport fired once, where the roll first reaches it. A roll after a loop's wrap runs a
// number of samples (the preroll's, unless given) past the loop's end before the position
// goes back, then resumes that many samples after the loop's start, as a host that
// compensates latency does; the played samples run on regardless, so the input's times do
// not move. In an uncut loop no call is cut where the position wraps.
class TransportPlan
{
public:
    explicit TransportPlan (const TransportSettings& settings);

    // Why the settings cannot be played (a position outside the run, a change never reached);
    // empty when they can.
    const juce::String& refusal() const noexcept { return why; }

    const std::vector<TransportSpan>& spans() const noexcept { return stretches; }
    const Timeline& timelinePlayed() const noexcept { return timeline; }
    int blockLength() const noexcept { return blockSize; }
    juce::int64 totalSamples() const noexcept { return total; }
    // The host sample where the input part ends.
    juce::int64 mainEndSample() const noexcept { return mainEndAt; }
    // Where the input part ends, in played samples.
    juce::int64 mainEnd() const noexcept { return playedEnd; }

    // The position in samples that a span gives at host sample h within it.
    double positionAt (const TransportSpan& span, juce::int64 h) const;
    // The host sample within the roll [from, to) after `from` where a call is cut because the
    // position goes back to the loop's start (or past it, after a run past the loop's end);
    // `to` when there is none, and always in an uncut loop.
    juce::int64 nextWrap (const TransportSpan& span, juce::int64 from, juce::int64 to) const;
    // The first block boundary after h (never past `limit`).
    juce::int64 blockEndAfter (juce::int64 h, juce::int64 limit) const;
    // The span that host sample h falls into (the last one for h at or past the end).
    size_t spanAt (juce::int64 h, size_t hint) const;
    // Whether the host makes a call of 0 samples, at the position of the call that follows
    // and in its play state, before its call number `call` (from 0, those of 0 samples not
    // counted), which starts at host sample h within span.
    bool zeroLengthCallBefore (const TransportSpan& span, juce::int64 h, juce::int64 call) const;

    // The input on the host's time line: each span's part of the schedule at its host samples.
    class Input
    {
    public:
        Input (const TransportPlan& plan, const InputSchedule& schedule);

        bool atEnd() const noexcept { return span >= plan->stretches.size(); }
        juce::int64 sample() const noexcept;
        const juce::MidiMessage& message() const noexcept { return cursor.message(); }
        void advance();

    private:
        void settle();

        const TransportPlan* plan;
        const InputSchedule* schedule;
        size_t span = 0;
        InputSchedule::Cursor cursor;
    };

private:
    juce::String refusalOfPositions (const TransportSettings& settings) const;
    juce::int64 reach (juce::int64 played, double quarters) const;
    juce::int64 played (juce::int64 pass, double quarters) const;
    void addRoll (juce::int64 start, juce::int64 from, juce::int64 length, juce::int64 inputEnd);
    void addPreroll (juce::int64 start, juce::int64 from, bool newGrid);
    void addStop (juce::int64 start, juce::int64 length, double held, bool newGrid);
    void planChanges (const TransportSettings& settings, juce::int64& h, juce::int64& u);
    void planEnd (const TransportSettings& settings, juce::int64 h, juce::int64 u);

    Timeline timeline;
    int blockSize;
    int preroll;
    int runPast;                        // samples a wrap's call runs past the loop's end
    bool zeroCallAtStarts;
    int zeroCallEvery;
    bool starting = false;              // the next span added starts the transport rolling
    juce::int64 playedEnd = 0;
    juce::int64 mainEndAt = 0;
    juce::int64 total = 0;
    std::vector<TransportSpan> stretches;
    std::vector<juce::int64> grids;     // the host samples where blocks start counting anew
    juce::String why;
};
