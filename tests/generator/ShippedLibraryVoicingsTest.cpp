#include "RenderFixture.h"
#include "ShippedPresetRoles.h"

#include "tonalyx/ShippedChordAlgorithms.h"

#include <algorithm>
#include <set>

// The shipped presets over voicings other than the generator's own (chords with a low bass
// and close or open upper voices, inversions, a diminished chord, two chords a bar, 3/4) and
// over the progressions that the shipped chord algorithms write, as the generator prepares
// them. Each preset keeps what its role and its name promise over every one of them.
namespace
{
// A chord of a progression: where it sounds, its notes, bass first, and the pitch class of its
// fifth (the chord's own fifth, diminished in a diminished chord, whatever note the bass is;
// -1 where the table does not say).
struct PlacedChord
{
    int start = 0, end = 0;
    std::vector<int> notes;
    int fifth = -1;
};

struct Progression
{
    juce::String name;
    int beatsPerBar = 4;
    std::vector<PlacedChord> chords;
    int scaleRootNote = 0, scaleNumber = -1;   // the key of a generated progression

    const PlacedChord& chordAt (int tick) const
    {
        for (const auto& chord : chords)
            if (tick < chord.end)
                return chord;

        return chords.back();
    }
};

// A table row: chords of equal length, each with its fifth.
struct Voicing
{
    const char* name;
    int beatsPerBar, chordsPerBar;
    std::vector<std::pair<std::vector<int>, int>> chords;
};

const Voicing voicings[] = {
    { "Am F C G, A minor voiced A2 E3 A3 C4", 4, 1,
      { { { 45, 52, 57, 60 }, 4 }, { { 41, 48, 53, 57 }, 0 }, { { 48, 52, 55, 60 }, 7 }, { { 43, 47, 50, 55 }, 2 } } },
    { "Dm7 G7 Cmaj7 A7 in close voicings", 4, 1,
      { { { 38, 50, 53, 57, 60 }, 9 }, { { 43, 53, 55, 59, 62 }, 2 }, { { 36, 52, 55, 59, 60 }, 7 }, { { 45, 55, 57, 61, 64 }, 4 } } },
    { "Dm7 G7 Cmaj7 A7 in open voicings", 4, 1,
      { { { 38, 57, 60, 65 }, 9 }, { { 43, 59, 62, 65 }, 2 }, { { 36, 55, 59, 64 }, 7 }, { { 45, 61, 64, 67 }, 4 } } },
    { "C/E F/A G/B Am/C, the bass not the root", 4, 1,
      { { { 40, 48, 52, 55, 60 }, 7 }, { { 45, 53, 57, 60 }, 0 }, { { 47, 55, 59, 62 }, 2 }, { { 36, 45, 52, 57 }, 4 } } },
    { "Bdim E7 Am Am, a diminished fifth", 4, 1,
      { { { 47, 50, 53, 59 }, 5 }, { { 40, 50, 56, 59, 64 }, 11 }, { { 45, 52, 57, 60 }, 4 }, { { 45, 52, 57, 60 }, 4 } } },
    { "C G Am F, two chords a bar", 4, 2,
      { { { 36, 48, 52, 55 }, 7 }, { { 43, 50, 55, 59 }, 2 }, { { 45, 52, 57, 60 }, 4 }, { { 41, 48, 53, 57 }, 0 } } },
    { "C F G C in 3/4", 3, 1,
      { { { 36, 48, 52, 55 }, 7 }, { { 41, 48, 53, 57 }, 0 }, { { 43, 50, 55, 59 }, 2 }, { { 36, 48, 52, 55 }, 7 } } },
};

Progression progressionOf (const Voicing& voicing)
{
    Progression progression { voicing.name, voicing.beatsPerBar, {} };
    const int length = voicing.beatsPerBar * 96 / voicing.chordsPerBar;

    for (const auto& [notes, fifth] : voicing.chords)
    {
        const int start = (int) progression.chords.size() * length;
        progression.chords.push_back ({ start, start + length, notes, fifth });
    }

    return progression;
}

using shippedpresets::roleOf;

// The nearest note of a pitch class below a note.
int below (int note, int pitchClass)
{
    const int down = ((note - pitchClass) % 12 + 12) % 12;
    return note - (down == 0 ? 12 : down);
}
}

class ShippedLibraryVoicings : public RenderFixture
{
protected:
    // What one pattern group of a preset plays: a bass line, chord hits or a line above them.
    struct Part
    {
        juce::String name;
        juce::Array<Note> notes;
        bool isBassLine = false;
        bool isChordPart = false;
    };

