// The generator plug-in's chord preview heard through tonalyx-host.
#include <gtest/gtest.h>

#include "support/HostRunner.h"

using namespace hosttest;

// A restored state on the chord page previews the progression in time with the host: the
// bundle's audio sounds while the host plays and falls silent once it has stopped.
TEST (GeneratorPreviewHost, ChordPreviewSoundsWhileTheHostPlaysAndStopsWithIt)
{
    const auto dir = workFolder();
    juce::XmlElement state ("Generator");
    state.createNewChildElement ("general")->setAttribute ("currentPageIndex", 1);
    state.createNewChildElement ("chordProgression")->setAttribute (
        "midiFile", "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N48,100:0|N52,100:0|N55,100:0|n48:384|n52:384|n55:384|"
                    "N45,100:384|N57,100:384|N60,100:384|n45:768|n57:768|n60:768|;");
    const auto stateFile = dir.getChildFile ("S.xml");
    ASSERT_TRUE (state.writeTo (stateFile));
    const auto wav = dir.getChildFile ("W.wav");

    const auto run = runHost ({ "--plugin", bundle ("2").getFullPathName(), "--state-xml", stateFile.getFullPathName(),
                                "--bars", "4", "--out-wav", wav.getFullPathName(), "--tail-ms", "4000" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("warning")) << run.output;

    const auto audio = readWavAudio (wav);
    ASSERT_EQ (audio.getNumChannels(), 2);
    const int bar = 88200; // one 4/4 bar at 120 bpm and 44.1 kHz
    ASSERT_EQ (audio.getNumSamples(), 4 * bar + 176400);

    // The loop of two bars plays in every bar after the first tick.
    for (int b = 0; b < 4; ++b)
        EXPECT_GT (rms (audio, b * bar, bar), 0.005) << "bar " << b + 1 << " should sound";

    // The host stops after bar 4: the notes end and, after the release, all is silent.
    const int quietFrom = 4 * bar + 88200;
    EXPECT_LT (rms (audio, quietFrom, audio.getNumSamples() - quietFrom), 1.0e-4);
}

// A fresh generator has no chord progression: a run over some bars gives nothing, and the
// host says why on stderr while the run itself still succeeds.
TEST (GeneratorPreviewHost, ABarsRunThatGivesNothingIsWarnedAbout)
{
    const auto dir = workFolder();
    const auto wav = dir.getChildFile ("W.wav");
    const auto midi = dir.getChildFile ("M.mid");

    const auto run = runHost ({ "--plugin", bundle ("2").getFullPathName(), "--bars", "2", "--tail-ms", "0",
                                "--out-wav", wav.getFullPathName(), "--out-midi", midi.getFullPathName() }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.value ("midiEventsOut"), "0") << run.output;

    const auto warnings = run.linesStartingWith ("tonalyx-host: warning: ");
    ASSERT_EQ (warnings.size(), 1) << run.output;
    EXPECT_TRUE (warnings[0].contains ("no MIDI and no sound in 2 bars")) << warnings[0];
    EXPECT_TRUE (warnings[0].contains ("confirmed with OK")) << warnings[0];
    EXPECT_TRUE (wav.existsAsFile());
}
