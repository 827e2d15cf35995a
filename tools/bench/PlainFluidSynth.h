#pragma once

#include <juce_core/juce_core.h>

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

// The floor of the sound-font figures: FluidSynth on its own, set up as the preview
// synthesiser sets up a font (sample rate, polyphony 256, gain 1, program 0), playing on
// the same FluidSynth channel and rendering whole blocks with fluid_synth_write_float.
class PlainFluidSynth
{
public:
    PlainFluidSynth (const juce::File& font, double sampleRate);
    ~PlainFluidSynth();

    bool isLoaded() const noexcept { return loaded; }

    void noteOn (int note, int velocity);
    void noteOff (int note);
    // A MIDI message as the preview passes it on: note messages of every channel but the
    // sixteenth (which stays silent) play on the one channel; other messages are left out.
    void send (const juce::uint8* data, int numBytes);
    void render (float* left, float* right, int numSamples);
    int getNumActiveVoices() const;

private:
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE (PlainFluidSynth)
};
