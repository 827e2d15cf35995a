/*
 * Builds the host's time line for a run from the transport settings. The constructor first refuses
 * positions that cannot be played. It then lays down the first roll, with its preroll before host
 * sample 0, one roll up to each change, a stop and a preroll after each stop or relocate, and
 * finally the last roll and the tail. While planning, two counters move together: h in host
 * samples and u in played samples with the loop unrolled. Each span keeps both at its start, so
 * the two convert by an offset. The grids list records where block counting restarts;
 * blockEndAfter, the other queries and Input read the finished plan for the renderer.
 */
#include "TransportPlan.h"

#include <algorithm>
#include <cmath>

namespace
{
// Whole numbers without a fraction, others with up to three decimals.
juce::String quartersText (double quarters)
{
    // An exact whole number prints without a point: 4.0 gives "4".
    if (quarters == std::floor (quarters))
        return juce::String ((juce::int64) quarters);

    // Otherwise three decimals are printed, then trailing zeros and a bare point are trimmed:
    // 2.250 gives "2.25".
    auto text = juce::String (quarters, 3);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    return text.endsWithChar ('.') ? text.dropLastCharacters (1) : text;
}

// given: an option and its value as typed, "--relocate 8:2".
juce::String badValue (const juce::String& given, const juce::String& reason)
{
    // The text before the first space names the option and the rest is its value: "--relocate 8:2"
    // gives --relocate and '8:2'.
    const auto space = given.indexOfChar (' ');
    return "bad value for " + given.substring (0, space) + ": '" + given.substring (space + 1) + "' (" + reason + ")";
}

juce::String badValue (const TransportChange& change, const juce::String& reason)
{
    return badValue (change.given, reason);
}
}

// A stopped run has no preroll and no run-past, and an uncut loop never runs past its end.
// Otherwise runPast is the given loopRunPast, or the preroll when that is below 0.
TransportPlan::TransportPlan (const TransportSettings& settings)
    : timeline (settings.timeline), blockSize (settings.blockSize), preroll (settings.playing ? settings.preroll : 0),
      runPast (! settings.playing || settings.timeline.uncut ? 0 : settings.loopRunPast >= 0 ? settings.loopRunPast : preroll),
      zeroCallAtStarts (settings.zeroCallAtStarts), zeroCallEvery (settings.zeroCallEvery)
{
    // A roll from the loop's end or past it plays on there: the loop is shown, never reached.
    timeline.pastLoop = settings.playing && timeline.loopQuarters > 0.0 && settings.startQuarters >= timeline.loopEndQuarters();
    // playedEnd is in played samples with the loop unrolled; every roll's input and every reached
    // change is bounded by it.
    playedEnd = timeline.sampleAt (settings.endQuarters);

    // On refusal the plan keeps no spans and a total of 0.
    if (why = refusalOfPositions (settings); why.isNotEmpty())
        return;

    if (! settings.playing)
    {
        // Stopped throughout at 0; the input is sent at its own times.
        TransportSpan span;
        // One stopped span from host sample 0 covers the input part and the tail. Its held
        // position and its from stay 0, so events play at their own sample times.
        span.kind = TransportSpan::Kind::stopped;
        span.length = playedEnd + settings.tailSamples;
        span.hasInput = true;
        span.inputEnd = playedEnd;
        span.newGrid = true;
        stretches.push_back (span);
        grids.push_back (0);
        mainEndAt = playedEnd;
        total = playedEnd + settings.tailSamples;
        return;
    }

    // The first roll starts at host sample 0, its preroll before it.
    juce::int64 h = 0, u = timeline.sampleAt (settings.startQuarters);
    // starting flags the next span added as the transport's start; addPreroll and addRoll clear
    // it.
    starting = true;
    // With a preroll, blocks count from -preroll, so host sample 0 need not lie on a block
    // boundary: a preroll of 700 with blocks of 512 puts the next boundary at 324.
    if (preroll > 0)
        addPreroll (-preroll, u, true);
    else
        grids.push_back (0);

    // planChanges moves h and u to the end of the last change's spans. planEnd runs only if every
    // change fired.
    planChanges (settings, h, u);

    if (why.isEmpty())
        planEnd (settings, h, u);
}

