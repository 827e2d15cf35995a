// The demo of `make run`: the main product plays a generated chord pattern over the
// shipped progression (C, A minor, F, G; one bar each, looped twice).
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

using namespace hosttest;

TEST (DemoHost, GeneratedPatternFollowsEachChordOfTheProgression)
{
    auto dir = workFolder();
    const juce::File source (TONALYX_SOURCE_DIR);
    const auto mid = dir.getChildFile ("demo.mid");

    const auto run = runHost ({ "--plugin", bundle ("1").getFullPathName(),
                                "--midi", source.getChildFile ("resources/demo/progression.mid").getFullPathName(),
                                "--state-xml", source.getChildFile ("resources/demo/sound-on.xml").getFullPathName(),
                                "--bpm", "120", "--loop-bars", "4", "--bars", "8",
                                "--out-midi", mid.getFullPathName(),
                                "--out-wav", dir.getChildFile ("demo.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto out = readMidi (mid);
    ASSERT_TRUE (out.readOk);

    // pitch classes of C major, A minor, F major and G major
    const std::set<int> chords[] = { { 0, 4, 7 }, { 9, 0, 4 }, { 5, 9, 0 }, { 7, 11, 2 } };
    const int roots[] = { 0, 9, 5, 7 };
    // the new instance's first pattern plays one note at a time; a generated chord row
    // strikes several notes of the chord together
    std::map<int, int> noteOnsAtTick;

    for (int bar = 0; bar < 8; ++bar)
    {
        std::set<int> played;
        int noteOns = 0;

        for (const auto& e : out.noteEvents())
            if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0 && e.tick >= bar * 384 && e.tick < (bar + 1) * 384)
            {
                played.insert (e.bytes[1] % 12);
                ++noteOns;
                ++noteOnsAtTick[e.tick];
            }

        const auto& chord = chords[bar % 4];
        SCOPED_TRACE ("bar " + std::to_string (bar + 1));
        EXPECT_GT (noteOns, 0);
        EXPECT_TRUE (played.count (roots[bar % 4]) > 0);
        for (int pc : played)
            EXPECT_TRUE (chord.count (pc) > 0) << "pitch class " << pc << " is not in the bar's chord";
    }

    const bool chordsStruck = std::any_of (noteOnsAtTick.begin(), noteOnsAtTick.end(),
                                           [] (const auto& entry) { return entry.second >= 2; });
    EXPECT_TRUE (chordsStruck) << "the page was not generated";
}
