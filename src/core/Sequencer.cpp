#include "core/Sequencer.h"

#include "core/CcTickManager.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
    constexpr int saltEmpty = 424242;
    constexpr int saltStop = 171717;

    int pitchClass (juce::int64 n) noexcept { return (int) (((n % 12) + 12) % 12); }

    int pitchDistance (juce::int64 a, juce::int64 b) noexcept
    {
        const int d = std::abs (pitchClass (a) - pitchClass (b));
        return juce::jmin (d, 12 - d);
    }

    int clampToInt (juce::int64 v) noexcept
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), v);
    }

    int chanceOf (const StepEffects& fx, juce::juce_wchar key) noexcept { return fx.getValue (key, 0, 0); }

    // "n" and "o": a move by 1 .. q (q > 0), q .. -1 (q < 0) or exactly 1 (q = 0);
    // codes of 100 and more move either way.
    juce::int64 drawNoteOrOctaveAmount (juce::Random& g, int code)
    {
        juce::int64 q = code;

        if (q >= 100)
            q = (g.nextInt() % 2 == 0) ? q - 100 : 100 - q;

        juce::int64 start = 1, end = 2;

        if (q > 0)      { start = 1; end = q + 1; }
        else if (q < 0) { start = q; end = 0; }

        const auto range = (int) juce::jlimit ((juce::int64) 1, (juce::int64) std::numeric_limits<int>::max(), end - start);
        return start + g.nextInt (range);
    }

    // "v" (velocity, in thousandths) and "s" (strum units): sizes 1 .. 5 up, -1 .. -5 down,
    // codes of 100 and more either way.
    int drawSizeAmount (juce::Random& g, int q, bool isVelocity)
    {
        static constexpr int velocitySizes[] = { 60, 130, 230, 360, 480 };
        static constexpr int strumSizes[] = { 2, 4, 6, 8, 10 };
        const int* sizes = isVelocity ? velocitySizes : strumSizes;
        const int factor = (isVelocity && q < 100) ? 2 : 1;

        if (q >= 100)
            q = (g.nextInt() % 2 == 0) ? q - 100 : 100 - q;

        int start = 1, end = 2;

        if (q >= 1 && q <= 5)        { start = 1; end = factor * sizes[q - 1] + 1; }
        else if (q >= -5 && q <= -1) { start = -(factor * sizes[-q - 1]); end = 0; }
        else if (q < -5)             { start = 0; end = 1; }

        return start + g.nextInt (juce::jmax (1, end - start));
    }

    bool isStraightNoteLength (int n) noexcept
    {
        return n == 2 || n == 4 || n == 8 || n == 16 || n == 32 || n == 64;
    }
}

//==============================================================================
Sequencer::Sequencer()
{
    inputNotes.ensureStorageAllocated (maxInputNotes);
    delayedNoteOns.ensureStorageAllocated (maxDelayedNoteOns);
    noteArray.ensureStorageAllocated (300);
    activePatternIds.ensureStorageAllocated (maxGroupSize);
    lateInputNotes.ensureStorageAllocated (maxInputNotes);

    for (auto& p : playingNotesByPatternId)
        p.notes.ensureStorageAllocated (maxNotesPerPattern);

    boundaryPatternIds.ensureStorageAllocated (maxGroupSize);
    candidates.ensureStorageAllocated (maxGroupSize);
    startHereCandidates.ensureStorageAllocated (maxGroupSize);
    chord.ensureStorageAllocated (maxInputNotes);
    fullChord.ensureStorageAllocated (maxInputNotes);
    transformedChord.ensureStorageAllocated (maxInputNotes);
    scaleDegrees.ensureStorageAllocated (64);
    endedNotes.ensureStorageAllocated (maxNotesPerPattern);
    stopOrder.ensureStorageAllocated (maxPatternSlots + maxDelayedNoteOns);
    dueNoteOns.ensureStorageAllocated (maxDelayedNoteOns);
    noteArrayScratch.notes.ensureStorageAllocated (300);
}

Sequencer::~Sequencer() = default;

void Sequencer::reset (PluginModel* model, PageModel* page, int triggerType, juce::int64 tick, juce::uint8 newVelocity)
{
    for (auto& e : randomNumberCache)
        e.used = false;
    randomCacheCounter = 0;

    pluginModel = model;
    pageModel = page;
    patternTriggerType = triggerType;
    inputNotes.clearQuick();
    inputNotesChanged = 0;

    for (auto& p : playingNotesByPatternId)
    {
        p.used = false;
        p.notes.clearQuick();
    }

    delayedNoteOns.clearQuick();

    for (auto& l : litSteps)
        l = {};

    noteArray.clearQuick();
    noteArrayOffset = 0;
    velocity = newVelocity;
    const bool repeatable = model != nullptr && model->isRenderContext;

    if (repeatable)
        random.setSeed ((juce::int64) (model->renderSeed * 31u + model->renderSequencersStarted++));
    else
        random.setSeedRandomly();

    activePatternIds.clearQuick();

    for (auto& e : lastStepIndexByPatternId)
        e.used = false;
    stepIndexCounter = 0;

    isFirstTick = true;
    lateInputNotes.clearQuick();
    lateInputNoteTicksLeft = 0;
    startDelayTicks = -1;
    latePatternId = 0;
    lateVelocity = 0;
    lateNoteTransposition = 0;
    currentPatternId = -42;
    stopAllNotesPending = false;
    choosePatternPending = true;
    restartPending = true;
    startTick = tick;
    stopped = false;
    swingUnitTicks = (page != nullptr && page->swingType == 8) ? 48 : 24;
    swingGridOrigin = 0;
    swingGridCount = -1;
    lastSwingGridTick = 0;
    nextSwingGridTick = 0;
    // Drawn from a generator of its own (seeded from the system, or from the render's seed)
    // rather than the shared system generator, which other threads use at the same time.
    randomId = repeatable ? random.nextInt (9999999) : juce::Random().nextInt (9999999);
}

