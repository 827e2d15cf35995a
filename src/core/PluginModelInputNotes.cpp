// The held input notes and the sequencers they start.
#include "core/PluginModel.h"
#include "core/CcTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModelInternals.h"
#include "core/Sequencer.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

int PluginModel::getNumHeldInputNotes() const noexcept
{
    return numHeldInputNotes.load (std::memory_order_relaxed);
}

void PluginModel::holdInputNote (int note, juce::uint8 velocity)
{
    if (note < 0 || note > 127)
        return;

    auto& slot = heldInputNotes[(size_t) note];

    if (! slot.held)
        numHeldInputNotes.fetch_add (1, std::memory_order_relaxed);

    slot.held = true;
    slot.entry = { nullptr, note, velocity };
    slot.addOrder = ++heldNoteAddCounter;
    heldNoteMask[(size_t) note / 64] |= (juce::uint64) 1 << (note % 64);
}

void PluginModel::releaseHeldInputNote (int note)
{
    if (note < 0 || note > 127)
        return;

    if (heldInputNotes[(size_t) note].held)
        numHeldInputNotes.fetch_sub (1, std::memory_order_relaxed);

    heldInputNotes[(size_t) note] = {};
    heldNoteMask[(size_t) note / 64] &= ~((juce::uint64) 1 << (note % 64));
}

void PluginModel::clearHeldInputNotes()
{
    for (auto& slot : heldInputNotes)
        slot = {};

    heldNoteMask = {};
    numHeldInputNotes.store (0, std::memory_order_relaxed);
}

void PluginModel::recomputePendingInputNotes()
{
    pendingInputNotes = false;
    forEachHeldSlot ([this] (const HeldInputNoteSlot& slot)
    {
        if (slot.entry.sequencer == nullptr)
            pendingInputNotes = true;
    });
}

void PluginModel::removeAllInputNotesFromRunningSequencers (bool clearHeldNotes)
{
    const juce::ScopedLock sl (getCallbackLock());

    for (auto& slot : heldInputNotes)
    {
        if (! slot.held)
            continue;

        for (auto* s : sequencers)
            pluginmodelinternals::removeNoteFromSequencer (*s, slot.entry.note);

        slot.entry.sequencer = nullptr;
    }

    if (clearHeldNotes)
        clearHeldInputNotes();

    recomputePendingInputNotes();
}

void PluginModel::cleanUpPreviousNotesInTransformers()
{
    const juce::ScopedLock sl (getCallbackLock());

    inputTransformer->clearPreviousChord();

    for (auto* page : pages)
    {
        page->inputTransformer.clearPreviousChord();

        for (int slot = 0; slot < PageModel::numPatterns; ++slot)
            if (auto* pattern = getPatternModelForId (page->patternIds[slot]))
                pattern->inputTransformer.clearPreviousChord();
    }
}

void PluginModel::hardStopAllSequencersAndReuseInputNotesToStartNewSequencers()
{
    const juce::ScopedLock sl (getCallbackLock());

    std::array<int, 128> velocities;
    velocities.fill (-1);

    for (const auto& slot : heldInputNotes)
        if (slot.held)
            velocities[(size_t) slot.entry.note] = slot.entry.velocity;

    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();

    for (int note = 0; note < 128; ++note)
        if (velocities[(size_t) note] >= 0)
            holdInputNote (note, (juce::uint8) velocities[(size_t) note]);

    recomputePendingInputNotes();
}

void PluginModel::addSequencer (Sequencer* sequencer)
{
    sequencers.add (sequencer);

    double shift = 0.0;
    if (tickClock.startNotOnQuarter)
    {
        if ((tickClock.currentTick + 1) % 12 == 0)
            shift = -1.0;
        else if ((tickClock.currentTick + 2) % 12 == 0)
            shift = -2.0;
    }
    midiFileRecorder->gridShift = shift;
}
