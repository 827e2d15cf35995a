#include "core/ClockTickManager.h"

#include <cmath>

#include "core/HostTransport.h"
#include "sound/SynthAudioSource.h"

ClockTickManager::ClockTickManager (double initialSampleRate, double initialBpm, int numerator, int denominator,
                                    int ticksPerQuarterToUse, SynthAudioSource* synthToUse, int hostTypeToUse)
    : sampleRate (initialSampleRate),
      bpm (initialBpm > 0.0 ? initialBpm : 120.0),
      ticksPerQuarter (ticksPerQuarterToUse > 0 ? ticksPerQuarterToUse : 96),
      synth (synthToUse),
      hostType (hostTypeToUse)
{
    position.bpm = bpm;
    position.timeSigNumerator = numerator;
    position.timeSigDenominator = denominator;
    updateTickLengths();

    // Room for the block's output, so that processBlock does not allocate.
    outputBuffer.ensureSize (32768);
    tickMessages.ensureStorageAllocated (maxMessagesPerTick);
}

bool ClockTickManager::isLogic() const noexcept  { return hostType == juce::PluginHostType::AppleLogic; }
bool ClockTickManager::isReaper() const noexcept { return hostType == juce::PluginHostType::Reaper; }

void ClockTickManager::addClockTickSubscriber (ClockTickSubscriber* subscriber)
{
    if (subscriber != nullptr)
        subscribers.addIfNotAlreadyThere (subscriber);
}

void ClockTickManager::prepare (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;

    if (synth != nullptr)
        synth->prepareToPlay (samplesPerBlock, sampleRate);

    sampleCounter = 0;
    resetTicks();
    startPpq = -1.0;
}

void ClockTickManager::resetTicks()
{
    currentTick = -1;
    positionTickTaken = false;
    lastTickSample = 0.0;
    nextTickSample = 0.0;
}

void ClockTickManager::releaseResources()
{
    if (synth != nullptr)
        synth->releaseResources();
}

void ClockTickManager::updateTickLengths()
{
    const double samplesPerQuarter = sampleRate * 60.0 / bpm;
    samplesPerTick = samplesPerQuarter / ticksPerQuarter;
    quartersPerSample = 1.0 / samplesPerQuarter;
}

void ClockTickManager::setStartPosition (double ppq)
{
    const double oneTick = 1.0 / ticksPerQuarter;
    const bool firstPass = loopCount <= 0;
    startPpq = ppq;
    startMayBePreroll = false;

    // Within a looping run every pass counts from the loop's start, also where a host
    // resumes a little after it.
    if (const double loopStart = HostTransport::loopStartHolding (position, ppq); ! firstPass && loopStart >= 0.0)
        startPpq = ppq = loopStart;

    // A run that starts between quarter notes (or in a count-in) has its tick 0 one tick
    // after the next quarter; within a looping run the loop start itself is tick 0. A first
    // call that ends on a quarter note is a host's preroll: the block decides.
    if (ppq < 0.0)
    {
        startNotOnQuarter = true;
        startMayBePreroll = firstPass;
        if (firstPass)
            startPpq = oneTick;
    }
    else if (ppq != std::floor (ppq))
    {
        startNotOnQuarter = true;
        startMayBePreroll = firstPass;
        if (firstPass)
            startPpq = std::floor (ppq) + 1.0 + oneTick;
    }

    if (isReaper())
        startNotOnQuarter = false;
}

void ClockTickManager::takeHostPosition (const juce::AudioPlayHead::CurrentPositionInfo& info, bool hostGavePosition)
{
    if (hostGavePosition)
        position = info;
    else
        position = juce::AudioPlayHead::CurrentPositionInfo();

    bpm = position.bpm > 0.0 ? position.bpm : 120.0;
    updateTickLengths();

    if (HostTransport::continuesPastLoopEnd (position, loopShift))
        position.ppqPosition -= loopShift;
    else
        loopShift = 0.0;

    if (! hostGavePosition || ! position.isPlaying)
        return;

    const double ppq = position.ppqPosition;

    // Every new run of the transport starts as a roll from its position does, however
    // short the stop before it: the ticks count from there, not from the stopped clock.
    if (! runStarted)
    {
        sampleCounter = 0;
        resetTicks();
        startPpq = -1.0;
    }

    if (startPpq < 0.0)
        setStartPosition (ppq);

    const double relative = ppq - startPpq;

    if ((double) currentTick / ticksPerQuarter - 0.5 > relative)
    {
        // The host went back by more than half a quarter note: a loop restart.
        loopCount = runStarted ? loopCount + 1 : 0;
        sampleCounter = 0;
        resetTicks();
        setStartPosition (ppq);
    }
    else if (currentTick >= 0)
    {
        // Keep the sample clock in step with the host's position.
        const auto expected = (juce::int64) (relative / (1.0 / ticksPerQuarter)) - (nextTickSample == 0.0 ? 1 : 0);
        const auto d = expected - currentTick;

        if (d > 0)
            nextTickSample = (double) sampleCounter;
        else if (d < 0)
            nextTickSample += samplesPerTick;
    }
}

double ClockTickManager::collectorTimeStamp (double nowMs, double samplePosition, double rate) noexcept
{
    return nowMs * 0.001 + samplePosition / rate;
}

void ClockTickManager::newTickHasHappened (juce::int64 tick, juce::int64 count, bool isPlaying,
                                           juce::MidiBuffer* output, double samplePosition)
{
    for (auto* subscriber : subscribers)
    {
        tickMessages.clearQuick();
        subscriber->newTickHasHappened (tick, count, isPlaying, output, samplePosition, -1000, tickMessages);

        emit (tickMessages, output, samplePosition);
    }
}