void Sequencer::release()
{
    const bool modelAlive = pluginModel != nullptr && ! pluginModel->isBeingDestroyed;

    for (auto& l : litSteps)
    {
        if (modelAlive && l.step != nullptr)
            l.step->setActivityLight (0);

        l = {};
    }

    pluginModel = nullptr;
    pageModel = nullptr;
    inputNotes.clearQuick();
    delayedNoteOns.clearQuick();

    for (auto& p : playingNotesByPatternId)
    {
        p.used = false;
        p.notes.clearQuick();
    }
}

//==============================================================================
void Sequencer::addInputNote (int note, juce::uint8 newVelocity)
{
    if (inputNotes.size() >= maxInputNotes)
        return;

    inputNotes.add (note);
    inputNotesChanged = 1;
    inputNotes.sort();

    if (lateInputNoteTicksLeft > 0 && lateInputNotes.size() < maxInputNotes)
        lateInputNotes.add (note + lateNoteTransposition);

    if (patternTriggerType == 2)
        velocity = newVelocity;
}

void Sequencer::processNewTick (juce::int64 tick, juce::Array<MidiMessageOwner>& output)
{
    if (pluginModel == nullptr || pageModel == nullptr)
        return;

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
        if (isFirstTick
             && (! pluginModel->hostIsPlaying() || pluginModel->offlineRendering.load())
             && (patternTriggerType == 1 || patternTriggerType == 2)
             && inputNotes.size() <= 1)
            startDelayTicks = pluginModel->effectiveTempo > 80.0 ? 12 : 8;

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

    if (inputNotesChanged == 2)
        inputNotesChanged = 0;

    if (! boundaryPatternIds.isEmpty())
        applyRepeatRule();
}

//==============================================================================
void Sequencer::choosePattern()
{
    for (int id : activePatternIds)
        if (auto* pattern = pluginModel->getPatternModelForId (id))
            unlightPattern (pattern);

    activePatternIds.clearQuick();

    pageModel->getActiveToplevelPatternIDs (false, candidates);

    if (isFirstTick && candidates.size() >= 2)
    {
        pageModel->getActiveToplevelPatternIDs (true, startHereCandidates);

        if (! startHereCandidates.isEmpty())
            candidates.swapWith (startHereCandidates);
    }

    const int n = candidates.size();

    if (n == 0)
        return;

    int index = 0;

    if (n > 1)
    {
        juce::int64 weightSum = 0;

        for (int id : candidates)
            if (auto* p = pluginModel->getPatternModelForId (id))
                weightSum += p->weight;

        const auto u = (juce::uint32) random.nextInt();
        const int factor = pageModel->deterministicFactor;
        const bool deterministic = factor != -1 && ! inputNotes.isEmpty();
        const int lowest = deterministic ? inputNotes.getFirst() : 0;

        if (weightSum == 0)
        {
            index = deterministic ? pageModel->getDeterministicChoice (lowest, n)
                                  : (int) (((juce::uint64) u * (juce::uint64) n) >> 32);
        }
        else
        {
            juce::int64 x;

            if (deterministic)
            {
                const auto product = (juce::int32) ((juce::uint32) factor * (juce::uint32) lowest * 9337u);
                x = (juce::int64) product % weightSum;
            }
            else
            {
                const auto s = juce::jlimit ((juce::int64) std::numeric_limits<juce::int32>::min(),
                                             (juce::int64) std::numeric_limits<juce::int32>::max(), weightSum);
                x = ((juce::int64) u * s) >> 32;
            }

            juce::int64 runningSum = 0;

            for (int k = 0; k < n; ++k)
            {
                if (auto* p = pluginModel->getPatternModelForId (candidates.getUnchecked (k)))
                    runningSum += p->weight;

                if (x < runningSum)
                {
                    index = k;
                    break;
                }
            }
        }

        index = juce::jlimit (0, n - 1, index);
    }

    const int chosenId = candidates.getUnchecked (index);
    buildGroup (chosenId);

    if (chosenId != currentPatternId)
    {
        for (auto& e : lastStepIndexByPatternId)
            e.used = false;

        restartPending = true;
        stopAllNotesPending = true;
    }

    choosePatternPending = false;
    currentPatternId = chosenId;
}

void Sequencer::buildGroup (int chosenId)
{
    activePatternIds.clearQuick();
    bool found = false;

    for (int id : pageModel->patternIds)
    {
        auto* pattern = pluginModel->getPatternModelForId (id);

        if (pattern == nullptr)
            continue;

        if (! found)
        {
            if (id == chosenId)
            {
                found = true;
                activePatternIds.add (id);
            }

            continue;
        }

        if (pattern->inputSource != -1)
            break;

        if (pattern->active == 1 && activePatternIds.size() < maxGroupSize)
            activePatternIds.add (id);
    }

    if (! found)
        activePatternIds.add (chosenId);
}

