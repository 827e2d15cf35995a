// The tick clock: its reset, the host's position and tempo, and the stops of playing.
#include "core/PluginModel.h"
#include "core/HostTransport.h"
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
    tickClock.sampleCounter = 0;
    restartClockAt (0);
}

void PluginModel::restartClockAt (juce::uint64 sample)
{
    if (tickClock.ticksSinceNoteOn >= 0 && tickClock.ticksSinceNoteOn <= 4)
        hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();

    tickClock.currentTick = -1;
    tickClock.ticksSinceNoteOn = -1;
    tickClock.nextTickSample = (double) sample;
    tickClock.startPpq = -1.0;
    tickClock.startMayBePreroll = false;
    tickClock.hostTickTaken = false;
    tickClock.hostTickOpen = false;
    // A tick held back for input of the next block belongs to the time line left behind.
    tickClock.hostTickCarried = false;

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;
}

void PluginModel::wrapHostLoop (juce::uint64 sample)
{
    tickClock.loopCount = tickClock.playStarted ? tickClock.loopCount + 1 : 0;
    restartClockAt (sample);
    applyStartPoint (tickClock.hostPosition.ppqLoopStart);
    tickClock.loopShift = tickClock.hostPosition.ppqLoopEnd - tickClock.hostPosition.ppqLoopStart;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::applyStartPoint (double ppq)
{
    constexpr double oneTick = 1.0 / 96.0;
    const bool firstPass = tickClock.loopCount < 1;
    const bool whole = ppq == std::floor (ppq);

    // Within a looping run every pass counts from the loop's start, also where a host
    // resumes a little after it.
    if (const double loopStart = HostTransport::loopStartHolding (tickClock.hostPosition, ppq);
        ! firstPass && loopStart >= 0.0)
    {
        tickClock.startPpq = loopStart;
        if (loopStart != std::floor (loopStart))
            tickClock.startNotOnQuarter = true;
        return;
    }

    if (ppq >= 0.0 && whole)
    {
        tickClock.startPpq = ppq;
        return;
    }

    tickClock.startNotOnQuarter = true;
    // A first call that ends on a quarter note is a host's preroll: the block decides.
    tickClock.startMayBePreroll = firstPass;

    if (ppq >= 0.0)
        tickClock.startPpq = firstPass ? std::floor (ppq) + 1.0 + oneTick : ppq;
    else
        tickClock.startPpq = firstPass ? oneTick : ppq;
}

void PluginModel::resetClock()
{
    const juce::ScopedLock sl (getCallbackLock());
    clockReset();
}

void PluginModel::prepare (double newSampleRate, int samplesPerBlock)
{
    const juce::ScopedLock sl (getCallbackLock());
    tickClock.sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    if (synthAudioSource != nullptr)
        synthAudioSource->prepareToPlay (samplesPerBlock, tickClock.sampleRate);
    clockReset();

    // Everything the blocks write is made resident here, on the caller's thread: fresh
    // memory would fault page by page on the audio thread as it is first written.
    ResidentMemory::reserve (outBuffer, juce::jmax (8192, samplesPerBlock * 16));
    ResidentMemory::reserve (tickMessages, 4096);
    ResidentMemory::reserve (deferredNoteOnKeys, 16 * 128);
    ResidentMemory::reserve (sequencers, SequencerPool::capacity);
    sequencerPool->makeStorageResident();
    ccTickManager->makeStorageResident();
    midiFileRecorder->makeStorageResident();
}

void PluginModel::updateTimingFromHost (bool gotPosition, const juce::AudioPlayHead::CurrentPositionInfo& info)
{
    tickClock.hostPosition = gotPosition ? info : defaultHostPosition();

    tickClock.setTempo ((gotPosition && info.bpm > 0.0) ? info.bpm : 120.0);

    tickClock.passResumes = false;

    if (HostTransport::continuesPastLoopEnd (tickClock.hostPosition, tickClock.loopShift))
    {
        tickClock.hostPosition.ppqPosition -= tickClock.loopShift;
    }
    else
    {
        tickClock.passResumes = tickClock.loopShift > 0.0 && tickClock.hostPosition.isPlaying;
        tickClock.loopShift = 0.0;
    }

    if (! gotPosition || ! tickClock.hostPosition.isPlaying || offlineRendering.load())
        return;

    const double ppq = tickClock.hostPosition.ppqPosition;

    // A host whose every position of the run lies on its rounding grid rounds them: input
    // on a tick may then reach us in the block after the one in which the tick began.
    const double gridPoints = ppq / TickClock::hostRoundingQuarters;
    const bool onGrid = std::abs (gridPoints - std::round (gridPoints)) < 1.0e-6;
    tickClock.hostRoundsPosition = onGrid && (tickClock.hostRoundsPosition || ! tickClock.playStarted);

    if (tickClock.startPpq < 0.0)
        applyStartPoint (ppq);

    const double rel = ppq - tickClock.startPpq;

    if ((double) (juce::int32) tickClock.currentTick / 96.0 - 0.5 > rel)
    {
        tickClock.loopCount = tickClock.playStarted ? tickClock.loopCount + 1 : 0;
        clockReset();
        applyStartPoint (ppq);
        cleanUpPreviousNotesInTransformers();
        return;
    }

    if (tickClock.currentTick >= 0)
    {
        const juce::int64 d = (juce::int64) (rel * 96.0) - (tickClock.nextTickSample == 0.0 ? 1 : 0) - tickClock.currentTick;
        if (d > 0)
            tickClock.nextTickSample = (double) tickClock.sampleCounter;
        else if (d < 0)
            tickClock.nextTickSample += tickClock.samplesPerTick;
    }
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

    tickClock.playStarted = false;
    if (messagePump != nullptr)
        messagePump->idleTimerWanted = false;
    lastInputNoteEventMs = nowMs() - 2000.0;
    tickClock.ticksSinceNoteOn = -1;
    tickClock.loopCount = 0;
    tickClock.startNotOnQuarter = false;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::nonHostStopsPlaying()
{
    const juce::ScopedLock sl (getCallbackLock());

    if (tickClock.playStarted)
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
    tickClock.loopCount = 0;
    tickClock.startNotOnQuarter = false;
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
