// The preview synthesiser heard through the headless host.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "storage/LoadSave.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

using namespace hosttest;

// The demo's state switches the piano on (flavour "1", as in the demo): while the pattern plays the audio is well above
// silence, and once every note has ended (plus the sound's release) it falls silent.
TEST (PreviewSoundHost, PianoSoundsWhileNotesPlayAndFallsSilentAfter)
{
    auto dir = workFolder();
    const auto wav = dir.getChildFile ("out.wav");
    const auto mid = dir.getChildFile ("out.mid");
    const auto soundOn = juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/sound-on.xml");

    // the chord is held for four bars (8 s at 120 bpm); two bars of silence follow
    const auto run = runHost ({ "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                                "--state-xml", soundOn.getFullPathName(), "--bpm", "120", "--bars", "6",
                                "--out-midi", mid.getFullPathName(), "--out-wav", wav.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // the instance installed the factory piano into this test's home before it played
    const auto sounds = LoadSave::dataDirectory().getChildFile ("sounds");
    EXPECT_TRUE (sounds.getChildFile ("Grand Piano.sf2").existsAsFile()) << sounds.getFullPathName();

    const auto audio = readWavAudio (wav);
    ASSERT_EQ (audio.getNumChannels(), 2);
    const int bar = 88200; // samples of one 4/4 bar at 120 bpm and 44.1 kHz
    ASSERT_GE (audio.getNumSamples(), 6 * bar);

    const auto out = readMidi (mid);
    ASSERT_TRUE (out.readOk);
    ASSERT_FALSE (out.noteEvents().empty());
    int lastNoteTick = 0;
    for (const auto& e : out.noteEvents())
        lastNoteTick = std::max (lastNoteTick, e.tick);
    EXPECT_LT (lastNoteTick, 4 * 384 + 1);

    for (int b = 0; b < 4; ++b)
        EXPECT_GT (rms (audio, b * bar, bar), 0.01) << "bar " << b + 1 << " should sound";

    // a second after the last note-off the piano's release has died away
    const int quietFrom = 4 * bar + 44100;
    EXPECT_LT (rms (audio, quietFrom, audio.getNumSamples() - quietFrom), 1.0e-4);
    EXPECT_LT (audio.getMagnitude (quietFrom, audio.getNumSamples() - quietFrom), 1.0e-3f);
}