void Sequencer::advanceSwingGrid (juce::int64 tick)
{
    const int a = (int) tick;
    const int unit = pageModel->swingType == 8 ? 48 : 24;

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

    if (length < 1 || (pattern.repeat == -1 && i >= length))
        return;

    const int noteLength = pattern.noteLength;
    const double speed = pageModel->speedModificator > 0.0 ? pageModel->speedModificator : 1.0;
    const double exactStep = noteLength / speed;
    // A step shorter than a tick plays at every tick.
    const int stepTicks = exactStep >= 1.0 ? (int) juce::jmin (exactStep, 1.0e6) : 1;

    bool due = false, decision = false;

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
            due = phase >= offset;
            decision = phase == offset - 1;
        }
    }
    else
    {
        // Shorter steps divide each swung interval of the grid evenly.
        const juce::int64 l = lastSwingGridTick, m = nextSwingGridTick;
        const double q = (double) (m - l) / ((double) swingUnitTicks / (double) stepTicks);
        const juce::int64 limit = m + (juce::int64) q;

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

    if (due)
        stepIsDue (patternId, pattern, i, t, lead, output);
    else if (decision)
        decisionTick (patternId, pattern, i, t, lead, output);
}

void Sequencer::decisionTick (int patternId, PatternModel& pattern, int i, juce::int64 t, double lead,
                              juce::Array<MidiMessageOwner>& output)
{
    StepData* step = pattern.getStepDataForStep (i, false);

    if (step == nullptr)
        return;

    if (inputNotesChanged != 0 && pageModel->patternTriggerType == 2)
    {
        if (step->isEmpty && anyChordChangeActionFor (pattern))
            step = pattern.getStepDataForSpecialChordChanges();

        const int action = chordChangeActionFor (pattern);

        if (action != 0 && action != 1002)
            stopAllNotesForPatternId (patternId, output, lead, false);
    }

    if (step != nullptr && step->isNote)
    {
        const auto& fx = step->extraData;
        bool notesGoOn = false;

        if (fx.contains ('-'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltEmpty);
            notesGoOn = chanceOf (fx, '-') >= (r % 100) + 1;
        }

        if (! notesGoOn && fx.contains ('#'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltStop);
            notesGoOn = chanceOf (fx, '#') >= (r % 100) + 1;
        }

        if (! notesGoOn)
        {
            bool end = true;

            if (! inputNotes.isEmpty() && fx.contains ('r'))
            {
                juce::Random g;
                seedFreshGenerator (g, t);
                end = ! (g.nextInt (100) < chanceOf (fx, 'r'));
            }

            if (end)
                stopAllNotesForPatternId (patternId, output, lead, false);
        }
    }

    if (i % pattern.length == 0)
        boundaryPatternIds.addIfNotAlreadyThere (patternId);
}

void Sequencer::stepIsDue (int patternId, PatternModel& pattern, int i, juce::int64 t, double lead,
                           juce::Array<MidiMessageOwner>& output)
{
    StepData* step = pattern.getStepDataForStep (i, true);

    if (step == nullptr)
        return;

    unlightPattern (&pattern);
    step->setActivityLight (1);
    setLitStep (&pattern, step);
    setLastStepIndex (patternId, i);

    bool substituted = false;

    if (inputNotesChanged != 0)
    {
        if (pageModel->patternTriggerType == 2)
        {
            if (step->isEmpty && anyChordChangeActionFor (pattern))
            {
                if (auto* changeStep = pattern.getStepDataForSpecialChordChanges())
                {
                    step = changeStep;
                    substituted = true;
                }
            }

            const int action = chordChangeActionFor (pattern);

            if (action != 0 && action != 1002)
                stopAllNotesForPatternId (patternId, output, lead, false);
        }

        if (inputNotesChanged == 1)
            inputNotesChanged = 2;
    }

    bool isStop = step->isStop;
    bool isNote = step->isNote;
    bool stopNonChordNotes = step->stopNonChordNotes;
    const auto& fx = step->extraData;

    if (! fx.isEmpty())
    {
        juce::Random fresh;
        seedFreshGenerator (fresh, t);

        if (fx.contains ('-'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltEmpty);

            if (chanceOf (fx, '-') >= (r % 100) + 1)
                isStop = isNote = stopNonChordNotes = false;
        }

        if (fx.contains ('#'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltStop);

            if (chanceOf (fx, '#') >= (r % 100) + 1)
            {
                isStop = true;
                isNote = stopNonChordNotes = false;
            }
        }

        if (const auto* values = fx.find ('p'))
            if (values->size() >= 5)
                queuePitchBend (pattern, *values, fresh);
    }

    if (isNote)
    {
        bool lateWindowOpened = false;

        if (i == 0 && pattern.mode == 2 && isFirstTick
             && (patternTriggerType == 1 || patternTriggerType == 2) && lateInputNoteTicksLeft <= 0)
        {
            lateInputNoteTicksLeft = 12;
            latePatternId = patternId;
            lateWindowOpened = true;
        }

        if (substituted)
        {
            bool keep = false;

            if (! inputNotes.isEmpty() && fx.contains ('r'))
            {
                juce::Random g;
                seedFreshGenerator (g, t);
                keep = chanceOf (fx, 'r') > g.nextInt (100);
            }

            if (! keep)
                stopAllNotesForPatternId (patternId, output, lead, false);
        }

        getNewNotesFromStepDataNote (&pattern, patternId, t, step, output, lateWindowOpened, lead);
    }

    if (isStop || stopNonChordNotes)
        stopAllNotesForPatternId (patternId, output, lead, ! isStop);
}

