// Step timing: the ticks of the clock as ticks relative to the start (with the wait before
// a first chord), the swing grid, and when the next step of a pattern is due.
#include "core/Sequencer.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace
{
    bool isStraightNoteLength (int n) noexcept
    {
        return n == 2 || n == 4 || n == 8 || n == 16 || n == 32 || n == 64;
    }
}

//==============================================================================
void Sequencer::processNewTick (juce::int64 tick, juce::Array<MidiMessageOwner>& output)
{
    if (pluginModel == nullptr || pageModel == nullptr)
        return;

    // This is checked again below, after choosePattern and stopAllNotes, so that a restart pending
    // after them also starts at this tick.
    if (restartPending)
    {
        startTick = tick;
        restartPending = false;
    }

    if (choosePatternPending)
        choosePattern();

    if (stopAllNotesPending)
    {
        stopAllNotes (output, 0.0);
        stopAllNotesPending = false;
    }

    if (restartPending)
    {
        startTick = tick;
        restartPending = false;
    }

    // While the window is open, input notes that arrived since the last tick are played each tick
    // and then cleared. The window shrinks by one tick each time.
    if (lateInputNoteTicksLeft > 0)
    {
        // Without a first chord there is nothing to join (and no velocity to join it with).
        if (lateVelocity > 0)
            for (int note : lateInputNotes)
                createNoteOnMessage (latePatternId, note, lateVelocity, output, 0.0);

        lateInputNotes.clearQuick();
        --lateInputNoteTicksLeft;
    }

    if (! activePatternIds.isEmpty())
    {
        // On the first tick, with the host stopped or rendering offline, a chord trigger and at
        // most one input note, the start waits for the chord: 12 ticks above 80 bpm, else 8. A
        // value of -1 means no wait.
        if (isFirstTick
             && (! pluginModel->tickClock.hostIsPlaying() || pluginModel->offlineRendering.load())
             && (patternTriggerType == 1 || patternTriggerType == 2)
             && inputNotes.size() <= 1)
            startDelayTicks = pluginModel->tickClock.tempo() > 80.0 ? 12 : 8;

        juce::int64 e = tick - startTick;

        if (startDelayTicks == -1)
        {
            processRelativeTick (e, 0.0, output);
        }
        else if (e >= startDelayTicks)
        {
            // A clock that jumped past the end of the wait plays the wait from now on,
            // rather than waiting for a tick that will never come.
            if (e > startDelayTicks)
            {
                startTick = tick - startDelayTicks;
                e = startDelayTicks;
            }

            startDelayTicks = -1;

            // When the wait ends, ticks 0 .. e are all played now, with leads e .. 0. A wait of 8
            // replays 9 ticks, leads 8 down to 0.
            for (juce::int64 k = 0; k <= e; ++k)
                processRelativeTick (k, (double) (e - k), output);
        }
    }

    if (inputNotesChanged == 2)
        inputNotesChanged = 0;

    isFirstTick = false;
}

void Sequencer::processRelativeTick (juce::int64 t, double lead, juce::Array<MidiMessageOwner>& output)
{
    // Strummed notes queued earlier are sent before any new step can queue more.
    processDelayedNoteOns (lead, output);

    const juce::int64 a = startTick + t;
    advanceSwingGrid (a);

    boundaryPatternIds.clearQuick();

    for (int k = 0; k < activePatternIds.size(); ++k)
    {
        const int id = activePatternIds.getUnchecked (k);

        if (auto* pattern = pluginModel->getPatternModelForId (id))
            walkPattern (id, *pattern, t, a, lead, output);
    }

    // Cleared only after every pattern has seen the change on this tick.
    if (inputNotesChanged == 2)
        inputNotesChanged = 0;

    if (! boundaryPatternIds.isEmpty())
        applyRepeatRule();
}