juce::String TransportPlan::refusalOfPositions (const TransportSettings& settings) const
{
    // For example, 4 quarters at 120 bpm and 44100 Hz give 88200 samples.
    const auto exactSamples = timeline.loopQuarters * timeline.samplesPerQuarter();
    const auto loopSamples = (juce::int64) std::floor (exactSamples);

    // Every pass lasts a sample at least.
    if (timeline.showsLoop() && loopSamples < 1)
        return badValue (settings.loopGiven.isNotEmpty() ? settings.loopGiven : juce::String ("--loop"),
                         "the loop lasts " + juce::String (exactSamples, 2) + " samples at " + quartersText (timeline.bpm)
                             + " bpm and " + quartersText (timeline.sampleRate) + " Hz: it must last a sample at least");

    if (! settings.playing)
        return {};

    const auto loopEnd = "the loop's end at " + quartersText (timeline.loopEndQuarters()) + " quarter notes";
    const auto runEnd = "the end of the run at " + quartersText (settings.endQuarters) + " quarter notes";

    // After a wrap, the call runs runPast samples past the loop's end, so a pass that is no longer
    // than that would wrap again inside it. The message names --preroll when runPast came from the
    // preroll.
    if (timeline.loops() && runPast > 0 && loopSamples <= runPast)
    {
        if (settings.loopRunPast < 0)
            return "bad value for --preroll: '" + juce::String (preroll) + "' (the loop lasts " + juce::String (loopSamples)
                   + " samples: a preroll runs past its end, so the loop must last longer)";

        return "bad value for --loop-run-past: '" + juce::String (runPast) + "' (the loop lasts " + juce::String (loopSamples)
               + " samples: a wrap's call runs that many past its end, so the loop must last longer)";
    }

    // A position the transport plays from or reaches lies before the loop's end, or the run's.
    const auto outside = [&] (double quarters) -> juce::String
    {
        // While looping, the passes repeat up to the run's end, so the loop's end is the limit.
        // Without a loop, or rolling past it, the run's end is the limit.
        if (timeline.loops() && quarters >= timeline.loopEndQuarters())
            return quartersText (quarters) + " lies at or past " + loopEnd + ", which the position never reaches";
        if (! timeline.loops() && quarters >= settings.endQuarters)
            return quartersText (quarters) + " lies at or past " + runEnd;
        return {};
    };

    if (settings.startQuarters > 0.0)
    {
        if (const auto reason = outside (settings.startQuarters); reason.isNotEmpty())
            return "bad value for --start-at: '" + quartersText (settings.startQuarters) + "' (" + reason + ")";

        // A start before the run's end in quarters can still round to a sample at or past
        // playedEnd.
        if (timeline.sampleAt (settings.startQuarters) >= playedEnd)
            return "bad value for --start-at: '" + quartersText (settings.startQuarters) + "' (it lies at or past "
                   + runEnd + ")";
    }

    const auto target = [] (const TransportChange& change)
    {
        return change.jumps() ? juce::String ("the jump's target ") : juce::String ("the relocate's target ");
    };

    for (const auto& change : settings.changes)
    {
        if (const auto reason = outside (change.at); reason.isNotEmpty())
            return badValue (change, reason);
        if (change.moves())
            if (const auto reason = outside (change.to); reason.isNotEmpty())
                return badValue (change, target (change) + reason);

        // A jump goes on rolling from its target: one to the sample it leaves does nothing.
        if (change.jumps() && timeline.sampleAt (change.to) == timeline.sampleAt (change.at))
            return badValue (change, target (change) + "lies at the sample it jumps from: the transport would not move");
    }

    // Rolling past the loop's end, the transport stays past it.
    if (timeline.pastLoop)
    {
        const auto withinLoop = [&] (double quarters)
        {
            return quartersText (quarters) + " lies before " + loopEnd + ": the transport rolls past it from --start-at "
                   + quartersText (settings.startQuarters) + " and never comes back into the loop";
        };

        // Past the loop, every change and every target must lie at or after the loop's end, since
        // the transport never comes back before it.
        for (const auto& change : settings.changes)
        {
            if (change.at < timeline.loopEndQuarters())
                return badValue (change, withinLoop (change.at));
            if (change.moves() && change.to < timeline.loopEndQuarters())
                return badValue (change, target (change) + withinLoop (change.to));
        }
    }

    return {};
}