void Sequencer::applyRepeatRule()
{
    PatternModel* deciding = nullptr;
    int decidingId = 0;
    int n = 0;

    for (const auto& e : lastStepIndexByPatternId)
    {
        if (choosePatternPending)
            break;

        if (! e.used)
            continue;

        auto* pattern = pluginModel->getPatternModelForId (e.patternId);

        if (pattern == nullptr)
            continue;

        if (pattern->inputSource == 0 && pattern->repeat == -2)
            return;

        if (pattern->inputSource == 0)
        {
            deciding = pattern;
            decidingId = e.patternId;
            n = e.index + 1;
        }
    }

    if (deciding == nullptr || ! boundaryPatternIds.contains (decidingId))
        return;

    const int r = deciding->repeat;
    const int length = deciding->length;

    if (r >= 0 && length > 0 && n / length > r && n % length == 0)
        choosePatternPending = true;
}

int Sequencer::chordChangeActionFor (const PatternModel& pattern) const noexcept
{
    if (pattern.inputTransformer.chordChangeValue != 0)
        return pattern.inputTransformer.chordChangeValue;

    if (pageModel->inputTransformer.chordChangeValue != 0)
        return pageModel->inputTransformer.chordChangeValue;

    return pluginModel->inputTransformer != nullptr ? pluginModel->inputTransformer->chordChangeValue : 0;
}

bool Sequencer::anyChordChangeActionFor (const PatternModel& pattern) const noexcept
{
    return chordChangeActionFor (pattern) != 0;
}

//==============================================================================
int Sequencer::getGeneratorChecksum() const
{
    if (pluginModel == nullptr)
        return 0;

    // A render context has no generator; the render gives it the generator's value.
    if (pluginModel->isRenderContext)
        return pluginModel->renderHashCodeForChordsAndScale;

    return pluginModel->generatorModel != nullptr ? pluginModel->generatorModel->hashCodeForChordsAndScale : 0;
}

// A default-constructed juce::Random is already seeded from the system; these replace that
// seed with the repeatable one where the identity asks for it.
void Sequencer::seedFreshGenerator (juce::Random& r, juce::int64 relativeTick) const
{
    if (pluginModel != nullptr && pluginModel->isOvidaneOrAlverine)
        r.setSeed ((9257 * relativeTick + getGeneratorChecksum()) % 99241);
    else if (pluginModel != nullptr && pluginModel->isRenderContext)
        r.setSeed (renderDrawSeed (relativeTick, 0));
}

void Sequencer::seedStepGenerator (juce::Random& r, juce::int64 relativeTick, int patternId) const
{
    if (pluginModel != nullptr && pluginModel->isOvidaneOrAlverine)
        r.setSeed ((9257 * relativeTick + 9859 * (juce::int64) patternId + getGeneratorChecksum()) % 99241);
    else if (pluginModel != nullptr && pluginModel->isRenderContext)
        r.setSeed (renderDrawSeed (relativeTick, 1 + (pageModel != nullptr ? pageModel->patternIds.indexOf (patternId) : 0)));
}

// Pattern ids differ between render contexts; the pattern's place on its page does not.
juce::int64 Sequencer::renderDrawSeed (juce::int64 relativeTick, int salt) const
{
    return (juce::int64) ((juce::uint64) relativeTick * 9257u + (juce::uint64) (juce::uint32) salt * 9859u
                          + (juce::uint64) randomId * 7919u + pluginModel->renderSeed);
}

juce::uint8 Sequencer::getPseudoRandomNumber (int stepIndex, int randomIdToUse, int salt)
{
    const auto key = (int) ((juce::uint32) stepIndex + (juce::uint32) randomIdToUse + (juce::uint32) salt);

    for (auto& e : randomNumberCache)
    {
        if (e.used && e.key == key)
        {
            e.used = false;
            return e.value;
        }
    }

    juce::Random r;   // seeded from the system

    if (pluginModel != nullptr && pluginModel->isOvidaneOrAlverine)
    {
        const auto seed = (juce::int32) (9859u * (juce::uint32) stepIndex + 9257u * (juce::uint32) salt
                                         + (juce::uint32) getGeneratorChecksum());
        r.setSeed (seed % 99241);
    }
    else if (pluginModel != nullptr && pluginModel->isRenderContext)
    {
        r.setSeed (renderDrawSeed (stepIndex, salt));
    }

    const auto value = (juce::uint8) (((juce::uint32) r.nextInt()) >> 24);

    // Bytes asked for only once stay behind; when the cache is full the oldest one makes room.
    CachedByte* target = nullptr;

    for (auto& e : randomNumberCache)
    {
        if (! e.used)
        {
            target = &e;
            break;
        }

        if (target == nullptr || e.order < target->order)
            target = &e;
    }

    target->used = true;
    target->key = key;
    target->value = value;
    target->order = ++randomCacheCounter;
    return value;
}

//==============================================================================
void Sequencer::makeTransformedChord (PatternModel& pattern)
{
    chord.clearQuick();
    chord.addArray (inputNotes);

    InputTransformer* transformer = nullptr;

    if (pageModel->patternTriggerType != 0)
    {
        if (pattern.inputTransformer.hasChain())
            transformer = &pattern.inputTransformer;
        else if (pageModel->inputTransformer.hasChain())
            transformer = &pageModel->inputTransformer;
        else if (pluginModel->inputTransformer != nullptr && pluginModel->inputTransformer->hasChain())
            transformer = pluginModel->inputTransformer.get();
    }

    if (transformer != nullptr && ! chord.isEmpty())
    {
        transformer->transformChord (chord, &pageModel->scaleModel, transformedChord);
    }
    else
    {
        transformedChord.clearQuick();
        transformedChord.addArray (chord);
    }
}

