#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>

#include "sound/PreviewSynthesiser.h"
#include "sound/SineWaveVoice.h"
#include "sound/SoundfontAudioSource.h"
#include "tools/LockFreeHandover.h"

// The two base folders whose "data"/"sounds" folders hold the sound fonts: the product's
// base folder in the user's documents and the one in the documents shared by all users.
struct SoundFontFolders
{
    juce::File userBaseFolder;
    juce::File sharedBaseFolder;

    juce::File userSoundsFolder() const { return soundsFolderOf (userBaseFolder); }
    juce::File sharedSoundsFolder() const { return soundsFolderOf (sharedBaseFolder); }

private:
    static juce::File soundsFolderOf (const juce::File& base)
    {
        // An unset folder stands for none (its children would land in the root folder).
        if (base.getFullPathName().isEmpty())
            return {};

        return base.getChildFile ("data").getChildFile ("sounds");
    }
};

// The preview synthesiser: renders the generated MIDI with a sine voice or a sound font.
// soundMode: 0 off, 2 sine, 3 sound font. Every change of sound broadcasts "synthChange".
//
// Threads: the message thread switches sounds and sets the public fields; the audio thread
// runs getNextAudioBlock and queues into midiCollector. The audio thread never waits for a
// sound font to load: until a new font is ready it goes on with the sound it had.
// Every note-off reaches both instruments in every state, so that no note hangs when the
// sound is switched off, or to the other instrument, and back.
class SynthAudioSource : public juce::AudioSource,
                         public juce::ActionBroadcaster
{
public:
    static constexpr const char* synthChangeMessage = "synthChange";
    explicit SynthAudioSource (const SoundFontFolders& folders);
    ~SynthAudioSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    // 0 off, 2 sine, 1 or 3 sound font (sine when no sound font was found at construction).
    void setSoundNumber (int number);
    void setUsingSineWaveSound();
    // Plays the sound font named by soundName; falls back to "Grand Piano", then to the sine.
    void setUsingSoundFontSound();
    // Brings back a saved sound: the sound number as setSoundNumber takes it, then the name
    // at unity preview gain; a sound font plays the named sound at once.
    void restoreSound (int number, const juce::String& name);
    // The sound names in the sounds folders, sorted ignoring case.
    juce::StringArray getAvailableSoundFontNames();

    // Sets the output gain's target to volumeGain x previewGain; the audio thread takes
    // it at its next block. Call after changing either factor.
    void updateOutputGainTarget();
    float getOutputGainTarget() const noexcept { return outputGainTarget.load(); }
    // Recomputes the high-pass coefficients from highPassCutoff and highPassQ at the
    // prepared sample rate. Call after changing either. The audio thread takes them over
    // at its next block, by atomic exchange.
    void updateHighPassCoefficients();
    double getSampleRate() const noexcept { return currentSampleRate.load(); }

    juce::MidiMessageCollector midiCollector;
    // Room for a block's MIDI in the collector and the block's own buffer, in bytes; set
    // before prepareToPlay.
    int midiBytesPerBlock = 8192;
    juce::StringArray soundFontNames;
    juce::String soundName { "Grand Piano" };
    double soundFontGain = 1.0;
    PreviewSynthesiser synthesiser;                 // the sine instrument
    std::array<juce::IIRFilter, 2> highPass;         // one per output channel; audio thread once prepared
    juce::LinearSmoothedValue<float> outputGain;     // audio thread only (see updateOutputGainTarget)
    SoundfontAudioSource soundfontSource;
    std::atomic<bool> suspended { true };
    std::atomic<int> soundMode { 0 };
    int subProjectKind = 0;
    // Set on the message thread; read by prepareToPlay, which a host may call from its own.
    std::atomic<float> volumeGain { 1.0f };
    std::atomic<float> previewGain { 1.0f };
    std::atomic<double> highPassCutoff { 71.0 };
    std::atomic<double> highPassQ { 0.42 };

    static constexpr int numSineVoices = 12;

    // The walk of a sound-font block: renders up to each MIDI event and hands the event
    // over, never in pieces shorter than 32 samples after the first split.
    // render (int start, int numSamples); handOver (const juce::MidiMessageMetadata&).
    template <typename RenderFn, typename HandOverFn>
    static void walkSoundFontBlock (const juce::MidiBuffer& midi, int numSamples, RenderFn&& render, HandOverFn&& handOver)
    {
        int position = 0;
        int remaining = numSamples;
        bool first = true;
        auto it = midi.cbegin();
        const auto end = midi.cend();

        while (remaining > 0)
        {
            if (it == end)
            {
                render (position, remaining);
                break;
            }

            const auto event = *it;
            const int gap = event.samplePosition - position;

            if (gap >= remaining)
            {
                render (position, remaining);
                handOver (event);
                ++it;
                break;
            }

            if (gap < (first ? 1 : 32))
            {
                handOver (event);
                ++it;
                continue;
            }

            render (position, gap);
            handOver (event);
            ++it;
            first = false;
            position = event.samplePosition;
            remaining -= gap;
        }

        for (; it != end; ++it)
            handOver (*it);
    }

private:
    void passNoteOffs (fluid_synth_t* fontSynth, bool toSine);
    void noteOffToSine (const juce::uint8* data);

    SoundFontFolders folders;
    // Set by prepareToPlay on the host's thread; read by the message thread's coefficients.
    std::atomic<double> currentSampleRate { 44100.0 };
    std::atomic<float> outputGainTarget { 0.0f };
    LockFreeHandover<juce::IIRCoefficients> highPassCoefficients;
    juce::MidiBuffer blockMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthAudioSource)
};
