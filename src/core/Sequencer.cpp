// Making, resetting and releasing a sequencer, its input notes, what tests and views read
// of it, and the pool sequencers come from.
#include "core/Sequencer.h"

#include "core/PluginModel.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "model/StepData.h"
#include "tools/ResidentMemory.h"

static_assert (Sequencer::maxInputNotes <= InputTransformer::maxReservedInputNotes,
               "a held chord is transformed without a heap call");

//==============================================================================
template <typename ReserveFn>
void Sequencer::reserveStorage (ReserveFn&& reserve)
{
    // One list of capacities serves both the constructor's plain reservation and
    // makeStorageResident, so both cover the same arrays; an array that must not allocate during
    // playback has to be listed here.
    reserve (inputNotes, maxInputNotes);
    reserve (delayedNoteOns, maxDelayedNoteOns);
    reserve (noteArray, NoteArray::maxNotes);
    reserve (activePatternIds, maxGroupSize);
    reserve (lateInputNotes, maxInputNotes);

    for (auto& p : playingNotesByPatternId)
        reserve (p.notes, maxNotesPerPattern);

    reserve (boundaryPatternIds, maxGroupSize);
    reserve (candidates, maxGroupSize);
    reserve (startHereCandidates, maxGroupSize);
    reserve (chord, maxInputNotes);
    reserve (fullChord, maxInputNotes);
    // The transformed chord can hold notes the transformer adds on top of the input notes, so it
    // needs room for both.
    reserve (transformedChord, maxInputNotes + InputTransformer::maxAddedNotes);
    reserve (scaleDegrees, 64);
    reserve (endedNotes, maxNotesPerPattern);
    // Room for every pattern slot plus every delayed note-on.
    reserve (stopOrder, maxPatternSlots + maxDelayedNoteOns);
    reserve (dueNoteOns, maxDelayedNoteOns);
    reserve (noteArrayScratch.notes, NoteArray::maxNotes);
}

Sequencer::Sequencer()
{
    reserveStorage ([] (auto& array, int numElements) { array.ensureStorageAllocated (numElements); });
}

void Sequencer::makeStorageResident()
{
    reserveStorage ([] (auto& array, int numElements) { ResidentMemory::reserve (array, numElements); });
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
    // clearQuick empties the arrays but keeps their storage, so a reset does not give back what
    // the constructor reserved.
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
    // Inside a render context the seed is the render's seed times 31 plus a counter that grows
    // with each reset. With seed 5, the first sequencer gets 155 and the second gets 156, so a
    // render repeats its draws exactly.
    const bool repeatable = model != nullptr && model->isRenderContext;

    if (repeatable)
        random.setSeed ((juce::int64) (model->renderCaches.seed * 31u + model->renderCaches.sequencersStarted++));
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
    // A page with swingType 8 uses a 48-tick swing unit; any other page, or no page, uses 24.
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
    // While the model is being destroyed, the steps are not touched; the slots are still cleared.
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
    // Notes past maxInputNotes are dropped without notice. The list is sorted again after each
    // add, so it stays in ascending order.
    if (inputNotes.size() >= maxInputNotes)
        return;

    inputNotes.add (note);
    inputNotesChanged = 1;
    inputNotes.sort();

    // While the late window is open, the note is also recorded shifted by lateNoteTransposition.
    if (lateInputNoteTicksLeft > 0 && lateInputNotes.size() < maxInputNotes)
        lateInputNotes.add (note + lateNoteTransposition);

    // Only trigger type 2 lets a new note's velocity replace the sequencer's velocity.
    if (patternTriggerType == 2)
        velocity = newVelocity;
}

//==============================================================================
int Sequencer::getLastStepIndex (int patternId) const noexcept
{
    for (const auto& e : lastStepIndexByPatternId)
        if (e.used && e.patternId == patternId)
            return e.index;

    return -1;
}

// The table has a fixed size. An existing entry for the pattern is updated; otherwise the first
// free slot is filled and stamped with the next order number. When no slot is free the index is
// dropped, and getLastStepIndex keeps returning -1 for that pattern.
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

// A null pattern marks a free slot; when every slot is taken, a new pattern's step is dropped.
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

// Turns off only the first matching slot's light, then clears that slot so setLitStep can reuse
// it.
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
