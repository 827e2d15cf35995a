#include "core/ClockTickManager.h"

#include <cmath>

#include "sound/SynthAudioSource.h"

ClockTickManager::ClockTickManager (double initialSampleRate, double initialBpm, int ticksPerQuarterToUse,
                                    SynthAudioSource* synthToUse, int hostTypeToUse)
    : transport (ticksPerQuarterToUse),
      synth (synthToUse),
      hostType (hostTypeToUse)
{
    transport.prepare (initialSampleRate);
    transport.setTempo (initialBpm);
    // The preset plays by itself: its input is swallowed, so no input waits to join a tick.
    TransportReader::Rules rules;
    rules.samplesAfterFirstQuarter = isLogic();
    rules.takesInput = false;
    transport.setRules (rules);

    // Room for the block's output, so that processBlock does not allocate.
    outputBuffer.ensureSize (outputBytes);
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
    transport.prepare (newSampleRate);

    if (synth != nullptr)
        synth->prepareToPlay (samplesPerBlock, newSampleRate);
}

void ClockTickManager::releaseResources()
{
    if (synth != nullptr)
        synth->releaseResources();
}

void ClockTickManager::takeHostPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    hostCall = position;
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
                message.withTimeStamp (collectorTimeStamp (nowMs, samplePosition, transport.sampleRate())));
    }
}

void ClockTickManager::deliverTick (const TransportReader::Step& step, bool isPlaying, juce::MidiBuffer& output)
{
    // Ticks before tick 0 of a run or pass that starts between quarter notes are not played
    // (Reaper's are).
    if (isPlaying && step.firstPlayedTick < 0 && step.tick < 0 && ! isReaper())
        return;

    if (passStarts && isPlaying)
    {
        passFirstTick = step.tick;
        passStarts = false;
    }

    newTickHasHappened (step.tick, isPlaying ? step.tick - passFirstTick : 0, isPlaying, &output, (double) step.sample);
    lastTick = step.tick;
}

void ClockTickManager::releaseAt (int samplePosition, juce::MidiBuffer& output)
{
    newTickHasHappened (lastTick, 0, false, &output, (double) samplePosition);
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

    const auto& plan = transport.read (hostCall, numSamples);

    if (plan.runStarts())
        passStarts = true;

    if (plan.jumps())
    {
        // The notes of the old position end at once; the next tick starts the pass as a
        // run's first tick does.
        releaseAt (0, output);
        for (auto* subscriber : subscribers)
            subscriber->loopRestartHasHappened();
        passStarts = true;
    }
    else if (plan.moves())
    {
        // What sounds at the old position ends there; the ticks follow the new one.
        releaseAt (0, output);
    }

    for (auto steps = plan.steps(); ! steps.done(); steps.next())
    {
        const auto& step = steps.step();

        if (step.wrap)
        {
            // The next pass starts as the first did: what sounds of the last ends here.
            releaseAt (step.sample, output);
            for (auto* subscriber : subscribers)
                subscriber->loopRestartHasHappened();
            passStarts = true;
            continue;
        }

        deliverTick (step, plan.playing(), output);
    }

    if (blockHook != nullptr && numSamples > 0)
        blockHook->processBlockOutput (*this, numSamples, input, output);

    input.clear();

    if (synth != nullptr && numSamples > 0)
        synth->getNextAudioBlock (juce::AudioSourceChannelInfo (&audio, 0, juce::jmin (numSamples, audio.getNumSamples())));

    return output;
}
