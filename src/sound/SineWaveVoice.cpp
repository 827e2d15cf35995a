/*
 * Generates one sine tone per note for the JUCE synthesiser. startNote derives the per-sample
 * phase step and the level, and stopNote either starts a decaying release or silences the voice at
 * once. Both renderNextBlock overloads share one template that adds the tone to every channel. An
 * angleDelta of 0 marks an idle voice; a tailOff of 0 marks a held note.
 */
#include "sound/SineWaveVoice.h"
#include <cmath>

bool SineWaveVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SineWaveSound*> (sound) != nullptr;
}

void SineWaveVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    currentAngle = 0.0;
    tailOff = 0.0;
    // Equal temperament around note 69 at 440 Hz: note 81 gives 880 Hz and note 57 gives 220 Hz.
    const auto frequency = 440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0);
    // Radians per sample: 440 Hz at 44100 Hz steps about 0.0627.
    angleDelta = frequency / getSampleRate() * juce::MathConstants<double>::twoPi;
    level = velocity * 0.15;
}

void SineWaveVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // A release already running goes on unchanged.
        if (tailOff == 0.0)
            tailOff = 1.0;
    }
    else
    {
        clearCurrentNote();
        angleDelta = 0.0;
    }
}

void SineWaveVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    render (outputBuffer, startSample, numSamples);
}

void SineWaveVoice::renderNextBlock (juce::AudioBuffer<double>& outputBuffer, int startSample, int numSamples)
{
    render (outputBuffer, startSample, numSamples);
}

template <typename SampleType>
void SineWaveVoice::render (juce::AudioBuffer<SampleType>& outputBuffer, int startSample, int numSamples)
{
    if (angleDelta == 0.0)
        return;

    const int numChannels = outputBuffer.getNumChannels();

    if (tailOff > 0.0)
    {
        while (--numSamples >= 0)
        {
            const auto value = (SampleType) (std::sin (currentAngle) * level * tailOff);

            for (int ch = 0; ch < numChannels; ++ch)
                outputBuffer.addSample (ch, startSample, value);

            currentAngle += angleDelta;
            ++startSample;
            tailOff *= 0.99;

            // Once the release has fallen to 0.005 the voice is freed, and the zero step makes
            // later blocks return at once.
            if (tailOff <= 0.005)
            {
                clearCurrentNote();
                angleDelta = 0.0;
                break;
            }
        }
    }
    else
    {
        while (--numSamples >= 0)
        {
            const auto value = (SampleType) (std::sin (currentAngle) * level);

            for (int ch = 0; ch < numChannels; ++ch)
                outputBuffer.addSample (ch, startSample, value);

            currentAngle += angleDelta;
            ++startSample;
        }
    }
}