// A position before the loop's start lies in the first pass only.
juce::int64 TransportPlan::played (juce::int64 pass, double quarters) const
{
    // Pass k adds k loop lengths to a position within the loop. With a loop from 2 quarters
    // lasting 4, pass 1 and position 3 give sampleAt (7), which is 154350 at 120 bpm and 44100 Hz.
    // A position before the loop's start ignores the pass.
    return timeline.sampleAt ((quarters < timeline.loopStartQuarters ? 0.0 : (double) pass * timeline.loopQuarters) + quarters);
}

// The first played sample after u where the rolling transport is at the position; -1: never.
// The input's events at that position lie at the same sample.
juce::int64 TransportPlan::reach (juce::int64 u, double quarters) const
{
    // A change is reached only strictly after u, so a change at the roll's own starting sample
    // does not fire there.
    if (! timeline.loops())
        return played (0, quarters) > u ? played (0, quarters) : -1;

    const auto pass = timeline.passAt (u);
    const auto inThisPass = played (pass, quarters);
    if (inThisPass > u)
        return inThisPass;
    // A position before the loop's start comes only in pass 0, so once it lies behind u it never
    // comes again.
    return quarters < timeline.loopStartQuarters ? -1 : played (pass + 1, quarters);
}

void TransportPlan::addRoll (juce::int64 start, juce::int64 from, juce::int64 length, juce::int64 inputEnd)
{
    // An empty roll is dropped and leaves starting set, so the start flag passes to the next span
    // added.
    if (length <= 0)
        return;

    TransportSpan span;
    span.kind = TransportSpan::Kind::roll;
    span.start = start;
    span.length = length;
    span.from = from;
    span.hasInput = true;
    span.inputEnd = inputEnd;
    span.starts = starting;
    starting = false;
    stretches.push_back (span);
}

void TransportPlan::addPreroll (juce::int64 start, juce::int64 from, bool newGrid)
{
    TransportSpan span;
    span.kind = TransportSpan::Kind::preroll;
    span.start = start;
    span.length = preroll;
    span.from = from;
    span.newGrid = newGrid;
    span.starts = starting;
    starting = false;
    stretches.push_back (span);

    // Only the first roll's preroll starts a grid; a preroll after a stop counts on from the
    // stop's grid.
    if (newGrid)
        grids.push_back (start);
}

void TransportPlan::addStop (juce::int64 start, juce::int64 length, double held, bool newGrid)
{
    if (length <= 0)
        return;

    TransportSpan span;
    span.kind = TransportSpan::Kind::stopped;
    span.start = start;
    span.length = length;
    span.held = held;
    span.newGrid = newGrid;
    stretches.push_back (span);

    // A stop that begins where the last grid already begins adds no second entry, which keeps
    // grids increasing for the binary search in blockEndAfter.
    if (newGrid && grids.back() != start)
        grids.push_back (start);
}

