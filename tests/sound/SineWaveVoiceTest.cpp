/*
 * Tests SineWaveVoice against closed forms. A started note adds 0.15 x velocity times a sine of
 * its pitch to every channel, starting from phase zero, with the phase carried across blocks. A
 * tail-off stop scales the output by a further 0.99 each sample, then ends the note with
 * angleDelta zero. A stop without tail-off is silent at once, and the voice accepts only
 * SineWaveSound.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "sound/SineWaveVoice.h"

namespace
{
struct SineCase
{
    int note;
    float velocity;
    double sampleRate;
    double frequency; // 440 x 2^((note - 69) / 12)
    double amplitude; // 0.15 x velocity
};

void PrintTo (const SineCase& c, std::ostream* os) { *os << "note " << c.note << " at " << c.sampleRate; }

class SynthSineVoiceNotes : public ::testing::TestWithParam<SineCase> {};

// Sample k of a note started at phase zero. For example, 440 Hz at 44100 gives, at k = 1, 0.15 x
// sin(2π x 440 / 44100), about 0.0094.
double expectedSample (const SineCase& c, int k)
{
    return c.amplitude * std::sin (juce::MathConstants<double>::twoPi * c.frequency * k / c.sampleRate);
}
}

TEST_P (SynthSineVoiceNotes, NoteIsASineOfItsPitchAndVelocityOnEveryChannel)
{
    const auto c = GetParam();
    SineWaveVoice voice;
    SineWaveSound sound;
    voice.setCurrentPlaybackSampleRate (c.sampleRate);
    voice.startNote (c.note, c.velocity, &sound, 8192);

    // The two blocks of 1000 fill one 2000-sample buffer, so buffer sample k is note sample k.
    juce::AudioBuffer<float> buffer (2, 2000);
    buffer.clear();
    voice.renderNextBlock (buffer, 0, 1000);
    voice.renderNextBlock (buffer, 1000, 1000); // phase carries over between blocks

    for (int k = 0; k < 2000; ++k)
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR (buffer.getSample (ch, k), expectedSample (c, k), 2e-5) << "sample " << k;
}

INSTANTIATE_TEST_SUITE_P (SynthNotes, SynthSineVoiceNotes, ::testing::Values (
    SineCase { 69, 1.0f, 44100.0, 440.0, 0.15 },
    SineCase { 57, 0.5f, 48000.0, 220.0, 0.075 },
    SineCase { 81, 0.2f, 44100.0, 880.0, 0.03 }));

TEST (SynthSineVoice, VoiceAddsToWhatTheBufferHolds)
{
    SineWaveVoice voice;
    SineWaveSound sound;
    voice.setCurrentPlaybackSampleRate (44100.0);
    voice.startNote (69, 1.0f, &sound, 8192);

    juce::AudioBuffer<float> buffer (1, 100);
    buffer.clear();
    for (int k = 0; k < 100; ++k)
        buffer.setSample (0, k, 1.0f);

    // Only samples 10 to 59 are written, so samples 9 and 60 keep 1.0. Sample 11 is the note's
    // second sample: 1.0 plus 0.15 times the sine of one step.
    voice.renderNextBlock (buffer, 10, 50);

    EXPECT_FLOAT_EQ (buffer.getSample (0, 9), 1.0f);
    EXPECT_NEAR (buffer.getSample (0, 11), 1.0 + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 440.0 / 44100.0), 1e-6);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 60), 1.0f);
}

TEST (SynthSineVoice, ReleaseFadesByPoint99PerSampleAndEndsAfter528Samples)
{
    SineWaveVoice voice;
    SineWaveSound sound;
    voice.setCurrentPlaybackSampleRate (44100.0);
    voice.startNote (69, 1.0f, &sound, 8192);

    juce::AudioBuffer<float> buffer (1, 1000);
    buffer.clear();
    voice.renderNextBlock (buffer, 0, 10);
    // The stop comes after 10 samples, so the phase resumes at step 10 and release sample j
    // carries the factor 0.99^j.
    voice.stopNote (0.0f, true);
    buffer.clear();
    voice.renderNextBlock (buffer, 0, 1000);

    const double step = juce::MathConstants<double>::twoPi * 440.0 / 44100.0;

    // 0.99^527 > 0.005 >= 0.99^528: the last sounding sample is number 527.
    for (int j = 0; j < 528; ++j)
        ASSERT_NEAR (buffer.getSample (0, j), 0.15 * std::pow (0.99, j) * std::sin (step * (10 + j)), 1e-6) << j;

    for (int j = 528; j < 1000; ++j)
        ASSERT_EQ (buffer.getSample (0, j), 0.0f) << j;

    EXPECT_EQ (voice.angleDelta, 0.0);
}

TEST (SynthSineVoice, SecondStopDuringReleaseDoesNotRestartIt)
{
    SineWaveVoice voice;
    SineWaveSound sound;
    voice.setCurrentPlaybackSampleRate (44100.0);
    voice.startNote (69, 1.0f, &sound, 8192);
    voice.stopNote (0.0f, true);

    juce::AudioBuffer<float> buffer (1, 600);
    buffer.clear();
    voice.renderNextBlock (buffer, 0, 100);
    // A second stop 100 samples into the release does not reset the fade. Buffer sample 300
    // therefore still carries 0.99^300, and sample 528 is already silent.
    voice.stopNote (0.0f, true);
    voice.renderNextBlock (buffer, 100, 500);

    EXPECT_EQ (voice.angleDelta, 0.0); // ended 528 samples after the first stop
    const double step = juce::MathConstants<double>::twoPi * 440.0 / 44100.0;
    EXPECT_NEAR (buffer.getSample (0, 300), 0.15 * std::pow (0.99, 300) * std::sin (step * 300), 1e-6);
    EXPECT_EQ (buffer.getSample (0, 528), 0.0f);
}

TEST (SynthSineVoice, StopWithoutTailOffSilencesAtOnce)
{
    SineWaveVoice voice;
    SineWaveSound sound;
    voice.setCurrentPlaybackSampleRate (44100.0);
    voice.startNote (60, 1.0f, &sound, 8192);
    voice.stopNote (0.0f, false);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    voice.renderNextBlock (buffer, 0, 256);

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST (SynthSineVoice, PlaysOnlyTheSineSound)
{
    // This sound applies to every note and channel, so only the voice's own type check can reject
    // it.
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    SineWaveVoice voice;
    SineWaveSound sine;
    OtherSound other;

    EXPECT_TRUE (voice.canPlaySound (&sine));
    EXPECT_FALSE (voice.canPlaySound (&other));
    EXPECT_TRUE (sine.appliesToNote (0) && sine.appliesToNote (127));
    EXPECT_TRUE (sine.appliesToChannel (1) && sine.appliesToChannel (16));
}
