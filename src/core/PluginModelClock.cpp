// The tick clock: its reset, the host's position and tempo, and the stops of playing.
#include "core/PluginModel.h"
#include "core/CcTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModelInternals.h"
#include "core/Sequencer.h"
#include "core/SequencerPool.h"
#include "sound/SynthAudioSource.h"
#include "tools/ResidentMemory.h"

void PluginModel::clockReset()
{
    if (ticksSinceNoteOn >= 0 && ticksSinceNoteOn <= 4)
        hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();

    sampleCounter = 0;
    currentTick = -1;
    ticksSinceNoteOn = -1;
    nextTickSample = 0.0;
    startPpq = -1.0;

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;
}

void PluginModel::resetClock()
{
    const juce::ScopedLock sl (getCallbackLock());
    clockReset();
}

void PluginModel::prepare (double newSampleRate, int samplesPerBlock)
{
    const juce::ScopedLock sl (getCallbackLock());
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    if (synthAudioSource != nullptr)
        synthAudioSource->prepareToPlay (samplesPerBlock, sampleRate);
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
    hostPosition = gotPosition ? info : defaultHostPosition();

    effectiveTempo = (gotPosition && info.bpm > 0.0) ? info.bpm : 120.0;
    samplesPerTick = sampleRate * 60.0 / effectiveTempo / ticksPerQuarter;
    quartersPerSample = effectiveTempo / (sampleRate * 60.0);

    if (! gotPosition || ! hostPosition.isPlaying || offlineRendering.load())
        return;

    const double ppq = hostPosition.ppqPosition;
    constexpr double oneTick = 1.0 / 96.0;

    auto applyStartPoint = [this, ppq, oneTick]
    {
        if (ppq >= 0.0 && ppq == std::floor (ppq))
        {
            startPpq = ppq;
        }
        else if (ppq >= 0.0)
        {
            startNotOnQuarter = true;
            startPpq = loopCount < 1 ? std::floor (ppq) + 1.0 + oneTick : ppq;
        }
        else
        {
            startNotOnQuarter = true;
            startPpq = loopCount < 1 ? oneTick : ppq;
        }
    };

    if (startPpq < 0.0)
        applyStartPoint();

    const double rel = ppq - startPpq;

    if ((double) (juce::int32) currentTick / 96.0 - 0.5 > rel)
    {
        loopCount = playStarted ? loopCount + 1 : 0;
        clockReset();
        applyStartPoint();
        cleanUpPreviousNotesInTransformers();
        return;
    }

    if (currentTick >= 0)
    {
        const juce::int64 d = (juce::int64) (rel * 96.0) - (nextTickSample == 0.0 ? 1 : 0) - currentTick;
        if (d > 0)
            nextTickSample = (double) sampleCounter;
        else if (d < 0)
            nextTickSample += samplesPerTick;
    }
}

void PluginModel::hostStopsPlaying()
{
    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();
    midiFileRecorder->finalize();
    playStarted = false;
    if (messagePump != nullptr)
        messagePump->idleTimerWanted = false;
    lastInputNoteEventMs = nowMs() - 2000.0;
    ticksSinceNoteOn = -1;
    loopCount = 0;
    startNotOnQuarter = false;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::nonHostStopsPlaying()
{
    const juce::ScopedLock sl (getCallbackLock());

    if (playStarted)
        return;

    midiFileRecorder->finalize();
    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();
    if (messagePump != nullptr)
        messagePump->idleTimerWanted = false;
    stopTimer();
    ticksSinceNoteOn = -1;
    loopCount = 0;
    startNotOnQuarter = false;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::timerCallback()
{
    const juce::ScopedLock sl (getCallbackLock());

    if (getNumHeldInputNotes() > 0 || hostIsPlaying() || offlineRendering.load())
        return;

    if (nowMs() - lastInputNoteEventMs > pluginmodelinternals::freeRunningStopMs)
        nonHostStopsPlaying();
}