// Rolls from u at host sample h to each change in turn, the nearest ahead first: a stop
// stands for whole blocks, a relocate for one, then the transport rolls again with its preroll;
// a jump rolls on from its target in the next call, in the same blocks.
void TransportPlan::planChanges (const TransportSettings& settings, juce::int64& h, juce::int64& u)
{
    const auto& changes = settings.changes;
    // Each change fires at most once, so the loop below ends after at most one round per change.
    std::vector<bool> fired (changes.size(), false);

    for (;;)
    {
        size_t next = changes.size();
        juce::int64 at = 0;

        for (size_t i = 0; i < changes.size(); ++i)
        {
            // The earliest reach after u and before playedEnd wins, and on equal samples the
            // change listed first wins. A tied change is then sought only strictly after the new
            // u, so it comes in a later pass or is refused.
            const auto reached = fired[i] ? -1 : reach (u, changes[i].at);
            if (reached > u && reached < playedEnd && (next == changes.size() || reached < at))
            {
                next = i;
                at = reached;
            }
        }

        if (next == changes.size())
            break;

        const auto& change = changes[next];
        fired[next] = true;
        // The roll and its input both run from u up to the change's played sample.
        addRoll (h, u, at - u, at);
        h += at - u;

        // A relocate or jump goes to its target within the pass in which the change fell.
        u = change.moves() ? played (timeline.passAt (at), change.to) : at;
        // A jump adds no stop and no preroll: the next roll starts at the same host sample from
        // the target.
        if (change.jumps())
            continue;

        // A stop lasts whole blocks, rounded up: 250 ms at 44100 Hz is 11025 samples, which become
        // 22 blocks of 512, or 11264 samples. A relocate stands for exactly one block. A stop of 0
        // ms adds no stopped span but is still followed by a preroll.
        const auto stopSamples = (juce::int64) std::llround (change.stopMs * timeline.sampleRate / 1000.0);
        const auto length = change.relocates() ? (juce::int64) blockSize
                                               : (stopSamples + blockSize - 1) / blockSize * blockSize;
        // The stopped span holds the change's own sample as its position and starts a new grid.
        addStop (h, length, (double) timeline.sampleAt (change.at), true);
        h += length;

        // The roll after the stop, or its preroll when there is one, starts the transport again.
        starting = true;
        if (preroll > 0)
        {
            addPreroll (h, u, false);
            h += preroll;
        }
    }

    // The first change that never fired refuses the whole plan, and the constructor then skips
    // planEnd.
    for (size_t i = 0; i < changes.size(); ++i)
        if (! fired[i])
        {
            why = badValue (changes[i], "the rolling transport does not reach " + quartersText (changes[i].at)
                                        + " before the run ends at " + quartersText (settings.endQuarters)
                                        + " quarter notes, after its start and the changes before");
            return;
        }
}

// The last roll plays to the end of the input part and on through the tail, or stops there
// for the tail.
void TransportPlan::planEnd (const TransportSettings& settings, juce::int64 h, juce::int64 u)
{
    // mainEndAt is the host sample where u reaches playedEnd; it is h itself if u already lies
    // there.
    mainEndAt = h + std::max<juce::int64> (0, playedEnd - u);
    total = mainEndAt + settings.tailSamples;

    if (! settings.stopsForTail)
    {
        addRoll (h, u, total - h, playedEnd);
        return;
    }

    auto stop = mainEndAt;
    if (settings.stopAtBlockEnd)
    {
        const auto grid = grids.back();
        // The stop is rounded up from the last grid: with a grid at 0, blocks of 512 and an end at
        // 1000 it becomes 1024, capped at total.
        stop = grid + (stop - grid + blockSize - 1) / blockSize * blockSize;
    }
    stop = std::min (stop, total);

    addRoll (h, u, stop - h, playedEnd);
    // Once stopped, the position stays where the transport stopped.
    const auto held = stretches.empty() || stretches.back().kind != TransportSpan::Kind::roll ? timeline.positionAt (u)
                                                                                             : positionAt (stretches.back(), stop);
    addStop (stop, total - stop, held, false);
}

double TransportPlan::positionAt (const TransportSpan& span, juce::int64 h) const
{
    switch (span.kind)
    {
        case TransportSpan::Kind::stopped:
            return span.held;

        case TransportSpan::Kind::preroll:
            // A preroll counts back from its roll's starting position: a preroll of 1024 before a
            // roll from 0 gives -1024 at its first sample.
            return timeline.positionAt (span.from) - (double) (span.end() - h);

        case TransportSpan::Kind::roll:
            break;
    }

    // The played sample is the span's from plus the offset into the span.
    const auto u = span.from + (h - span.start);
    if (! timeline.loops())
        return (double) u;

    // After a wrap that the roll crossed, the run-past's samples go on past the loop's end.
    const auto pass = timeline.passAt (u);
    const auto passStart = timeline.passStart (pass);
    // Only a wrap the roll crossed, with its pass starting after the roll's from, keeps the
    // previous pass's position for runPast samples, so the position runs on past the loop's end. A
    // roll that starts inside a pass follows that pass's position.
    if (runPast > 0 && pass > 0 && u - passStart < runPast && passStart > span.from)
        return timeline.positionIn (pass - 1, u);

    return timeline.positionIn (pass, u);
}

