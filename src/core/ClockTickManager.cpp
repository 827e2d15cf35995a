#include "core/ClockTickManager.h"

#include <cmath>

#include "sound/SynthAudioSource.h"

ClockTickManager::ClockTickManager (double initialSampleRate, double initialBpm, int numerator, int denominator,
                                    int ticksPerQuarterToUse, SynthAudioSource* synthToUse, int hostTypeToUse)
    : synth (synthToUse),
      hostType (hostTypeToUse)
{
    transport.sampleRate = initialSampleRate;
    transport.ticksPerQuarter = ticksPerQuarterToUse > 0 ? ticksPerQuarterToUse : 96;
    transport.hostPosition.bpm = initialBpm > 0.0 ? initialBpm : 120.0;
    transport.hostPosition.timeSigNumerator = numerator;
    transport.hostPosition.timeSigDenominator = denominator;
    transport.setTempo (transport.hostPosition.bpm);
    transport.setRules ({ isLogic() });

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
    transport.sampleRate = newSampleRate;
    transport.setTempo (transport.effectiveTempo);

    if (synth != nullptr)
        synth->prepareToPlay (samplesPerBlock, newSampleRate);

    transport.reset();
}

void ClockTickManager::releaseResources()
{
    if (synth != nullptr)
        synth->releaseResources();
}

void ClockTickManager::takeHostPosition (const juce::AudioPlayHead::CurrentPositionInfo& info, bool hostGavePosition)
{
    hostCall = hostGavePosition ? info : juce::AudioPlayHead::CurrentPositionInfo();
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
                message.withTimeStamp (collectorTimeStamp (nowMs, samplePosition, transport.sampleRate)));
    }
}

void ClockTickManager::deliverTick (int samplePosition, bool isPlaying, juce::MidiBuffer& output)
{
    const auto tick = transport.currentTick;

    // Ticks before tick 0 of a run that started between quarter notes are not played
    // (Reaper's are).
    if (transport.startNotOnQuarter && ! isReaper() && tick < 0)
        return;

    if (previousTick > tick)
        for (auto* subscriber : subscribers)
            subscriber->loopRestartHasHappened();

    newTickHasHappened (tick, tickCount, isPlaying, &output, (double) samplePosition);
    previousTick = tick;
    ++tickCount;
}

void ClockTickManager::releaseAt (int samplePosition, juce::MidiBuffer& output)
{
    newTickHasHappened (transport.currentTick, tickCount, false, &output, (double) samplePosition);
    ++tickCount;
}

juce::MidiBuffer& ClockTickManager::processBlock (int numSamples, juce::MidiBuffer& input, juce::AudioBuffer<float>& audio)
{
    auto& output = outputBuffer;
    output.clear();

    // Incoming notes are swallowed; everything else passes through.
    for (const auto metadata : input)
    {
        if (metadata.numBytes < 1)
            continue;

        const auto status = metadata.data[0] & 0xf0;

        if (status != 0x80 && status != 0x90)
            output.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    const auto& call = transport.beginCall (hostCall, numSamples);

    if (call.runStarts)
    {
        previousTick = -1;
        tickCount = 0;
    }

    if (call.jumps)
    {
        // The notes of the old position end at once; the next tick starts the pass as a
        // run's first tick does.
        releaseAt (0, output);
        for (auto* subscriber : subscribers)
            subscriber->loopRestartHasHappened();
        previousTick = -1;
    }

    for (int i = 0; i < numSamples; ++i)
        if (transport.tickAt (i))
            deliverTick (i, call.playing, output);

    transport.endCall();

    if (blockHook != nullptr && numSamples > 0)
        blockHook->processBlockOutput (*this, numSamples, input, output);

    input.clear();

    if (synth != nullptr && numSamples > 0)
        synth->getNextAudioBlock (juce::AudioSourceChannelInfo (&audio, 0, juce::jmin (numSamples, audio.getNumSamples())));

    return output;
}
