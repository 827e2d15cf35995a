#include "sound/SoundfontAudioSource.h"
#include "sound/OneThreadRegions.h"
#include <fluidsynth.h>
#include <vector>

namespace
{
constexpr int playingChannel = 1; // FluidSynth counts from 0: the second MIDI channel, melodic

// Its reverb and chorus must not make a team on the audio thread in every block; when they
// would, it is said once.
void bindRegionsInPlace()
{
    static std::atomic<bool> said { false };
    const auto binding = OneThreadRegions::bindInPlace();

    if (binding == OneThreadRegions::Binding::unavailable && ! said.exchange (true))
        juce::Logger::writeToLog (juce::String ("Preview synthesiser: ") + OneThreadRegions::describe (binding)
                                  + "; its reverb and chorus make heap calls on the audio thread");
}
}

SoundfontAudioSource::SoundfontAudioSource()
{
    setGain (1.0f);
}

SoundfontAudioSource::~SoundfontAudioSource()
{
    currentSynth.store (nullptr);

    const juce::ScopedLock sl (lock);

    for (juce::HashMap<juce::String, Entry>::Iterator it (synthsByFile); it.next();)
    {
        delete_fluid_synth (it.getValue().synth);
        delete_fluid_settings (it.getValue().settings);
    }

    synthsByFile.clear();
}

void SoundfontAudioSource::setSynthSampleRate (fluid_synth_t* synth, double rate)
{
    // The classic setter is the only way to change the rate of a synthesiser that
    // already holds its font; the host never renders while it prepares.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    fluid_synth_set_sample_rate (synth, (float) rate);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void SoundfontAudioSource::renderBlockAside (fluid_synth_t* synth) const
{
    std::vector<float> left ((size_t) blockSize.load()), right ((size_t) blockSize.load());
    fluid_synth_write_float (synth, blockSize.load(), left.data(), 0, 1, right.data(), 0, 1);
}

void SoundfontAudioSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    const juce::ScopedLock sl (lock);
    sampleRate.store (newSampleRate);

    if (samplesPerBlockExpected > 0)
        blockSize.store (samplesPerBlockExpected);

    for (juce::HashMap<juce::String, Entry>::Iterator it (synthsByFile); it.next();)
        setSynthSampleRate (it.getValue().synth, newSampleRate);
}

void SoundfontAudioSource::releaseResources()
{
    const juce::ScopedLock sl (lock);

    for (juce::HashMap<juce::String, Entry>::Iterator it (synthsByFile); it.next();)
        fluid_synth_system_reset (it.getValue().synth);
}

void SoundfontAudioSource::setGain (float gain)
{
    const juce::ScopedLock sl (lock);

    for (juce::HashMap<juce::String, Entry>::Iterator it (synthsByFile); it.next();)
        fluid_synth_set_gain (it.getValue().synth, gain);
}

int SoundfontAudioSource::getNumCachedSynths() const
{
    const juce::ScopedLock sl (lock);
    return synthsByFile.size();
}

void SoundfontAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    info.clearActiveBufferRegion();

    if (info.buffer == nullptr || info.numSamples <= 0)
        return;

    auto* synth = acquireCurrentSynth();
    render (synth, *info.buffer, info.startSample, info.numSamples);
    releaseCurrentSynth();
}

fluid_synth_t* SoundfontAudioSource::acquireCurrentSynth() noexcept
{
    // Publish what we are about to use, then check that it is still current: once the
    // message thread has swapped and sees another pointer here, the old one is free.
    auto* synth = currentSynth.load();

    for (;;)
    {
        synthInUse.store (synth);
        auto* again = currentSynth.load();

        if (again == synth)
            return synth;

        synth = again;
    }
}

void SoundfontAudioSource::releaseCurrentSynth() noexcept
{
    synthInUse.store (nullptr);
}