void Sequencer::calculateNoteArrayIfNeeded (PatternModel* pattern)
{
    if (pattern == nullptr || pageModel == nullptr)
        return;

    makeTransformedChord (*pattern);
    NoteArray::calculate (patternTriggerType, pageModel->scaleModel, transformedChord, pattern->mode,
                          pageModel->arpType, noteArrayScratch);
    noteArray.clearQuick();
    noteArray.addArray (noteArrayScratch.notes);
    noteArrayOffset = noteArrayScratch.offset;
}

static int noteFromArray (const juce::Array<int>& notes, juce::int64 index) noexcept
{
    if (notes.isEmpty())
        return 0;

    return notes.getUnchecked ((int) juce::jlimit ((juce::int64) 0, (juce::int64) notes.size() - 1, index));
}

void Sequencer::getNewNotesFromStepDataNote (PatternModel* pattern, int patternId, juce::int64 t, StepData* step,
                                             juce::Array<MidiMessageOwner>& output, bool lateWindowOpened, double lead)
{
    if (pattern == nullptr || step == nullptr)
        return;

    makeTransformedChord (*pattern);

    if (transformedChord.isEmpty())
        return;

    juce::int64 noteValue = step->noteValue;
    juce::int64 octaveOffset = 12 * ((juce::int64) pageModel->octaveShift + step->octaveShift + pattern->octShift);
    double stepVelocity = step->velocity;
    int strum = step->strum;

    juce::Random g;
    seedStepGenerator (g, t, patternId);

    const auto& fx = step->extraData;

    if (! fx.isEmpty())
    {
        if (fx.getNumValues ('n') >= 2 && g.nextInt (100) < chanceOf (fx, 'n'))
            noteValue += drawNoteOrOctaveAmount (g, fx.getValue ('n', 1));

        if (fx.getNumValues ('o') >= 2 && g.nextInt (100) < chanceOf (fx, 'o'))
            octaveOffset += 12 * drawNoteOrOctaveAmount (g, fx.getValue ('o', 1));

        if (fx.getNumValues ('v') >= 2 && g.nextInt (100) < chanceOf (fx, 'v'))
        {
            stepVelocity += drawSizeAmount (g, fx.getValue ('v', 1), true) / 1000.0;

            if (stepVelocity <= 0.0)
                stepVelocity = 0.01;
            else if (stepVelocity > 1.0)
                stepVelocity = 1.0;
        }

        if (fx.getNumValues ('s') >= 2 && g.nextInt (100) < chanceOf (fx, 's'))
            strum = juce::jlimit (-10, 10, strum + drawSizeAmount (g, fx.getValue ('s', 1), false));
    }

    // Loud steps stay at the top of the range and silent ones at its bottom (a note-on
    // of velocity 0 would be a note-off).
    const double scaled = velocity * stepVelocity;
    const int noteVelocityInt = std::isfinite (scaled) ? (int) juce::jlimit (1.0, 127.0, std::trunc (scaled)) : 1;
    const auto noteVelocity = (juce::uint8) noteVelocityInt;

    octaveOffset = juce::jlimit ((juce::int64) -100000, (juce::int64) 100000, octaveOffset);
    const int o = (int) octaveOffset;

    if (patternTriggerType == 0)
    {
        calculateNoteArrayIfNeeded (pattern);
        const int note = noteFromArray (noteArray, noteValue + noteArrayOffset) + o;
        createNoteOnMessage (patternId, note, noteVelocity, output, lead);
    }
    else if (patternTriggerType == 1 || patternTriggerType == 2)
    {
        if (pattern->mode == 2)
        {
            playFullChord (patternId, clampToInt (noteValue), o, strum, noteVelocity, output, lead);
        }
        else
        {
            calculateNoteArrayIfNeeded (pattern);
            int note = noteFromArray (noteArray, noteValue + noteArrayOffset) + o;

            if (fx.getNumValues ('m') >= 2 && g.nextInt (100) < chanceOf (fx, 'm'))
                note = moveNote (note, fx.getValue ('m', 1));

            createNoteOnMessage (patternId, note, noteVelocity, output, lead);
        }

        if (fx.getNumValues ('a') >= 2 && g.nextInt (100) < chanceOf (fx, 'a'))
        {
            const int code = fx.getValue ('a', 1);
            int indexOffset = 0, semitones = 0;

            if (code >= 2 && code <= 8)        { indexOffset = code - 1; }
            else if (code >= 21 && code <= 27) { indexOffset = -(code - 20); }
            else if (code >= 40 && code <= 47) { indexOffset = code - 40; semitones = 12; }
            else if (code >= 60 && code <= 67) { indexOffset = -(code - 60); semitones = 12; }

            calculateNoteArrayIfNeeded (pattern);
            const int note = noteFromArray (noteArray, noteValue + indexOffset + noteArrayOffset) + semitones + o;
            createNoteOnMessage (patternId, note, noteVelocity, output, lead);
        }
    }

    if (lateWindowOpened)
    {
        lateVelocity = noteVelocity;
        lateNoteTransposition = o;
    }
}