void ClockTickManager::emit (const juce::Array<juce::MidiMessage>& messages, juce::MidiBuffer* output, double samplePosition)
{
    if (messages.isEmpty())
        return;

    const double nowMs = juce::Time::getMillisecondCounterHiRes();

    for (const auto& message : messages)
    {
        if (output != nullptr)
            output->addEvent (message, (int) samplePosition);

        if (synth != nullptr)
            synth->midiCollector.addMessageToQueue (
                message.withTimeStamp (collectorTimeStamp (nowMs, samplePosition, sampleRate)));
    }
}

void ClockTickManager::deliverTick (int samplePosition, bool isPlaying, juce::MidiBuffer& output)
{
    // Ticks before tick 0 of a run that started between quarter notes are not played.
    if (startNotOnQuarter && currentTick < 0)
        return;

    if (previousTick > currentTick)
        for (auto* subscriber : subscribers)
            subscriber->loopRestartHasHappened();

    newTickHasHappened (currentTick, tickCount, isPlaying, &output, (double) samplePosition);
    previousTick = currentTick;
    ++tickCount;
}

juce::MidiBuffer& ClockTickManager::processBlock (int numSamples, juce::MidiBuffer& input, juce::AudioBuffer<float>& audio)
{
    auto& output = outputBuffer;
    output.clear();

    // Logic's position is followed only for the first quarter note of a run; after that,
    // and after a loop restart, the ticks come from the sample clock.
    const bool useSampleClock = isLogic() && (currentTick > 95 || loopCount > 0);

    // Incoming notes are swallowed; everything else passes through.
    for (const auto metadata : input)
    {
        if (metadata.numBytes < 1)
            continue;

        const auto status = metadata.data[0] & 0xf0;

        if (status != 0x80 && status != 0x90)
            output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    const bool isPlaying = position.isPlaying;

    if (isPlaying && ! runStarted)
    {
        loopCount = 0;
        currentTick = -1;
        positionTickTaken = false;
        previousTick = -1;
        tickCount = 0;
        runStarted = true;
    }

    // A host that compensates latency rolls its first stretch before where the transport
    // starts, in a call of its own that ends there. A run whose first call ends on a quarter
    // note (within the host's rounding) starts there as one that starts on it, its first tick
    // where the position reaches it; a run whose first call ends elsewhere really starts
    // between quarter notes (or in a count-in).
    bool prerollBlock = false;

    if (startMayBePreroll)
    {
        startMayBePreroll = false;
        const double target = isPlaying && ! useSampleClock
                                ? HostTransport::prerollTarget (position.ppqPosition, numSamples, quartersPerSample)
                                : -1.0;
        if (target >= 0.0)
        {
            prerollBlock = true;
            startPpq = target;
        }
    }

    double relative = position.ppqPosition - startPpq;
    const double oneTick = 1.0 / ticksPerQuarter;

    // Where the position passes the end of the loop the host reports, the next pass begins.
    const int wrapAt = isPlaying && ! useSampleClock
                         ? HostTransport::loopWrapSample (position, numSamples, quartersPerSample,
                                                          startPpq + (double) currentTick * oneTick)
                         : -1;

    for (int i = 0; i < numSamples; ++i)
    {
        const double s = (double) (sampleCounter + (juce::uint64) i);
        bool newTick = false;

        if (i == wrapAt)
        {
            loopCount = runStarted ? loopCount + 1 : 0;
            resetTicks();
            nextTickSample = s;
            setStartPosition (position.ppqLoopStart);
            relative = position.ppqPosition - position.ppqLoopEnd;
            loopShift = position.ppqLoopEnd - position.ppqLoopStart;
            prerollBlock = false;
        }

        if (! useSampleClock && isPlaying)
        {
            const auto t = (juce::int64) ((quartersPerSample * i + relative) / oneTick);

            // A host that rounds its position may begin a block a little before where the
            // last one ended: a lower tick is no new one. Only a jump back of more than half
            // a quarter note (takeHostPosition) lets the ticks start again.
            if (t != currentTick && (! positionTickTaken || t > currentTick)
                && ! (prerollBlock && quartersPerSample * i + relative < 0.0))
            {
                currentTick = t;
                positionTickTaken = true;
                newTick = true;
            }

            if (s >= nextTickSample)
            {
                lastTickSample = s;
                nextTickSample += samplesPerTick;
            }
        }
        else if (s >= nextTickSample && (! useSampleClock || isPlaying || runStarted))
        {
            lastTickSample = s;
            ++currentTick;
            newTick = true;
            nextTickSample += samplesPerTick;
        }

        if (newTick)
            deliverTick (i, isPlaying, output);
    }

    sampleCounter += (juce::uint64) juce::jmax (0, numSamples);

    if (blockHook != nullptr && numSamples > 0)
        blockHook->processBlockOutput (*this, numSamples, input, output);

    input.clear();

    if (synth != nullptr && numSamples > 0)
        synth->getNextAudioBlock (juce::AudioSourceChannelInfo (&audio, 0, juce::jmin (numSamples, audio.getNumSamples())));

    if (! isPlaying && runStarted)
    {
        runStarted = false;
        loopCount = 0;
        startNotOnQuarter = false;

        // Logic's clock stands still while stopped, so its subscribers get a last tick to
        // end their notes.
        if (isLogic())
            newTickHasHappened (currentTick, tickCount, false, &output, (double) juce::jmax (0, numSamples - 1));
    }

    return output;
}