void Sequencer::advanceSwingGrid (juce::int64 tick)
{
    const int a = (int) tick;
    const int unit = pageModel->swingType == 8 ? 48 : 24;

    // The grid restarts when the clock returns to tick 0 or when it has never been set (-1).
    if ((a == 0 && lastSwingGridTick != 0) || swingGridCount == -1)
    {
        swingGridCount = 0;
        lastSwingGridTick = nextSwingGridTick = swingGridOrigin = a;
    }

    if (a == nextSwingGridTick)
    {
        if (swingUnitTicks != unit)
        {
            // A new unit starts a new grid here.
            swingUnitTicks = unit;
            swingGridOrigin = a;
            swingGridCount = 0;
        }

        const int n = swingGridCount + 1;
        swingGridCount = n;
        lastSwingGridTick = a;
        // Grid ticks come in pairs of units. The first tick of pair k is at origin + 2 * k * unit,
        // and the second is shifted by swing * 2 * unit. With unit 24 and swing 0.66, the second
        // tick lands 31 ticks after the first.
        nextSwingGridTick = swingGridOrigin + (n / 2) * 2 * unit;

        if (n % 2 == 1)
            nextSwingGridTick += (int) (pageModel->swing * 2.0 * unit);
    }
}

//==============================================================================
void Sequencer::walkPattern (int patternId, PatternModel& pattern, juce::int64 t, juce::int64 a, double lead,
                             juce::Array<MidiMessageOwner>& output)
{
    const int i = getLastStepIndex (patternId) + 1;
    const int length = pattern.length;

    // A pattern with repeat -1 stops once its last step has played.
    if (length < 1 || (pattern.repeat == -1 && i >= length))
        return;

    const int noteLength = pattern.noteLength;
    // A speed of 0 or below counts as 1. Note length 24 at speed 2 gives 12 ticks per step.
    const double speed = pageModel->speedModificator > 0.0 ? pageModel->speedModificator : 1.0;
    const double exactStep = noteLength / speed;
    // A step shorter than a tick plays at every tick.
    const int stepTicks = exactStep >= 1.0 ? (int) juce::jmin (exactStep, 1.0e6) : 1;

    bool due = false, decision = false;

    // Steps go in pairs of 2 * stepTicks: even steps at phase 0, odd steps at f * pair. f is the
    // swing only when the step equals the swing unit. With stepTicks 24 and swing 0.6, the pair is
    // 48 and odd steps fall at 28. The decision comes one tick earlier.
    if (isStraightNoteLength (noteLength) || stepTicks >= swingUnitTicks)
    {
        const juce::int64 pair = 2 * (juce::int64) stepTicks;
        const juce::int64 phase = t % pair;

        if (i % 2 == 0)
        {
            due = phase == 0;
            decision = phase == pair - 1;
        }
        else
        {
            const double f = stepTicks == swingUnitTicks ? pageModel->swing : 0.5;
            const auto offset = (juce::int64) (f * (double) pair);
            // Using >= lets an odd step whose exact tick was passed still play later in the pair.
            due = phase >= offset;
            decision = phase == offset - 1;
        }
    }
    else
    {
        // Shorter steps divide each swung interval of the grid evenly.
        const juce::int64 l = lastSwingGridTick, m = nextSwingGridTick;
        // The current grid interval is split into swingUnitTicks / stepTicks equal parts. An
        // interval of 28 with unit 24 and 6-tick steps gives q = 7, so positions fall at l, l + 7,
        // l + 14 and on up to m + q.
        const double q = (double) (m - l) / ((double) swingUnitTicks / (double) stepTicks);
        const juce::int64 limit = m + (juce::int64) q;

        // The 4096 cap bounds the scan, and a q of 0 or below stops it after the first position.
        for (int j = 0; j < 4096; ++j)
        {
            const juce::int64 position = l + (juce::int64) (j * q);

            if (position > limit || position > a + 1)
                break;

            if (position == a)
                due = true;
            else if (position - 1 == a)
                decision = true;

            if (q <= 0.0)
                break;
        }
    }

    // A due step takes precedence; the decision runs only on the tick just before it.
    if (due)
        stepIsDue (patternId, pattern, i, t, lead, output);
    else if (decision)
        decisionTick (patternId, pattern, i, t, lead, output);
}