void Sequencer::playFullChord (int patternId, int inversion, int octaveOffset, int strum, juce::uint8 noteVelocity,
                               juce::Array<MidiMessageOwner>& output, double lead)
{
    fullChord.clearQuick();
    fullChord.addArray (transformedChord);
    const int n = fullChord.size();

    if (n == 0)
        return;

    // Inversion: raising the lowest notes one by one (lowering the highest for negative
    // values), starting again at the lowest after n; counted per note so that any size
    // of inversion costs the same.
    for (int j = 0; j < n; ++j)
    {
        juce::int64 shift = 0;

        if (inversion > 0)
        {
            const juce::int64 count = inversion / n + (j < inversion % n ? 1 : 0);
            shift = 12 * count;
        }
        else if (inversion < 0)
        {
            const juce::int64 m = -(juce::int64) inversion;
            const juce::int64 r = n - j;
            const juce::int64 count = m >= r ? (m - r) / n + 1 : 0;
            shift = -12 * count;
        }

        fullChord.setUnchecked (j, (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, fullChord.getUnchecked (j) + shift));
    }

    fullChord.sort();

    for (int j = fullChord.size(); --j > 0;)
        if (fullChord.getUnchecked (j) == fullChord.getUnchecked (j - 1))
            fullChord.remove (j);

    const int count = fullChord.size();

    if (strum == 0)
    {
        for (int j = 0; j < count; ++j)
            createNoteOnMessage (patternId, fullChord.getUnchecked (j) + octaveOffset, noteVelocity, output, lead);

        return;
    }

    const double tempo = pluginModel->effectiveTempo > 0.0 ? pluginModel->effectiveTempo : 120.0;
    const double f = std::pow (std::abs (strum) / 10.0, 3.4);
    const double spread = 96.0 * (tempo / 60.0) * 0.5 * f;
    const double perNote = spread / juce::jmax (count - 1, 1);

    auto queue = [&] (int note, double wait)
    {
        if (delayedNoteOns.size() >= maxDelayedNoteOns)
            return;

        DelayedNoteOn d;
        d.patternId = patternId;
        d.wait = (int) juce::jlimit (0.0, 1.0e8, std::trunc (wait));
        d.note = note;
        d.velocity = noteVelocity;
        delayedNoteOns.add (d);
    };

    if (strum > 0)
    {
        createNoteOnMessage (patternId, fullChord.getUnchecked (0) + octaveOffset, noteVelocity, output, lead);

        for (int j = 1; j < count; ++j)
            queue (fullChord.getUnchecked (j) + octaveOffset, j * perNote);
    }
    else
    {
        createNoteOnMessage (patternId, fullChord.getUnchecked (count - 1) + octaveOffset, noteVelocity, output, lead);

        for (int j = 0; j < count - 1; ++j)
            queue (fullChord.getUnchecked (j) + octaveOffset, (count - 1 - j) * perNote);
    }
}

int Sequencer::moveNote (int t, int code)
{
    switch (code)
    {
        case 1: return t + 1;
        case 2: return t - 1;
        case 3: return t + 2;
        case 4: return t - 2;
        default: break;
    }

    auto& degrees = scaleDegrees;
    pageModel->scaleModel.getInitialArray (degrees);
    const int m = degrees.size();
    const int base = (t / 12) * 12;

    // Scale steps up (67 .. 76) or down (77 .. 86).
    if (code >= 67 && code <= 86)
    {
        if (m == 0)
            return t;

        const bool up = code <= 76;
        const int steps = up ? code - 66 : code - 76;
        const int p = pitchClass (t);

        int nearest = 0, bestDistance = 1000;

        for (int k = 0; k < m; ++k)
        {
            int pc = pitchClass (degrees.getUnchecked (k));

            if (up && pc < p)        pc += 12;
            else if (! up && pc > p) pc -= 12;

            const int distance = std::abs (pc - p);

            if (distance < bestDistance)
            {
                bestDistance = distance;
                nearest = k;
            }
        }

        const int toMove = bestDistance == 0 ? steps : steps - 1;
        const int g = degrees.getUnchecked (nearest);

        int note = g + base;

        for (int candidate : { g + base + 12, g + base - 12 })
            if (std::abs (candidate - t) < std::abs (note - t))
                note = candidate;

        int index = nearest;

        for (int s = 0; s < toMove; ++s)
        {
            if (up)
            {
                const int next = (index + 1) % m;
                const int gi = degrees.getUnchecked (index), gn = degrees.getUnchecked (next);
                note += gn - gi + (gn < gi ? 12 : 0);
                index = next;
            }
            else
            {
                const int previous = (index + m - 1) % m;
                const int gi = degrees.getUnchecked (index), gp = degrees.getUnchecked (previous);
                note -= gi - gp + (gp > gi ? 12 : 0);
                index = previous;
            }
        }

        return note;
    }

    // Source pitch classes, each taken once (a repeated source adds nothing to the choice).
    int sources[12];
    int numSources = 0;

    auto addSource = [&] (juce::int64 pitch)
    {
        const int pc = pitchClass (pitch);

        for (int k = 0; k < numSources; ++k)
            if (sources[k] == pc)
                return;

        sources[numSources++] = pc;
    };

    auto addFifth = [&]
    {
        if (m >= 5)
            addSource (degrees.getUnchecked (m == 5 ? 3 : 4));
    };

    auto addDissonanceGroups = [&] (bool dissonantFirst, int numGroups)
    {
        static constexpr int dissonantOrder[] = { 1, 2, 6, 5, 3, 4, 0 };
        static constexpr int consonantOrder[] = { 0, 3, 4, 2, 5, 6, 1 };
        const int* order = dissonantFirst ? dissonantOrder : consonantOrder;
        int taken = 0;

        for (int k = 0; k < 7 && taken < numGroups; ++k)
        {
            bool any = false;

            for (int d : degrees)
            {
                if (pitchDistance (d, t) == order[k])
                {
                    addSource (d);
                    any = true;
                }
            }

            if (any)
                ++taken;
        }
    };

    switch (code)
    {
        case 30: case 60: if (! transformedChord.isEmpty()) addSource (transformedChord.getFirst()); break;
        case 31: case 61: addSource (pageModel->scaleModel.rootNote); break;
        case 32: case 62: addFifth(); break;
        case 33: case 63: addSource (pageModel->scaleModel.rootNote); addFifth(); break;
        case 36: case 64: for (int note : transformedChord) addSource (note); break;
        case 34: addDissonanceGroups (false, 1); break;
        case 35: addDissonanceGroups (true, 1); break;
        case 65: addDissonanceGroups (false, 3); break;
        case 66: addDissonanceGroups (true, 2); break;
        default: return t;
    }

    const bool nextOrEqual = code >= 60 && code <= 76;
    const bool strictlyAbove = code == 65;
    int best = t, bestDistance = -1;

    for (int k = 0; k < numSources; ++k)
    {
        for (int candidate : { base + sources[k], base + sources[k] + 12, base + sources[k] - 12 })
        {
            if (nextOrEqual && (candidate < t || (strictlyAbove && candidate == t)))
                continue;

            const int distance = std::abs (t - candidate);

            if (bestDistance < 0 || distance < bestDistance)
            {
                bestDistance = distance;
                best = candidate;
            }
        }
    }

    return best;
}