    // Settings that play the progression at its time signature, in the generator's key or,
    // for a generated progression, in its own.
    RenderSettings settingsOf (const Progression& progression)
    {
        std::vector<Chord> chords;

        for (const auto& chord : progression.chords)
            chords.push_back ({ chord.start, chord.end, chord.notes });

        auto settings = settingsFor (sequenceOf (chords), {});
        settings.numerator = progression.beatsPerBar;
        settings.denominator = 4;

        if (progression.scaleNumber >= 0)
        {
            settings.scaleRootNote = progression.scaleRootNote;
            settings.scaleNumber = progression.scaleNumber;
        }

        return settings;
    }

    juce::Array<Note> render (PatchModel& preset, const RenderSettings& settings)
    {
        preset.isDataGenerated = false;
        auto result = generator().renderNow (preset, settings);
        generator().applyRenderResult (preset, result);
        return notesOf (preset.midiFile);
    }

    // The preset's script with its page's pattern n emptied, so the other pattern plays alone.
    juce::Array<Note> renderWithout (const PatchModel& preset, int pattern, const RenderSettings& settings)
    {
        PatchModel part (&model->getRenderModel(), &generator());
        part.setModelFromScript (preset.script + "\nAction target: " + juce::String (pattern) + "\nAction clearArea: 0, 1, 0\n");
        return render (part, settings);
    }

    // A groove's chord hits and its bass line, each rendered alone; every other preset whole.
    std::vector<Part> partsOf (PatchModel& preset, const RenderSettings& settings)
    {
        const auto role = roleOf (preset);

        if (role == "Groove")
            return { { "its chord hits", renderWithout (preset, 2, settings), false, true },
                     { "its bass line", renderWithout (preset, 1, settings), true, false } };

        return { { "it", render (preset, settings), role == "Bass", role == "Chords" } };
    }

    // Two progressions of every shipped chord algorithm, laid out, tidied and given a bass
    // by the chord-progression model as the generator does with a generated progression;
    // the generator's key and scale are the algorithm's.
    std::vector<Progression> generatedProgressions()
    {
        auto& chords = generator().chordProgressionModel;
        std::vector<Progression> progressions;

        for (const auto& name : ShippedChordAlgorithms::listedNames (chords.generator))
            for (juce::int64 seed = 1; seed <= 2; ++seed)
            {
                juce::MidiFile file;
                file.setTicksPerQuarterNote (96);
                juce::MidiMessageSequence written;
                auto& scale = generator().scaleModel;
                chords.generator.generateChordProgression (name, &file, &written, &scale, false, seed);
                chords.setOriginal (chords.sanitizeChordProgression (written));
                chords.transformOriginalWithPotentialMovements();

                Progression progression { name + ", seed " + juce::String (seed), chords.numerator, {},
                                          scale.rootNote, scale.scaleNumber };
                auto sequence = chords.transformedSequence;
                sequence.updateMatchedPairs();

                for (int i = 0; i < sequence.getNumEvents(); ++i)
                {
                    const auto& m = sequence.getEventPointer (i)->message;

                    if (! m.isNoteOn())
                        continue;

                    const int start = (int) m.getTimeStamp();

                    if (progression.chords.empty() || progression.chords.back().start != start)
                        progression.chords.push_back ({ start, start, {}, -1 });

                    auto& chord = progression.chords.back();
                    chord.end = juce::jmax (chord.end, (int) sequence.getTimeOfMatchingKeyUp (i));
                    chord.notes.push_back (m.getNoteNumber());
                }

                for (size_t i = 0; i + 1 < progression.chords.size(); ++i)
                    progression.chords[i].end = progression.chords[i + 1].start;

                for (auto& chord : progression.chords)
                    std::sort (chord.notes.begin(), chord.notes.end());

                EXPECT_FALSE (progression.chords.empty()) << progression.name;

                if (! progression.chords.empty())
                    progressions.push_back (progression);
            }

        return progressions;
    }

    // Bass lines and a groove's bass stay between C1 and C4, everything else at or below C7;
    // chord hits leave the bass note to the bass, and every note is a note of the chord.
    void checkRegisterAndChordTones (const Progression& progression, const RenderSettings& settings)
    {
        for (auto* preset : generator().patchModels)
            for (const auto& part : partsOf (*preset, settings))
            {
                const auto where = preset->name + ", " + part.name + ", over " + progression.name + ": " + describe (part.notes);
                EXPECT_FALSE (part.notes.isEmpty()) << where;

                for (const auto& note : part.notes)
                {
                    const auto& chord = progression.chordAt (note.start);
                    const auto at = " (" + juce::String (note.pitch) + " at " + juce::String (note.start) + ")";
                    std::set<int> classes;

                    for (int n : chord.notes)
                        classes.insert (n % 12);

                    EXPECT_EQ (classes.count (note.pitch % 12), 1u) << where << at;
                    EXPECT_LE (note.pitch, part.isBassLine ? 60 : 96) << where << at;
                    EXPECT_GE (note.pitch, 24) << where << at;

                    if (part.isChordPart)
                        EXPECT_NE (note.pitch, chord.notes.front()) << where << at << ": the bass note in a chord hit";
                }
            }
    }
};