void SoundfontAudioSource::waitUntilAudioThreadLetGoOf (fluid_synth_t* synth)
{
    // At most one block; the limit only guards against an audio thread that hung.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0;

    while (synthInUse.load() == synth && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (1);
}

void SoundfontAudioSource::render (fluid_synth_t* synth, juce::AudioBuffer<float>& buffer,
                                   int startSample, int numSamples) noexcept
{
    if (synth == nullptr || numSamples <= 0 || buffer.getNumChannels() == 0)
        return;

    if (buffer.getNumChannels() >= 2)
    {
        fluid_synth_write_float (synth, numSamples,
                                 buffer.getWritePointer (0, startSample), 0, 1,
                                 buffer.getWritePointer (1, startSample), 0, 1);
        return;
    }

    // Mono: right goes into the scratch, the channel gets the mean of both.
    auto* mono = buffer.getWritePointer (0, startSample);

    for (int done = 0; done < numSamples;)
    {
        const int n = juce::jmin (numSamples - done, (int) scratch.size());
        fluid_synth_write_float (synth, n, mono + done, 0, 1, scratch.data(), 0, 1);
        juce::FloatVectorOperations::add (mono + done, scratch.data(), n);
        juce::FloatVectorOperations::multiply (mono + done, 0.5f, n);
        done += n;
    }
}

void SoundfontAudioSource::processMidi (const juce::MidiMessage& message)
{
    processMidi (currentSynth.load(), message.getRawData(), message.getRawDataSize());
}

void SoundfontAudioSource::sendToSynth (fluid_synth_t* synth, const juce::uint8* raw, int size, bool randomModulation)
{
    if (synth == nullptr || raw == nullptr || size < 1)
        return;

    const int s = raw[0];
    const int d1 = size > 1 ? raw[1] : 0;
    const int d2 = size > 2 ? raw[2] : 0;

    // MIDI channel 16 stays silent.
    if (s < 0xF0 && (s & 0x0F) == 0x0F)
        return;

    switch (s & 0xF0)
    {
        case 0x90:
            if (size < 3)
                return;

            if (d2 > 0)
            {
                const int modulation = randomModulation ? juce::Random().nextInt (64) : 0;
                fluid_synth_cc (synth, playingChannel, 1, modulation);
                fluid_synth_noteon (synth, playingChannel, d1, d2);
            }
            else
            {
                fluid_synth_noteoff (synth, playingChannel, d1);
            }
            break;

        case 0x80:
            if (size >= 2)
                fluid_synth_noteoff (synth, playingChannel, d1);
            break;

        case 0xE0:
            if (size >= 3)
                fluid_synth_pitch_bend (synth, playingChannel, d2 * 128 + d1);
            break;

        case 0xD0:
            if (size >= 2)
                fluid_synth_channel_pressure (synth, playingChannel, d1);
            break;

        case 0xB0:
            if (size >= 3)
                fluid_synth_cc (synth, playingChannel, d1, d2);
            break;

        default:
            break; // polyphonic pressure, program change and system messages
    }
}

void SoundfontAudioSource::installFontFile (const juce::File& file)
{
    // juce::File compares with the file system's own letter-case rule.
    if (file == fontFile)
        return;

    fontFile = file;
    fontWantsRandomModulation.store (file.getFileName().contains ("psylead01"));

    if (! file.existsAsFile())
        return;

    const auto key = file.getFullPathName();
    fluid_synth_t* next = nullptr;

    {
        const juce::ScopedLock sl (lock);

        if (synthsByFile.contains (key))
            next = synthsByFile[key].synth;
    }

    if (next == nullptr)
    {
        bindRegionsInPlace();

        // Load outside the lock: the audio thread keeps playing what it has meanwhile.
        Entry entry;
        entry.settings = new_fluid_settings();

        const double rateAtCreation = sampleRate.load();

        if (rateAtCreation > 0)
            fluid_settings_setnum (entry.settings, "synth.sample-rate", rateAtCreation);

        entry.synth = new_fluid_synth (entry.settings);

        if (entry.synth != nullptr)
        {
            fluid_synth_set_polyphony (entry.synth, polyphony);
            const int id = fluid_synth_sfload (entry.synth, key.toRawUTF8(), 1);
            fluid_synth_set_gain (entry.synth, 1.0f);

            if (id != FLUID_FAILED)
            {
                const juce::ScopedLock sl (lock);

                // The host may have prepared a new rate while the font loaded.
                if (sampleRate.load() > 0 && sampleRate.load() != rateAtCreation)
                    setSynthSampleRate (entry.synth, sampleRate.load());

                // Its first block is rendered here, before the audio thread sees it.
                renderBlockAside (entry.synth);
                synthsByFile.set (key, entry);
                next = entry.synth;
            }
        }

        if (next == nullptr)
        {
            // Never seen by the audio thread, so it can go at once.
            if (entry.synth != nullptr)
                delete_fluid_synth (entry.synth);

            delete_fluid_settings (entry.settings);
        }
    }

    auto* outgoing = currentSynth.exchange (next);

    if (outgoing != nullptr && outgoing != next)
    {
        waitUntilAudioThreadLetGoOf (outgoing);
        fluid_synth_system_reset (outgoing);
    }
}

void SoundfontAudioSource::programChange (int program)
{
    if (auto* synth = currentSynth.load())
        fluid_synth_program_change (synth, playingChannel, program);
}
