#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <array>

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

// Plays sound fonts through FluidSynth: one synthesiser per font file that loaded,
// one of them current.
//
// Threads: the message thread installs fonts; fonts load on that thread, outside any
// lock that the audio thread could meet. The audio thread takes the current synthesiser
// with acquireCurrentSynth() (lock-free) and gives it back with releaseCurrentSynth();
// an outgoing synthesiser is reset only once the audio thread has let go of it, so no
// note can slip into it after its reset. Cached synthesisers live as long as the source.
class SoundfontAudioSource : public juce::AudioSource
{
public:
    SoundfontAudioSource();
    ~SoundfontAudioSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    // Gain of every cached synthesiser.
    void setGain (float gain);

    // Passes one message to the current synthesiser, on channel 1.
    void processMidi (const juce::MidiMessage& message);
    // The same for the audio thread's walk, with the synthesiser it acquired.
    void processMidi (fluid_synth_t* synth, const juce::uint8* data, int numBytes)
    {
        sendToSynth (synth, data, numBytes, fontWantsRandomModulation.load());
    }

    // Message thread: makes the synthesiser of the file current, loading the font when it
    // is not cached yet. Nothing happens when the file is already the current font file.
    // A font that fails to load leaves no synthesiser current (silence) and is not cached.
    void installFontFile (const juce::File& file);

    // Program change on channel 1 of the current synthesiser.
    void programChange (int program);

    // Audio thread: the synthesiser to use for this block (null: none), and its release.
    fluid_synth_t* acquireCurrentSynth() noexcept;
    void releaseCurrentSynth() noexcept;

    // Renders numSamples of the synthesiser into channels 0 and 1 from startSample;
    // a mono buffer gets the mean of left and right. Adds nothing when synth is null.
    void render (fluid_synth_t* synth, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    fluid_synth_t* getCurrentSynth() const noexcept { return currentSynth.load(); }
    juce::File getFontFile() const { return fontFile; }
    int getNumCachedSynths() const;

private:
    struct Entry
    {
        fluid_settings_t* settings = nullptr;
        fluid_synth_t* synth = nullptr;
    };

    static void sendToSynth (fluid_synth_t* synth, const juce::uint8* data, int numBytes, bool randomModulation);
    void waitUntilAudioThreadLetGoOf (fluid_synth_t* synth);
    static void setSynthSampleRate (fluid_synth_t* synth, double rate);
    // Renders one block (of the prepared size) of the synthesiser on the calling thread,
    // into nothing. A new synthesiser's first render allocates; done here, the audio
    // thread's first block of it does not.
    void renderBlockAside (fluid_synth_t* synth) const;

    juce::CriticalSection lock; // guards the cache; never taken by the audio thread
    std::atomic<fluid_synth_t*> currentSynth { nullptr };
    int polyphony = 256;
    std::atomic<double> sampleRate { -1.0 };
    std::atomic<int> blockSize { 512 };
    juce::File fontFile;
    juce::HashMap<juce::String, Entry> synthsByFile { 101 };

    std::atomic<fluid_synth_t*> synthInUse { nullptr };
    std::atomic<bool> fontWantsRandomModulation { false };
    std::array<float, 1024> scratch {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundfontAudioSource)
};