void Sequencer::queuePitchBend (const PatternModel& pattern, const juce::Array<int>& values, juce::Random& r)
{
    if (! (r.nextInt (100) < values.getUnchecked (0)))
        return;

    auto* manager = pluginModel->ccTickManager.get();

    if (manager == nullptr)
        return;

    const double speed = pageModel->speedModificator > 0.0 ? pageModel->speedModificator : 1.0;
    const double stepTicks = std::trunc (juce::jlimit (-1.0e9, 1.0e9, pattern.noteLength / speed));
    const double jobTicks = (double) values.getUnchecked (2) * stepTicks;

    auto* job = manager->findQueuedJobForChannel (pattern.channel);

    if (job != nullptr)
        job->progress = 0.0;
    else
        job = manager->addJob();

    if (job == nullptr)
        return;

    job->channel = pattern.channel;
    job->state = -1;
    job->amount = values.getUnchecked (1) / 100.0;
    // A job of no length (or a negative one) is over at once: one centre value.
    job->increment = jobTicks > 0.0 ? 1.0 / jobTicks : std::numeric_limits<double>::infinity();
    job->curve = values.getUnchecked (3);
    job->direction = values.getUnchecked (4);
}

//==============================================================================
int Sequencer::channelOfPattern (int patternId) const noexcept
{
    if (pluginModel != nullptr)
        if (auto* pattern = pluginModel->getPatternModelForId (patternId))
            return pattern->channel;

    return 1;
}

Sequencer::PlayingNotes* Sequencer::findPlayingNotes (int patternId) noexcept
{
    for (auto& p : playingNotesByPatternId)
        if (p.used && p.patternId == patternId)
            return &p;

    return nullptr;
}

const Sequencer::PlayingNotes* Sequencer::findPlayingNotes (int patternId) const noexcept
{
    for (auto& p : playingNotesByPatternId)
        if (p.used && p.patternId == patternId)
            return &p;

    return nullptr;
}

void Sequencer::createNoteOnMessage (int patternId, int note, juce::uint8 noteVelocity,
                                     juce::Array<MidiMessageOwner>& output, double lead)
{
    note = juce::jlimit (0, 127, note);
    const int v = juce::jmin (127, (int) noteVelocity);

    auto* playing = findPlayingNotes (patternId);

    if (playing == nullptr)
    {
        for (auto& p : playingNotesByPatternId)
        {
            if (! p.used)
            {
                p.used = true;
                p.patternId = patternId;
                p.notes.clearQuick();
                playing = &p;
                break;
            }
        }
    }

    // A note that could not be remembered would never end, so it is not started.
    if (playing == nullptr)
        return;

    const int channel = channelOfPattern (patternId);
    const int nibble = juce::jlimit (1, 16, channel) - 1;

    MidiMessageOwner entry;
    entry.owner = this;
    entry.patternId = patternId;
    entry.message = juce::MidiMessage (0x90 | nibble, note, v, lead);
    output.add (entry);

    if (playing->notes.size() >= maxNotesPerPattern)
    {
        // Only repeats can fill the list: keep the first of each note.
        auto& notes = playing->notes;

        for (int k = notes.size(); --k > 0;)
            for (int j = 0; j < k; ++j)
                if (notes.getUnchecked (j) == notes.getUnchecked (k))
                {
                    notes.remove (k);
                    break;
                }
    }

    playing->notes.add (note);
    removeDelayedNoteOnsOnChannel (channel, note);
}

void Sequencer::removeDelayedNoteOnsOnChannel (int channel, int note) noexcept
{
    for (int k = delayedNoteOns.size(); --k >= 0;)
    {
        const auto& d = delayedNoteOns.getReference (k);

        if (d.note == note && channelOfPattern (d.patternId) == channel)
            delayedNoteOns.remove (k);
    }
}