juce::int64 TransportPlan::nextWrap (const TransportSpan& span, juce::int64 from, juce::int64 to) const
{
    // Stops, prerolls, runs without a loop and uncut loops never cut a call.
    if (span.kind != TransportSpan::Kind::roll || ! timeline.loops() || timeline.uncut)
        return to;

    const auto u = span.from + (from - span.start);
    const auto pass = timeline.passAt (u);
    auto wrap = timeline.passStart (pass) + runPast;
    // If the roll began at or after this pass's start, or the wrap is already behind u, the next
    // pass's wrap counts. With a roll from host 0 at played 0, a pass starting at 88200 and
    // runPast 512, the cut falls at 88712.
    if (timeline.passStart (pass) <= span.from || wrap <= u)
        wrap = timeline.passStart (pass + 1) + runPast;

    return std::min (to, span.start + (wrap - span.from));
}

juce::int64 TransportPlan::blockEndAfter (juce::int64 h, juce::int64 limit) const
{
    // The grid that h lies in, and where the next one begins.
    auto next = std::upper_bound (grids.begin(), grids.end(), h);
    // A sample before every grid counts blocks from itself.
    const auto grid = next == grids.begin() ? h : *(next - 1);
    // The result is strictly after h: with a grid at 0, blocks of 512 and h 512 it is 1024, cut
    // short by a later grid or by limit.
    auto end = grid + ((h - grid) / blockSize + 1) * blockSize;

    if (next != grids.end())
        end = std::min (end, *next);

    return std::min (end, limit);
}

size_t TransportPlan::spanAt (juce::int64 h, size_t hint) const
{
    // The scan only moves forward from hint, so the hint must be at or before the span sought, as
    // successive lookups in rising order give.
    while (hint + 1 < stretches.size() && stretches[hint + 1].start <= h)
        ++hint;
    return hint;
}

bool TransportPlan::zeroLengthCallBefore (const TransportSpan& span, juce::int64 h, juce::int64 call) const
{
    // call counts from 0, so zeroCallEvery 4 asks for a call of 0 samples before calls 0, 4, 8 and
    // so on.
    return (zeroCallAtStarts && span.starts && h == span.start) || (zeroCallEvery > 0 && call % zeroCallEvery == 0);
}

//==============================================================================
TransportPlan::Input::Input (const TransportPlan& p, const InputSchedule& s)
    : plan (&p), schedule (&s), cursor (s.between (0, -1))
{
    // Spans without input, such as prerolls and stops, are skipped.
    span = 0;
    while (span < plan->stretches.size() && ! plan->stretches[span].hasInput)
        ++span;

    if (! atEnd())
        cursor = schedule->between (plan->stretches[span].from, plan->stretches[span].inputEnd);

    // settle skips spans whose part of the schedule is empty, so on return either atEnd holds or
    // the cursor has an event.
    settle();
}

juce::int64 TransportPlan::Input::sample() const noexcept
{
    const auto& s = plan->stretches[span];
    // For example, a span starting at host sample 1000 from played 5000 puts an event at played
    // 5200 at host sample 1200.
    return s.start + (cursor.sample() - s.from);
}

void TransportPlan::Input::advance()
{
    cursor.advance();
    settle();
}

// Moves on to the next span with input while this one's is sent.
void TransportPlan::Input::settle()
{
    while (! atEnd() && cursor.atEnd())
    {
        ++span;
        while (span < plan->stretches.size() && ! plan->stretches[span].hasInput)
            ++span;

        if (! atEnd())
            cursor = schedule->between (plan->stretches[span].from, plan->stretches[span].inputEnd);
    }
}
