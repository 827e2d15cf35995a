// The tick clock: its reset, the host's position and tempo, and the stops of playing.
#include "core/PluginModel.h"
#include "core/BlockMidiRoom.h"
#include "core/CcTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModelInternals.h"
#include "core/Sequencer.h"
#include "core/SequencerPool.h"
#include "sound/SynthAudioSource.h"
#include "tools/ResidentMemory.h"

#include <cmath>

void PluginModel::clockReset()
{
    tickClock.transport.reset();
    tickClock.atTick = false;
    ticksRestarted();
}

void PluginModel::ticksRestarted()
{
    if (tickClock.ticksSinceNoteOn >= 0 && tickClock.ticksSinceNoteOn <= 4)
        hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();

    tickClock.ticksSinceNoteOn = -1;

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;
}

void PluginModel::loopWrapped (int pos, juce::MidiBuffer& out, bool heldIsNotThePassesFirst)
{
    ticksRestarted();
    cleanUpPreviousNotesInTransformers();
    endSoundingNotes (pos, out);
    // The held chord starts its sequencers afresh on the pass's first tick, as the first
    // pass's chord did. One that is not the pass's first, in a host that sends that only
    // where it resumes the pass, waits for that input.
    hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
    passStart.heldWaits = heldIsNotThePassesFirst;
}

void PluginModel::jumped (juce::MidiBuffer& out)
{
    // What sounds at the old position ends at once; the held notes start again from the
    // first tick at the new one, as in an instance rolled from there.
    tickClock.ticksSinceNoteOn = -1;
    hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
    ticksRestarted();
    cleanUpPreviousNotesInTransformers();
    endSequencersNow (0, out);
}

void PluginModel::resetClock()
{
    const juce::ScopedLock sl (getCallbackLock());
    clockReset();
}

void PluginModel::prepare (double newSampleRate, int samplesPerBlock)
{
    const juce::ScopedLock sl (getCallbackLock());
    tickClock.transport.prepare (newSampleRate);
    if (synthAudioSource != nullptr)
    {
        synthAudioSource->midiBytesPerBlock = BlockMidiRoom::bytesPerBlock (samplesPerBlock, newSampleRate);
        synthAudioSource->prepareToPlay (samplesPerBlock, tickClock.sampleRate());
    }
    clockReset();

    // Everything the blocks write is made resident here, on the caller's thread: fresh
    // memory would fault page by page on the audio thread as it is first written.
    ResidentMemory::reserve (outBuffer, outputBytesPerBlock (samplesPerBlock, newSampleRate));
    ResidentMemory::reserve (tickMessages, 4096);
    ResidentMemory::reserve (deferredNoteOnKeys, 16 * 128);
    ResidentMemory::reserve (sequencers, SequencerPool::capacity);
    sequencerPool->makeStorageResident();
    ccTickManager->makeStorageResident();
    midiFileRecorder->makeStorageResident();
}

int PluginModel::outputBytesPerBlock (int samplesPerBlock, double sampleRate) noexcept
{
    return BlockMidiRoom::bytesPerBlock (samplesPerBlock, sampleRate) + juce::jmax (8192, samplesPerBlock * 16);
}

void PluginModel::updateTimingFromHost (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    hostCall = position;
}

void PluginModel::hostStopsPlaying()
{
    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();

    // A block only ends the run; the message pump builds its file. An offline render's
    // thread builds it at once, and takes it right after.
    if (offlineRendering.load())
        midiFileRecorder->finalize();
    else
        midiFileRecorder->closeRun();

    tickClock.transport.endRun();
    if (messagePump != nullptr)
        messagePump->idleTimerWanted = false;
    lastInputNoteEventMs = nowMs() - 2000.0;
    tickClock.ticksSinceNoteOn = -1;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::nonHostStopsPlaying()
{
    const juce::ScopedLock sl (getCallbackLock());

    if (tickClock.transport.runUnderway())
        return;

    // The file is built outside the lock that the blocks take (the timer does it at once,
    // the message pump otherwise).
    midiFileRecorder->closeRun();
    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();
    if (messagePump != nullptr)
        messagePump->idleTimerWanted = false;
    stopTimer();
    tickClock.ticksSinceNoteOn = -1;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::timerCallback()
{
    {
        const juce::ScopedLock sl (getCallbackLock());

        if (heldNotes.count() > 0 || tickClock.hostIsPlaying() || offlineRendering.load())
            return;

        if (nowMs() - lastInputNoteEventMs > pluginmodelinternals::freeRunningStopMs)
            nonHostStopsPlaying();
    }

    midiFileRecorder->finishClosedRun();
}
