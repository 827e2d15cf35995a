/*
 * Checks that PreviewSynthesiser picks the voice to steal exactly as juce::Synthesiser does. Each
 * case strikes notes 60 to 71 on twelve sine voices, applies its releases or pedal moves, and
 * strikes one more note. The set of sounding notes is then compared with the expected set, on both
 * synthesisers. A last test uses two voices whose notes are all protected.
 */
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include "sound/PreviewSynthesiser.h"
#include "sound/SineWaveVoice.h"

namespace
{
using Action = std::function<void (juce::Synthesiser&)>;

struct StealCase
{
    const char* label;
    std::vector<Action> before; // after notes 60 to 71 were struck in that order
    int newNote;
    // The one note of 60 to 71 that must stop; the expected set is the other eleven plus newNote.
    int stolenNote;
};

void PrintTo (const StealCase& c, std::ostream* os) { *os << c.label; }

// Releases with tail-off, and no block is ever rendered here. A released voice therefore stays
// active, and allReleased still expects eleven of the twelve notes sounding.
Action release (int note) { return [note] (juce::Synthesiser& s) { s.noteOff (1, note, 0.0f, true); }; }
Action pedal (bool down) { return [down] (juce::Synthesiser& s) { s.handleSustainPedal (1, down); }; }

std::set<int> soundingNotes (juce::Synthesiser& synth)
{
    std::set<int> notes;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (synth.getVoice (i)->isVoiceActive())
            notes.insert (synth.getVoice (i)->getCurrentlyPlayingNote());
    return notes;
}

std::set<int> playAndSteal (juce::Synthesiser& synth, const StealCase& c)
{
    synth.setCurrentPlaybackSampleRate (44100.0);
    // Twelve voices for the twelve notes, so the new note finds no free voice and must steal one.
    for (int i = 0; i < 12; ++i)
        synth.addVoice (new SineWaveVoice());
    synth.addSound (new SineWaveSound());

    for (int note = 60; note < 72; ++note)
        synth.noteOn (1, note, 1.0f);

    for (auto& action : c.before)
        action (synth);

    synth.noteOn (1, c.newNote, 1.0f);
    return soundingNotes (synth);
}

class SynthVoiceStealing : public ::testing::TestWithParam<StealCase> {};
}

TEST_P (SynthVoiceStealing, StealsByTheFrameworksRule)
{
    const auto c = GetParam();
    PreviewSynthesiser preview;
    juce::Synthesiser framework;

    std::set<int> expected;
    for (int note = 60; note < 72; ++note)
        if (note != c.stolenNote)
            expected.insert (note);
    expected.insert (c.newNote);

    EXPECT_EQ (playAndSteal (preview, c), expected);
    EXPECT_EQ (playAndSteal (framework, c), expected); // the rule is the framework's own
}

// In releasedFirst, 66 is released before 64, yet 64 goes because it was struck earlier. Under the
// pedal, key-up 62 and 63 count as released, and 62 is the older. Once every note is released,
// none is protected, so 60, the oldest, goes.
INSTANTIATE_TEST_SUITE_P (SynthSteal, SynthVoiceStealing, ::testing::Values (
    // lowest (60) and highest (71) held notes are protected; the oldest other goes
    StealCase { "oldestUnprotected", {}, 72, 61 },
    StealCase { "releasedFirst", { release (66), release (64) }, 72, 64 },
    StealCase { "releasedLowIsNotProtected", { release (60) }, 72, 60 },
    StealCase { "keyUpUnderPedal", { pedal (true), release (63), release (62) }, 72, 62 },
    StealCase { "allReleased", { release (60), release (61), release (62), release (63), release (64), release (65),
                                 release (66), release (67), release (68), release (69), release (70), release (71) }, 80, 60 }),
    [] (const auto& info) { return std::string (info.param.label); });

// Notes 40 and 50 fill both voices and are the lowest and highest held. Note 45 takes 50's voice,
// as the expected set {40, 45} shows.
TEST (SynthVoiceStealingEdge, OnlyProtectedVoicesLeftGivesTheHighest)
{
    PreviewSynthesiser synth;
    synth.setCurrentPlaybackSampleRate (44100.0);
    synth.addVoice (new SineWaveVoice());
    synth.addVoice (new SineWaveVoice());
    synth.addSound (new SineWaveSound());

    synth.noteOn (1, 40, 1.0f);
    synth.noteOn (1, 50, 1.0f);
    synth.noteOn (1, 45, 1.0f);

    EXPECT_EQ (soundingNotes (synth), (std::set<int> { 40, 45 }));
}
