/*
 * Gives the sound tests a shared base: a fixture that owns a fresh pair of temporary base folders,
 * builds prepared SynthAudioSource objects on them, drops generated sine fonts or the system piano
 * font into the user or shared sounds folder, and reads back FluidSynth state and measured pitch
 * or level. A test normally adds its fonts first and then calls makeFontSynth, since the font is
 * looked up when the sound is chosen. MessageLog and deliverMessages let a test collect broadcast
 * messages once the posted ones have been delivered.
 */
#pragma once

#include <gtest/gtest.h>
#include <fluidsynth.h>
#include <memory>
#include "sound/SoundTestSupport.h"
#include "sound/SynthAudioSource.h"
#include "support/PumpUntil.h"

namespace soundtest
{
// Collects the messages that a broadcaster sends.
struct MessageLog : juce::ActionListener
{
    // Every message received, in arrival order; duplicates are kept.
    juce::StringArray messages;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
};

// Lets queued broadcasts arrive.
inline void deliverMessages()
{
    // Fails the current test, without stopping it, when the posted messages could not be
    // delivered.
    EXPECT_TRUE (testenv::deliverPostedMessages());
}

class SoundFixture : public ::testing::Test
{
protected:
    // Created with the fixture and deleted with it, so every test starts with empty sounds
    // folders.
    TempBaseFolders base;

    // The source is prepared before it is returned, so it can render straight away at the given
    // block size and rate.
    std::unique_ptr<SynthAudioSource> makeSynth (int blockSize = 512, double sampleRate = 44100.0)
    {
        auto synth = std::make_unique<SynthAudioSource> (base.folders());
        synth->prepareToPlay (blockSize, sampleRate);
        return synth;
    }

    // Writes into the shared sounds folder when shared is set and into the user sounds folder
    // otherwise; the returned file is where the font landed.
    juce::File addSineFont (const juce::String& fileName, bool shared = false, SineFontOptions options = {})
    {
        auto file = (shared ? base.sharedSounds() : base.userSounds()).getChildFile (fileName);
        writeSineFont (file, options);
        return file;
    }

    // Copies the system General MIDI font into the user sounds folder under the name that the
    // lookup falls back to.
    juce::File addGrandPiano (const juce::String& fileName = "Grand Piano.sf2")
    {
        auto file = base.userSounds().getChildFile (fileName);
        systemPianoFont().copyFileTo (file);
        return file;
    }

    // The source playing the sound font of the given name.
    std::unique_ptr<SynthAudioSource> makeFontSynth (const juce::String& name, int blockSize = 512, double sampleRate = 44100.0)
    {
        // The name has to be set before setUsingSoundFontSound, which reads soundName to find and
        // load the font.
        auto synth = makeSynth (blockSize, sampleRate);
        synth->soundName = name;
        synth->setUsingSoundFontSound();
        return synth;
    }

    // Asks FluidSynth for the preset on its channel 1, which is where the tests expect incoming
    // MIDI channels to land.
    static int programOnChannel1 (SynthAudioSource& synth)
    {
        int fontId = 0, bank = 0, preset = -1;
        fluid_synth_get_program (synth.soundfontSource.getCurrentSynth(), 1, &fontId, &bank, &preset);
        return preset;
    }

    // Gives 0 when no FluidSynth instance is loaded, for example after a broken font, instead of
    // passing a null synth on.
    static int activeFontVoices (SynthAudioSource& synth)
    {
        auto* fs = synth.soundfontSource.getCurrentSynth();
        return fs != nullptr ? fluid_synth_get_active_voice_count (fs) : 0;
    }

    // Frequency and level of channel 0 over [from, from + length).
    static double frequencyOf (const juce::AudioBuffer<float>& audio, int channel, int from, int length, double sampleRate = 44100.0)
    {
        // Reads length samples starting at from on the given channel.
        return estimateFrequency (audio.getReadPointer (channel, from), length, sampleRate);
    }

    static double rmsOf (const juce::AudioBuffer<float>& audio, int channel, int from, int length)
    {
        return rms (audio.getReadPointer (channel, from), length);
    }
};
}
