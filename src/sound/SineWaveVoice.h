#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The sound of the sine instrument: plays every note on every channel.
class SineWaveSound : public juce::SynthesiserSound
{
public:
    ~SineWaveSound() override = default;
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// A plain sine voice at 0.15 x velocity with an exponential release of 528 samples.
class SineWaveVoice : public juce::SynthesiserVoice
{
public:
    ~SineWaveVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    void renderNextBlock (juce::AudioBuffer<double>& outputBuffer, int startSample, int numSamples) override;

    double currentAngle = 0.0;
    double angleDelta = 0.0; // 0: silent
    double level = 0.0;
    double tailOff = 0.0;    // 0: no release running

private:
    template <typename SampleType>
    void render (juce::AudioBuffer<SampleType>& outputBuffer, int startSample, int numSamples);
};
