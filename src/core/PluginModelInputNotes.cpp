// The held input notes and the sequencers they start.
#include "core/PluginModel.h"
#include "core/CcTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModelInternals.h"
#include "core/Sequencer.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

// Under the callback lock, each held note is removed from every sequencer, not only the one it
// started, and its slot loses the link to that sequencer. With clearHeldNotes false the notes stay
// held. Either way the pending state is worked out again from what remains.
void PluginModel::removeAllInputNotesFromRunningSequencers (bool clearHeldNotes)
{
    const juce::ScopedLock sl (getCallbackLock());

    for (auto& slot : heldNotes.slots)
    {
        if (! slot.held)
            continue;

        for (auto* s : sequencers)
            pluginmodelinternals::removeNoteFromSequencer (*s, slot.entry.note);

        slot.entry.sequencer = nullptr;
    }

    if (clearHeldNotes)
        heldNotes.clear();

    heldNotes.recomputePending();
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

    // Velocity per MIDI note, with -1 meaning not held. For example, a held note 60 at velocity
    // 100 leaves velocities[60] = 100 and every other entry -1.
    std::array<int, 128> velocities;
    velocities.fill (-1);

    for (const auto& slot : heldNotes.slots)
        if (slot.held)
            velocities[(size_t) slot.entry.note] = slot.entry.velocity;

    // Clearing first and then holding again leaves each note held exactly once, with no sequencer
    // linked to it.
    removeAllInputNotesFromRunningSequencers (true);

    // Only sequencers of trigger type 2 are marked stopped here; the others keep running.
    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();

    for (int note = 0; note < 128; ++note)
        if (velocities[(size_t) note] >= 0)
            heldNotes.hold (note, (juce::uint8) velocities[(size_t) note]);

    heldNotes.recomputePending();
}

void PluginModel::addSequencer (Sequencer* sequencer)
{
    sequencers.add (sequencer);

    double shift = 0.0;
    // When the transport starts between quarters, the recorder grid is shifted by the distance to
    // the next multiple of 12 ticks. Tick 11 gives -1, tick 10 gives -2, and any other tick gives
    // 0.
    if (tickClock.transport.startsBetweenQuarters())
    {
        if ((tickClock.tick + 1) % 12 == 0)
            shift = -1.0;
        else if ((tickClock.tick + 2) % 12 == 0)
            shift = -2.0;
    }
    midiFileRecorder->gridShift = shift;
}
