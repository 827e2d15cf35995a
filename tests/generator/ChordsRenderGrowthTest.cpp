// A render over a long chord progression costs in proportion to its chords: the chord
// editor renders the "Chords" preset over whatever progression a MIDI file brought.
#include "generator/RenderFixture.h"
#include "support/ThreadCpuTime.h"

namespace
{
// count chords of four notes, one every eighth note (the chord grid), changing each time.
juce::MidiMessageSequence denseChords (int count)
{
    juce::MidiMessageSequence sequence;

    for (int i = 0; i < count; ++i)
        for (int note : { 36, 48 + i % 5, 52 + i % 3, 55 + i % 4 })
            ChordProgressionModel::addNote (sequence, note, 48.0 * i, 48.0 * (i + 1));

    sequence.updateMatchedPairs();
    return sequence;
}

int noteOnsIn (const juce::MidiFile& file)
{
    int count = 0;

    if (file.getNumTracks() > 0)
        for (const auto* holder : *file.getTrack (0))
            count += holder->message.isNoteOn() ? 1 : 0;

    return count;
}
}

using ChordsRenderGrowth = RenderFixture;

TEST_F (ChordsRenderGrowth, TwiceTheChordsCostAtMostTwoAndAHalfTimesAsMuch)
{
    const int counts[] = { 1500, 3000 };
    std::unique_ptr<PatchModel> presets[2];
    RenderSettings settings[2];
    RenderResult results[2];

    for (int i = 0; i < 2; ++i)
    {
        settings[i] = settingsFor (denseChords (counts[i]));
        presets[i] = makePreset (BuiltInPages::chords());
    }

    const auto render = [&] (int i) { return [&, i] { results[i] = generator().renderNow (*presets[i], settings[i]); }; };
    const auto [smaller, larger] = testenv::leastThreadCpuSecondsByTurns (5, render (0), render (1));
    int notes[2] {};

    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (results[i].rendered);
        notes[i] = noteOnsIn (results[i].midiFile);
    }

    // The chords are replayed (a note in two chords in a row may be held over).
    EXPECT_GT (notes[0], 3 * counts[0]);
    EXPECT_GT (notes[1], 3 * counts[1]);
    EXPECT_LE (larger, 2.5 * smaller) << "costs " << smaller << " s and " << larger << " s";
}
