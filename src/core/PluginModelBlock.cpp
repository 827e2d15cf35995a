// Block processing: the input events of a block, its ticks, the sequencers' output of
// each tick and the notes that output leaves sounding.
#include "core/PluginModel.h"
#include "core/CcTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModelInternals.h"
#include "core/Sequencer.h"
#include "core/SequencerPool.h"
#include "generator/CancellationToken.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"
#include "subprojects/SubProject.h"

#include <bitset>
#include <cmath>
#include <limits>
#include <optional>
#include <sched.h>

namespace
{
// Marks the calling thread as the one inside the block until the scope ends.
class BlockProcessingScope
{
public:
    explicit BlockProcessingScope (std::atomic<juce::Thread::ThreadID>& t) noexcept
        : thread (t), outer (t.exchange (juce::Thread::getCurrentThreadId()))
    {
    }

    ~BlockProcessingScope() noexcept { thread.store (outer); }

private:
    std::atomic<juce::Thread::ThreadID>& thread;
    const juce::Thread::ThreadID outer;
};

bool isNoteOn (const juce::MidiMessage& m) noexcept  { return m.isNoteOn (false); }
bool isNoteOff (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

// Input that changes what a tick starts or ends: a page switch, an input note, an all-notes-off.
bool changesSequencers (const juce::MidiMessage& m) noexcept
{
    if (m.isController())
        return m.getControllerNumber() == 123;

    const int note = m.getNoteNumber();
    if (isNoteOn (m))
        return note < 12 || m.getVelocity() >= 2;

    return isNoteOff (m) && note >= 12;
}

// The last position up to limit at which such input comes, from `from` on; -1 when none.
int lastChangeUpTo (juce::MidiBufferIterator from, juce::MidiBufferIterator end, int limit) noexcept
{
    int last = -1;
    for (auto it = from; it != end && (*it).samplePosition <= limit; ++it)
        if (changesSequencers ((*it).getMessage()))
            last = (*it).samplePosition;
    return last;
}

int channelNibble (int channel) noexcept
{
    if (channel > 16) return 15;
    if (channel < 1)  return 0;
    return channel - 1;
}
}

void PluginModel::removeNoteFromPlayingNotes (int channel, int note)
{
    auto& entry = soundingNotes[(size_t) keyIndex ({ channel, note })];
    entry.sounding = false;
    entry.owner = {};
}

bool PluginModel::isInsideBlockProcessing() const noexcept
{
    return blockThread.load() == juce::Thread::getCurrentThreadId();
}

juce::MidiBuffer& PluginModel::processBlock (int n, juce::MidiBuffer& midi, juce::AudioBuffer<float>* audio,
                                             PatchModel* preset, juce::Array<ChordChangeInfo*>*)
{
    const BlockProcessingScope insideBlock (blockThread);
    const bool offline = offlineRendering.load();

    // An offline render runs on the message thread for the whole length at once; holding
    // the callback lock for that long would stall the audio thread, which in the
    // generator flavour still runs the clock, the preview players and the synthesiser.
    std::optional<juce::ScopedLock> sl;
    if (! offline)
        sl.emplace (getCallbackLock());

    abortOfflineRender = false;
    outBuffer.clear();

    // Pass-through of everything that is not a note. An offline render only records:
    // its output is never used, so it is not filled.
    if (! offline)
    {
        for (const auto meta : midi)
        {
            const auto msg = meta.getMessage();
            if (msg.isNoteOnOrOff())
                continue;
            if (hostIsLogic && msg.isSysEx())
                continue;
            outBuffer.addEvent (msg, meta.samplePosition);
        }
    }

    // An offline render counts its ticks from samples; a block of the host reads its transport.
    const auto* plan = &(offline ? tickClock.transport.readFree (n) : tickClock.transport.read (hostCall, n));
    const bool hostPlays = plan->playing();
    const bool hostDriven = hostPlays && ! offline;

    // Where the host stopped, what sounds ends at once.
    if (plan->runEnds())
    {
        hostStopsPlaying();
        endSequencersNow (0, outBuffer);
    }

    if (plan->runStarts())
    {
        if (messagePump != nullptr)
            messagePump->idleTimerWanted = false;
        if (offline)
            midiFileRecorder->startRecording (true, 0, 0);
        else
            midiFileRecorder->startRecording (true, tickClock.transport.timeSigNumerator(), tickClock.transport.timeSigDenominator());
    }

    if (plan->runStarts() || plan->jumps())
    {
        passStart.open = true;
        tickClock.atTick = false;
    }

    if (plan->jumps())
        jumped (outBuffer);

    auto steps = plan->steps();
    auto eventIt = midi.cbegin();
    const auto eventEnd = midi.cend();
    const int window = plan->joinSamples();
    // Input before this sample still belongs to the tick current at the call's start.
    const int lateJoinEnd = plan->lateJoinEnd();
    bool walkedAStep = false;
    bool first = true;

    for (;;)
    {
        // The next position with a step of the plan or, online, with input (the call's first
        // sample always).
        const bool stepAhead = ! steps.done();
        int pos = stepAhead ? steps.step().sample : std::numeric_limits<int>::max();
        if (! offline)
        {
            while (eventIt != eventEnd && (*eventIt).samplePosition < 0)
                ++eventIt;
            if (eventIt != eventEnd)
                pos = juce::jmin (pos, (*eventIt).samplePosition);
            if (first)
                pos = 0;
        }
        first = false;

        if (pos == std::numeric_limits<int>::max() || (! offline && pos >= juce::jmax (1, n)))
            break;

        // A wrap of the host's loop: what sounds of the last pass ends here.
        while (! steps.done() && steps.step().sample == pos && steps.step().wrap)
        {
            if (hostDriven)
                loopWrapped (pos, outBuffer, steps.step().runsPast && heldNotes.mask != passStart.held);
            tickClock.atTick = false;
            walkedAStep = true;
            steps.next();
        }

        // The input at this position. Where a tick begins here, input that comes within the
        // host's rounding after it belongs to the tick: the tick plays where the last of it
        // comes, where a host with exact positions would have begun it.
        const bool tickHere = ! steps.done() && steps.step().sample == pos;
        int inputEnd = pos;
        if (tickHere && hostDriven && window > 0)
        {
            auto after = steps;
            after.next();
            const int nextStep = after.done() ? n : after.step().sample;
            inputEnd = juce::jmax (pos, lastChangeUpTo (eventIt, eventEnd, juce::jmin (pos + window, nextStep - 1, n - 1)));
        }

        // Input where a host resumes a pass after running past the loop's end is what it
        // sends at the pass's start.
        const bool joinsCurrentTick = hostDriven && ! walkedAStep && ! tickHere && tickClock.atTick && pos < lateJoinEnd;
        const bool atResume = joinsCurrentTick && plan->resumesPass();

        bool inputChanged = false;
        bool restarted = false;

        // Offline the input is seen only where a tick is looked for (inputEnd is pos there).
        if (offline)
            while (eventIt != eventEnd && (*eventIt).samplePosition < pos)
                ++eventIt;

        while (eventIt != eventEnd && (*eventIt).samplePosition <= inputEnd)
        {
            const int at = (*eventIt).samplePosition;
            auto groupEnd = eventIt;
            while (groupEnd != eventEnd && (*groupEnd).samplePosition == at)
                ++groupEnd;

            inputChanged = takeInput (eventIt, groupEnd, atResume && at == pos, hostPlays, restarted) || inputChanged;
            eventIt = groupEnd;
        }

        if (restarted)
        {
            // A free-running run starts with this input: its ticks from here.
            plan = &tickClock.transport.restartAt (pos);
            steps = plan->steps();
            while (! steps.done() && steps.step().sample < pos)
                steps.next();
            tickClock.atTick = false;
        }

        if (pos == 0 && hostDriven && plan->resumesPass())
            passStart.held = heldNotes.mask;

        // The held chord that waits for the pass's first input starts with it; where the host
        // resumes without a change, or does not resume, it starts now.
        bool heldStartsHere = false;
        if (passStart.heldWaits
            && (inputChanged || ! hostDriven || (pos == 0 && (plan->resumesPass() || plan->jumps() || plan->runStarts()))))
        {
            passStart.heldWaits = false;
            heldStartsHere = ! inputChanged && hostDriven && plan->resumesPass();
        }

        if (! steps.done() && steps.step().sample == pos && ! steps.step().wrap)
        {
            const auto step = steps.step();
            steps.next();
            walkedAStep = true;
            tickClock.tick = step.tick;
            tickClock.firstPlayedTick = step.firstPlayedTick;
            tickClock.atTick = true;

            bool aborted = false;
            processTick (inputEnd, step.tick, offline && steps.done(), outBuffer, preset, aborted);

            if (aborted)
            {
                outBuffer.clear();
                if (! offline)
                    outBuffer.addEvents (midi, 0, -1, 0);
                return outBuffer;
            }
        }
        else if (inputChanged && joinsCurrentTick)
        {
            joinTickLate (pos, tickClock.tick, outBuffer);
        }
        else if (heldStartsHere && heldNotes.pending && tickClock.plays())
        {
            joinTickLate (pos, tickClock.tick, outBuffer);
        }
    }

    midi.clear();

    if (audio != nullptr && synthAudioSource != nullptr)
        synthAudioSource->getNextAudioBlock (juce::AudioSourceChannelInfo (audio, 0, audio->getNumSamples()));

    return outBuffer;
}

bool PluginModel::takeInput (juce::MidiBufferIterator groupBegin, juce::MidiBufferIterator groupEnd, bool atResume,
                             bool hostPlays, bool& restarted)
{
    const bool offline = offlineRendering.load();
    bool inputChanged = false;

    // A note-on followed by a note-off of the same note at the same position cancels both.
    // Where a pass resumes, held notes that are all ended and struck again, and nothing
    // else, are the chord the input sends anew at the pass's start: it sounds on from
    // there, untouched. A chord that changes there joins the tick as a whole.
    std::bitset<128> onSeen, offSeen, changed, cancelled, kept;
    for (auto it = groupBegin; it != groupEnd; ++it)
    {
        const auto m = (*it).getMessage();
        const auto note = (size_t) m.getNoteNumber();
        if (isNoteOn (m))
        {
            onSeen.set (note);
            changed.set (note);
            if (atResume && offSeen.test (note) && heldNotes.isHeld ((int) note))
                kept.set (note);
        }
        else if (isNoteOff (m))
        {
            offSeen.set (note);
            changed.set (note);
            if (onSeen.test (note))
                cancelled.set (note);
        }
        else if (m.isController() && m.getControllerNumber() == 123)
        {
            changed.set();
        }
    }
    kept &= ~cancelled;
    if (kept != changed)
        kept.reset();

    // Page switch by notes 0 to 11
    for (auto it = groupBegin; it != groupEnd; ++it)
    {
        const auto m = (*it).getMessage();
        const int note = m.getNoteNumber();
        if (! isNoteOn (m) || note > 11 || cancelled.test ((size_t) note))
            continue;

        if (note != currentPageNumber)
            informHostAboutChanges();

        if (pageSwitchingEnabled)
        {
            inputChanged = true;
            hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
            currentPageNumber = note;
            if (subProject != nullptr)
                subProject->setPageNumber (note, false);
            postMessage (pageChangeMessage);
        }
    }

    // Input note-offs. A cancelled note's note-on and the note-off after it are ignored; a
    // note-off before them still ends the note that was held.
    std::bitset<128> onBefore;
    for (auto it = groupBegin; it != groupEnd; ++it)
    {
        const auto m = (*it).getMessage();
        const int note = m.getNoteNumber();
        if (isNoteOn (m))
            onBefore.set ((size_t) note);
        if (! isNoteOff (m) || note < 12 || kept.test ((size_t) note)
            || (cancelled.test ((size_t) note) && onBefore.test ((size_t) note)))
            continue;

        for (auto* s : sequencers)
            pluginmodelinternals::removeNoteFromSequencer (*s, note);
        lastInputNoteEventMs = nowMs();
        heldNotes.release (note);
        heldNotes.recomputePending();
        inputChanged = true;
    }

    // Input note-ons and all-notes-off
    for (auto it = groupBegin; it != groupEnd; ++it)
    {
        const auto m = (*it).getMessage();

        if (m.isController() && m.getControllerNumber() == 123)
        {
            for (auto& slot : heldNotes.slots)
                if (slot.held)
                    for (auto* s : sequencers)
                        pluginmodelinternals::removeNoteFromSequencer (*s, slot.entry.note);
            heldNotes.clear();
            heldNotes.pending = false;
            inputChanged = true;
            continue;
        }

        const int note = m.getNoteNumber();
        if (! isNoteOn (m) || note < 12 || m.getVelocity() < 2 || cancelled.test ((size_t) note) || kept.test ((size_t) note))
            continue;

        if (heldNotes.count() == 0 && ! hostPlays && ! offline
            && nowMs() - lastInputNoteEventMs > pluginmodelinternals::freeRunningStopMs)
        {
            // A free-running run starts: the clock from here.
            ticksRestarted();
            restarted = true;
            midiFileRecorder->startRecording (false, 0, 0);
            if (messagePump != nullptr)
                messagePump->idleTimerWanted = true;
        }

        lastInputNoteEventMs = nowMs();

        if (! heldNotes.isHeld (note))
            heldNotes.hold (note, m.getVelocity());

        heldNotes.recomputePending();
        tickClock.ticksSinceNoteOn = 0;
        inputChanged = true;
    }

    return inputChanged;
}

void PluginModel::processTick (int pos, juce::int64 tick, bool lastOfRender,
                               juce::MidiBuffer& out, PatchModel* preset, bool& aborted)
{
    if (abortOfflineRender.load() || (renderCaches.cancellation != nullptr && renderCaches.cancellation->isCancelled()))
    {
        sched_yield();
        aborted = true;
        return;
    }

    if (preset != nullptr && tick == 0)
        setCurrentPageNumber (currentPageNumber, true);

    if (tickClock.ticksSinceNoteOn != -1)
        ++tickClock.ticksSinceNoteOn;

    auto* page = getCurrentPage();
    const int trigger = page->patternTriggerType;
    tickMessages.clearQuick();

    const bool plays = tickClock.plays();

    if (trigger == 2 && plays && unstoppedContinuousSequencer() == nullptr)
        if (auto* s = sequencerPool->acquire (this, page, 2, tick, 127))
            addSequencer (s);

    if (heldNotes.pending && ! passStart.heldWaits)
        startSequencersForPendingNotes (tick);

    if (passStart.open)
    {
        passStart.held = heldNotes.mask;
        passStart.tick = tick;
        passStart.open = false;
    }

    const bool offline = offlineRendering.load();

    if (lastOfRender)
    {
        removeAllInputNotesFromRunningSequencers (true);
        for (auto* s : sequencers)
            if (s->patternTriggerType == 2)
                s->stopped = true;
        ccTickManager->reset();
    }

    if (midiFileRecorder->isRecording)
        midiFileRecorder->tickHasHappened (tick, tickClock.transport.timeSigNumerator(), tickClock.transport.timeSigDenominator());

    // Note-ons held back from the previous tick
    for (int key : deferredNoteOnKeys)
    {
        const int velocity = deferredNoteOns[(size_t) key];
        if (velocity >= 0 && ! offline)
            out.addEvent (juce::MidiMessage (0x90 | (key / 128), key % 128, juce::jmin (127, velocity)), pos);
        deferredNoteOns[(size_t) key] = -1;
    }
    deferredNoteOnKeys.clearQuick();

    endFinishedSequencers();

    if (plays)
        for (auto* s : sequencers)
            s->processNewTick (tick, tickMessages);

    writeTickMessages (pos, out);
    endedAtPassStart.reset();

    pitchBendsRanAtTick = heldNotes.count() > 0;

    if (pitchBendsRanAtTick)
    {
        // Offline, what the pitch-bend jobs send goes to the recorder only.
        if (offline)
            offlineScratch.clear();

        ccTickManager->processTick (offline ? offlineScratch : out, pos, midiFileRecorder.get(),
                                    offline || synthAudioSource == nullptr ? nullptr : &synthAudioSource->midiCollector,
                                    tickClock.sampleRate(), offline ? 0.0 : nowMs());
    }
}

void PluginModel::joinTickLate (int pos, juce::int64 tick, juce::MidiBuffer& out)
{
    // What the tick would have done with this input had it come before it. The sequencers
    // that played the tick already are not played again: their new input counts from their
    // next tick, and those that lost all their input end their notes now.
    if (tickClock.ticksSinceNoteOn == 0)
        tickClock.ticksSinceNoteOn = 1;

    tickMessages.clearQuick();
    const int before = sequencers.size();
    auto* page = getCurrentPage();

    const bool plays = tickClock.plays();

    if (page->patternTriggerType == 2 && plays && unstoppedContinuousSequencer() == nullptr)
        if (auto* s = sequencerPool->acquire (this, page, 2, tick, 127))
            addSequencer (s);

    if (heldNotes.pending)
        startSequencersForPendingNotes (tick);

    // The new sequencers stand at the end and are not finished.
    const int started = sequencers.size() - before;
    endFinishedSequencers();

    if (plays)
        for (int k = sequencers.size() - started; k < sequencers.size(); ++k)
            sequencers.getUnchecked (k)->processNewTick (tick, tickMessages);

    writeTickMessages (pos, out);

    // Input that joins the first tick is what the pass started with.
    if (tick == passStart.tick)
        passStart.held = heldNotes.mask;

    // The pitch-bend jobs take each tick once; they did not run at the tick while nothing was held.
    if (! pitchBendsRanAtTick && heldNotes.count() > 0)
    {
        pitchBendsRanAtTick = true;
        ccTickManager->processTick (out, pos, midiFileRecorder.get(),
                                    synthAudioSource == nullptr ? nullptr : &synthAudioSource->midiCollector,
                                    tickClock.sampleRate(), nowMs());
    }
}

void PluginModel::writeNoteOff (int idx, int pos, bool offline, double timeStamp, double lead, juce::MidiBuffer& out)
{
    const int channel = idx / 128 + 1, note = idx % 128;
    const juce::MidiMessage off (0x80 | channelNibble (channel), note, 0);

    // A note-on still deferred has not reached the host: the host's note is off already,
    // and the note-on is dropped. Only a tick joined late or a loop's wrap finds one; a tick
    // sends the deferred note-ons first.
    const bool onStillDeferred = deferredNoteOns[(size_t) idx] >= 0;
    deferredNoteOns[(size_t) idx] = -1;

    if (! offline)
    {
        if (! onStillDeferred)
            out.addEvent (off, pos);

        if (synthAudioSource != nullptr)
        {
            auto queued = off;
            queued.setTimeStamp (timeStamp);
            synthAudioSource->midiCollector.addMessageToQueue (queued);
        }
    }

    if (midiFileRecorder->isRecording)
        midiFileRecorder->addNoteOff (channel, note, lead);
}

void PluginModel::endSoundingNotes (int pos, juce::MidiBuffer& out)
{
    const bool offline = offlineRendering.load();
    const double timeStamp = offline ? 0.0 : nowMs() * 0.001 + pos / tickClock.sampleRate();

    for (int idx = 0; idx < (int) soundingNotes.size(); ++idx)
    {
        if (! soundingNotes[(size_t) idx].sounding)
            continue;

        writeNoteOff (idx, pos, offline, timeStamp, 0.0, out);
        removeNoteFromPlayingNotes (idx / 128 + 1, idx % 128);
        endedAtPassStart.set ((size_t) idx);
    }

    deferredNoteOnKeys.clearQuick();
}

void PluginModel::endSequencersNow (int pos, juce::MidiBuffer& out)
{
    tickMessages.clearQuick();
    endFinishedSequencers();
    writeTickMessages (pos, out);
}

Sequencer* PluginModel::unstoppedContinuousSequencer() const noexcept
{
    for (auto* s : sequencers)
        if (s->patternTriggerType == 2 && ! s->stopped)
            return s;

    return nullptr;
}

void PluginModel::endFinishedSequencers()
{
    // Finished sequencers end their notes and go back to the pool
    for (int k = 0; k < sequencers.size();)
    {
        auto* s = sequencers.getUnchecked (k);
        const bool finished = s->patternTriggerType == 2 ? s->stopped : s->inputNotes.isEmpty();

        if (finished)
        {
            s->stopAllNotes (tickMessages, 0.0);
            sequencers.remove (k);
            sequencerPool->release (s);
        }
        else
        {
            ++k;
        }
    }
}

void PluginModel::startSequencersForPendingNotes (juce::int64 tick)
{
    // A note that joined a chord sequencer stays pending, so this runs on every tick; while
    // every pending note plays in some sequencer already the visit below changes nothing.
    bool anyToStart = false;
    heldNotes.forEachHeldSlot ([this, &anyToStart] (const HeldInputNotes::Slot& slot)
    {
        if (anyToStart || slot.entry.sequencer != nullptr)
            return;

        for (auto* s : sequencers)
            if (s->inputNotes.contains (slot.entry.note))
                return;

        anyToStart = true;
    });

    if (! anyToStart)
        return;

    auto* page = getCurrentPage();
    const int trigger = page->patternTriggerType;

    heldNotes.forEachInSlotOrder ([&] (InputNote& entry) -> bool
    {
        if (entry.sequencer != nullptr)
            return true;

        for (auto* s : sequencers)
            if (s->inputNotes.contains (entry.note))
                return true;

        if (trigger == 0)
        {
            if (auto* s = sequencerPool->acquire (this, page, 0, tick, entry.velocity))
            {
                s->addInputNote (entry.note, 127);
                addSequencer (s);
                entry.sequencer = s;
            }
        }
        else if (trigger == 1)
        {
            Sequencer* chord = nullptr;
            for (auto* s : sequencers)
                if (s->patternTriggerType == 1 && ! s->inputNotes.isEmpty())
                {
                    chord = s;
                    break;
                }

            if (chord != nullptr)
            {
                chord->addInputNote (entry.note, 127);
            }
            else if (auto* s = sequencerPool->acquire (this, page, 1, tick, entry.velocity))
            {
                addSequencer (s);
                entry.sequencer = s;
                s->addInputNote (entry.note, 127);
            }
        }
        else if (trigger == 2)
        {
            if (auto* continuous = unstoppedContinuousSequencer())
            {
                entry.sequencer = continuous;
                continuous->addInputNote (entry.note, entry.velocity);
            }
            else if (auto* s = sequencerPool->acquire (this, page, 2, tick, entry.velocity))
            {
                addSequencer (s);
                entry.sequencer = s;
                s->addInputNote (entry.note, entry.velocity);
                return false;
            }
        }

        return true;
    });

    heldNotes.recomputePending();
}

void PluginModel::writeTickMessages (int pos, juce::MidiBuffer& out)
{
    if (tickMessages.isEmpty())
        return;

    auto& noteOnIndex = tickKeys.noteOnIndex;
    auto& noteOffIndex = tickKeys.noteOffIndex;
    auto& retrigger = tickKeys.retrigger;
    auto& onKeys = tickKeys.onKeys;
    auto& offKeys = tickKeys.offKeys;
    int numOnKeys = 0, numOffKeys = 0;

    auto keyOf = [this] (const MidiMessageOwner& m) -> ChannelNotePair
    {
        auto* pattern = getPatternModelForId (m.patternId);
        const int channel = pattern != nullptr ? pattern->channel : 1;
        return { juce::jlimit (1, 16, channel), m.message.getNoteNumber() & 0x7f };
    };

    for (int k = 0; k < tickMessages.size(); ++k)
    {
        const auto& m = tickMessages.getReference (k);
        if (! isNoteOn (m.message))
            continue;

        const auto key = keyOf (m);
        const int idx = keyIndex (key);
        const bool wasSounding = isSounding (key);

        if (wasSounding)
            removeNoteFromPlayingNotes (key.channel, key.note);

        soundingNotes[(size_t) idx].sounding = true;
        soundingNotes[(size_t) idx].owner = m;

        if (wasSounding)
        {
            if (noteOffIndex[(size_t) idx] < 0)
                offKeys[(size_t) numOffKeys++] = idx;
            noteOffIndex[(size_t) idx] = k;
        }

        if (noteOnIndex[(size_t) idx] < 0)
            onKeys[(size_t) numOnKeys++] = idx;
        noteOnIndex[(size_t) idx] = k;
    }

    for (int k = 0; k < tickMessages.size(); ++k)
    {
        const auto& m = tickMessages.getReference (k);
        if (! isNoteOff (m.message))
            continue;

        const auto key = keyOf (m);
        const int idx = keyIndex (key);

        if (noteOnIndex[(size_t) idx] >= 0)
        {
            if (! endedAtPassStart.test ((size_t) idx))
                retrigger[(size_t) idx] = true;
            continue;
        }

        auto& sounding = soundingNotes[(size_t) idx];
        if (sounding.sounding && sounding.owner.owner == m.owner && sounding.owner.patternId == m.patternId)
        {
            removeNoteFromPlayingNotes (key.channel, key.note);
            if (noteOffIndex[(size_t) idx] < 0)
            {
                offKeys[(size_t) numOffKeys++] = idx;
                noteOffIndex[(size_t) idx] = k;
            }
        }
    }

    const bool offline = offlineRendering.load();
    const double timeStamp = offline ? 0.0 : nowMs() * 0.001 + pos / tickClock.sampleRate();
    auto* recorder = midiFileRecorder.get();
    const bool recording = recorder->isRecording;

    for (int k = 0; k < numOffKeys; ++k)
    {
        const int idx = offKeys[(size_t) k];
        const auto& m = tickMessages.getReference (noteOffIndex[(size_t) idx]);
        writeNoteOff (idx, pos, offline, timeStamp, m.message.getTimeStamp(), out);
        noteOffIndex[(size_t) idx] = -1;
    }

    for (int k = 0; k < numOnKeys; ++k)
    {
        const int idx = onKeys[(size_t) k];
        const int channel = idx / 128 + 1, note = idx % 128;
        const auto& m = tickMessages.getReference (noteOnIndex[(size_t) idx]);
        const int velocity = juce::jmin (127, (int) m.message.getVelocity());
        const juce::MidiMessage on (0x90 | channelNibble (channel), note, velocity);

        if (retrigger[(size_t) idx])
        {
            if (deferredNoteOns[(size_t) idx] < 0)
                deferredNoteOnKeys.add (idx);
            deferredNoteOns[(size_t) idx] = velocity;
        }
        else if (! offline)
        {
            out.addEvent (on, pos);
        }

        if (! offline && synthAudioSource != nullptr)
        {
            auto queued = on;
            queued.setTimeStamp (timeStamp);
            synthAudioSource->midiCollector.addMessageToQueue (queued);
        }

        if (recording)
            recorder->addNoteOn (channel, note, velocity, m.message.getTimeStamp());

        noteOnIndex[(size_t) idx] = -1;
        retrigger[(size_t) idx] = false;
    }

}