void Sequencer::stopAllNotesForPatternId (int patternId, juce::Array<MidiMessageOwner>& output, double lead,
                                          bool onlyNonChordNotes)
{
    auto* playing = findPlayingNotes (patternId);

    if (playing == nullptr)
        return;

    const int nibble = juce::jlimit (1, 16, channelOfPattern (patternId)) - 1;
    endedNotes.clearQuick();

    auto& notes = playing->notes;
    int kept = 0;

    for (int k = 0; k < notes.size(); ++k)
    {
        const int note = notes.getUnchecked (k);
        bool isChordNote = false;

        if (onlyNonChordNotes)
            for (int input : inputNotes)
                if (pitchClass (input) == pitchClass (note))
                    isChordNote = true;

        if (isChordNote)
        {
            // Chord notes go on sounding; they stay remembered so that they still end later.
            notes.setUnchecked (kept++, note);
            continue;
        }

        MidiMessageOwner entry;
        entry.owner = this;
        entry.patternId = patternId;
        entry.message = juce::MidiMessage (0x80 | nibble, note, 0, lead - 1.0);
        output.add (entry);

        if (endedNotes.size() < maxNotesPerPattern)
            endedNotes.add (note);
    }

    notes.resize (kept);

    if (kept == 0)
        playing->used = false;

    for (int k = delayedNoteOns.size(); --k >= 0;)
    {
        const auto& d = delayedNoteOns.getReference (k);

        if (d.patternId == patternId && endedNotes.contains (d.note))
            delayedNoteOns.remove (k);
    }
}

void Sequencer::stopAllNotes (juce::Array<MidiMessageOwner>& output, double lead)
{
    stopOrder.clearQuick();

    for (const auto& p : playingNotesByPatternId)
        if (p.used)
            stopOrder.add (p.patternId);

    for (const auto& d : delayedNoteOns)
        if (! stopOrder.contains (d.patternId) && stopOrder.size() < maxPatternSlots + maxDelayedNoteOns)
            stopOrder.add (d.patternId);

    for (int id : stopOrder)
        stopAllNotesForPatternId (id, output, lead, false);
}

void Sequencer::processDelayedNoteOns (double lead, juce::Array<MidiMessageOwner>& output)
{
    dueNoteOns.clearQuick();
    int kept = 0;

    for (int k = 0; k < delayedNoteOns.size(); ++k)
    {
        auto d = delayedNoteOns.getUnchecked (k);

        if (d.wait > 1)
        {
            --d.wait;
            delayedNoteOns.setUnchecked (kept++, d);
        }
        else
        {
            dueNoteOns.add (d);
        }
    }

    delayedNoteOns.resize (kept);

    for (const auto& d : dueNoteOns)
        createNoteOnMessage (d.patternId, d.note, (juce::uint8) juce::jlimit (0, 255, d.velocity), output, lead);
}

//==============================================================================
int Sequencer::getLastStepIndex (int patternId) const noexcept
{
    for (const auto& e : lastStepIndexByPatternId)
        if (e.used && e.patternId == patternId)
            return e.index;

    return -1;
}

void Sequencer::setLastStepIndex (int patternId, int index) noexcept
{
    StepIndexEntry* freeEntry = nullptr;

    for (auto& e : lastStepIndexByPatternId)
    {
        if (e.used && e.patternId == patternId)
        {
            e.index = index;
            return;
        }

        if (! e.used && freeEntry == nullptr)
            freeEntry = &e;
    }

    if (freeEntry != nullptr)
    {
        freeEntry->used = true;
        freeEntry->patternId = patternId;
        freeEntry->index = index;
        freeEntry->order = ++stepIndexCounter;
    }
}

int Sequencer::getNumPlayingNotes (int patternId) const noexcept
{
    const auto* p = findPlayingNotes (patternId);
    return p != nullptr ? p->notes.size() : 0;
}

int Sequencer::getPlayingNote (int patternId, int index) const noexcept
{
    const auto* p = findPlayingNotes (patternId);
    return p != nullptr ? p->notes[index] : 0;
}

StepData* Sequencer::getLitStep (const PatternModel* pattern) const noexcept
{
    for (const auto& l : litSteps)
        if (l.pattern == pattern)
            return l.step;

    return nullptr;
}

void Sequencer::setLitStep (PatternModel* pattern, StepData* step) noexcept
{
    LitStep* freeEntry = nullptr;

    for (auto& l : litSteps)
    {
        if (l.pattern == pattern)
        {
            l.step = step;
            return;
        }

        if (l.pattern == nullptr && freeEntry == nullptr)
            freeEntry = &l;
    }

    if (freeEntry != nullptr)
    {
        freeEntry->pattern = pattern;
        freeEntry->step = step;
    }
}

void Sequencer::unlightPattern (PatternModel* pattern) noexcept
{
    for (auto& l : litSteps)
    {
        if (l.pattern == pattern)
        {
            if (l.step != nullptr)
                l.step->setActivityLight (0);

            l = {};
            return;
        }
    }
}

//==============================================================================
SequencerPool::SequencerPool (int madeUpFront)
{
    all.ensureStorageAllocated (capacity);
    freeSequencers.ensureStorageAllocated (capacity);

    for (int i = juce::jlimit (0, capacity, madeUpFront); --i >= 0;)
        freeSequencers.add (all.add (new Sequencer()));
}

SequencerPool::~SequencerPool() = default;

Sequencer* SequencerPool::acquire (PluginModel* model, PageModel* page, int triggerType, juce::int64 startTick,
                                   juce::uint8 velocity)
{
    if (freeSequencers.isEmpty())
    {
        if (all.size() >= capacity)
            return nullptr;

        freeSequencers.add (all.add (new Sequencer()));
    }

    auto* s = freeSequencers.removeAndReturn (freeSequencers.size() - 1);
    s->reset (model, page, triggerType, startTick, velocity);
    return s;
}

void SequencerPool::release (Sequencer* sequencer)
{
    if (sequencer == nullptr || ! all.contains (sequencer) || freeSequencers.contains (sequencer))
        return;

    sequencer->release();
    freeSequencers.add (sequencer);
}
