#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <memory>

class SynthAudioSource;
struct SoundFontFolders;

namespace soundtest
{
// Sample rate of the test font's sample: 440 Hz is then exactly 100 samples per period.
constexpr int fontSampleRate = 44000;

struct SineFontOptions
{
    bool compressed = false;   // Ogg Vorbis samples (".sf3" form)
    int numFrames = 44000;     // length of the sine sample
};

// A small sound font built here: one 440 Hz sine sample with original key 69.
// Preset 0 plays it at its own pitch (note 69 sounds 440 Hz); preset 5 plays it with
// root key 57, an octave higher (note 69 sounds 880 Hz). The sf2 form loops the sample.
juce::MemoryBlock makeSineFont (const SineFontOptions& options = {});
void writeSineFont (const juce::File& file, const SineFontOptions& options = {});

// The General MIDI font of the system (program 0 is a piano).
juce::File systemPianoFont();

// Frequency of the strongest period in the signal, by normalised autocorrelation.
double estimateFrequency (const float* samples, int numSamples, double sampleRate,
                          double minHz = 50.0, double maxHz = 2000.0);

double rms (const float* samples, int numSamples);
float peak (const float* samples, int numSamples);

// A user and a shared base folder in a fresh temporary folder, deleted afterwards.
struct TempBaseFolders
{
    TempBaseFolders();
    ~TempBaseFolders();

    SoundFontFolders folders() const;
    juce::File userSounds() const;
    juce::File sharedSounds() const;

    juce::File root;
};

// Queues a message into the source's collector, time-stamped just ahead of now.
void queue (SynthAudioSource& synth, juce::MidiMessage message);

// Renders totalSamples through the source in blocks of blockSize into a fresh buffer.
juce::AudioBuffer<float> renderBlocks (SynthAudioSource& synth, int numChannels, int blockSize, int totalSamples);
}