TEST_F (ShippedLibraryVoicings, EveryPresetKeepsToItsRegisterAndLeavesTheBassToTheBassLine)
{
    ASSERT_GE (generator().patchModels.size(), 60);

    for (const auto& voicing : voicings)
    {
        const auto progression = progressionOf (voicing);
        checkRegisterAndChordTones (progression, settingsOf (progression));
    }
}

TEST_F (ShippedLibraryVoicings, EveryPresetKeepsToItsRegisterOverTheProgressionsOfTheShippedAlgorithms)
{
    ASSERT_GE (generator().patchModels.size(), 60);
    const auto progressions = generatedProgressions();
    ASSERT_GE (progressions.size(), 16u);

    for (const auto& progression : progressions)
        checkRegisterAndChordTones (progression, settingsOf (progression));
}

// "Octave" presets play the bass note's pitch class in two octaves, "Fifth Below" presets the
// bass note's and, under it, the chord's fifth; both notes sound over every voicing.
TEST_F (ShippedLibraryVoicings, OctaveAndFifthPresetsPlayTheIntervalsTheirNamesPromise)
{
    int checked = 0;

    for (auto* preset : generator().patchModels)
    {
        const bool octaves = preset->name.containsIgnoreCase ("octave");
        const bool fifths = preset->name.containsIgnoreCase ("fifth below");

        if (! octaves && ! fifths)
            continue;

        ++checked;

        for (const auto& voicing : voicings)
        {
            const auto progression = progressionOf (voicing);
            const auto notes = render (*preset, settingsOf (progression));
            const auto where = preset->name + " over " + progression.name + ": " + describe (notes);
            bool intervalSounds = false;

            for (const auto& chord : progression.chords)
            {
                juce::Array<int> played;

                for (const auto& note : notes)
                    if (note.start >= chord.start && note.start < chord.end)
                        played.addIfNotAlreadyThere (note.pitch);

                played.sort();
                const auto heard = where + ", chord at " + juce::String (chord.start);
                ASSERT_FALSE (played.isEmpty()) << heard;

                // The bass note's pitch class and its octave; or the bass note's pitch class and,
                // the lower of two notes, the chord's fifth under it.
                const int bass = octaves ? played.getFirst() : played.getLast();
                EXPECT_EQ (bass % 12, chord.notes.front() % 12) << heard;

                if (played.size() > 1)
                    EXPECT_TRUE (played.size() == 2 && played[0] == (octaves ? bass : below (bass, chord.fifth))
                                 && played[1] == (octaves ? bass + 12 : bass)) << heard;

                intervalSounds = intervalSounds || played.size() == 2;
            }

            // With two chords a bar a half-note pattern starts again before its second half.
            if (voicing.chordsPerBar == 1 || octaves)
                EXPECT_TRUE (intervalSounds) << where;
        }
    }

    EXPECT_EQ (checked, 3);
}

// A melody plays on through a chord change: with the chord moved up a whole tone at the half
// bar, the second half plays the notes it plays over the held chord, a whole tone up, instead
// of starting the melody again.
TEST_F (ShippedLibraryVoicings, MelodiesPlayTheirSecondHalfOverTwoChordsABar)
{
    const std::vector<int> chord { 48, 52, 55, 60 };
    std::vector<int> upAWholeTone;

    for (int n : chord)
        upAWholeTone.push_back (n + 2);

    const auto held = progressionOf ({ "C held for a bar", 4, 1, { { chord, 7 } } });
    const auto moved = progressionOf ({ "C, then D at the half bar", 4, 2, { { chord, 7 }, { upAWholeTone, 9 } } });
    int checked = 0;

    for (auto* preset : generator().patchModels)
    {
        if (roleOf (*preset) != "Melody")
            continue;

        const auto overHeld = render (*preset, settingsOf (held));
        const auto overMoved = render (*preset, settingsOf (moved));
        const auto where = preset->name + ": " + describe (overHeld) + " / " + describe (overMoved);
        int secondHalf = 0;

        for (const auto& note : overHeld)
        {
            if (note.start < 192)
                continue;

            ++secondHalf;
            const bool played = std::any_of (overMoved.begin(), overMoved.end(), [&note] (const Note& n)
                                             { return n.start == note.start && n.pitch == note.pitch + 2; });
            EXPECT_TRUE (played) << where << ": " << note.pitch + 2 << " at " << note.start;
        }

        EXPECT_GT (secondHalf, 0) << where;
        ++checked;
    }

    EXPECT_GE (checked, 9);
}
