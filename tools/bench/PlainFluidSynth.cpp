/*
 * Wraps one FluidSynth synth and its settings object, made in the constructor and freed in the
 * destructor. Raw MIDI bytes go through send into noteOn or noteOff on one fixed channel, and
 * render pulls non-interleaved float stereo from the synth.
 */
#include "PlainFluidSynth.h"

#include <fluidsynth.h>

namespace
{
constexpr int playingChannel = 1; // the preview's FluidSynth channel (counted from 0)
}

PlainFluidSynth::PlainFluidSynth (const juce::File& font, double sampleRate)
{
    settings = new_fluid_settings();
    fluid_settings_setnum (settings, "synth.sample-rate", sampleRate);
    synth = new_fluid_synth (settings);

    // If the synth can't be made, loaded stays false and nothing else is set up.
    if (synth == nullptr)
        return;

    fluid_synth_set_polyphony (synth, 256);
    // The final 1 asks FluidSynth to reset the presets after the load; FLUID_FAILED is what a
    // failed load returns.
    loaded = fluid_synth_sfload (synth, font.getFullPathName().toRawUTF8(), 1) != FLUID_FAILED;
    fluid_synth_set_gain (synth, 1.0f);
    fluid_synth_program_change (synth, playingChannel, 0);
}

PlainFluidSynth::~PlainFluidSynth()
{
    if (synth != nullptr)
        delete_fluid_synth (synth);

    delete_fluid_settings (settings);
}

void PlainFluidSynth::noteOn (int note, int velocity)
{
    // Controller 1 (modulation) is set to 0 before every note.
    fluid_synth_cc (synth, playingChannel, 1, 0);
    fluid_synth_noteon (synth, playingChannel, note, velocity);
}

void PlainFluidSynth::noteOff (int note)
{
    fluid_synth_noteoff (synth, playingChannel, note);
}

void PlainFluidSynth::send (const juce::uint8* data, int numBytes)
{
    // Messages shorter than three bytes or on channel nibble 0x0F are dropped; for example 0x9F 60
    // 100 is ignored, while 0x93 60 100 plays note 60.
    if (numBytes < 3 || (data[0] & 0x0F) == 0x0F)
        return;

    switch (data[0] & 0xF0)
    {
        case 0x90:
            // A note-on with velocity 0 counts as a note-off, as in MIDI running-status practice.
            if (data[2] > 0)
                noteOn (data[1], data[2]);
            else
                noteOff (data[1]);
            break;

        case 0x80:
            noteOff (data[1]);
            break;

        default:
            break;
    }
}

void PlainFluidSynth::render (float* left, float* right, int numSamples)
{
    // Offset 0 and step 1 for each side: left and right are separate buffers of numSamples floats.
    fluid_synth_write_float (synth, numSamples, left, 0, 1, right, 0, 1);
}

int PlainFluidSynth::getNumActiveVoices() const
{
    return synth != nullptr ? fluid_synth_get_active_voice_count (synth) : 0;
}
