#include "RenderFixture.h"

#include <algorithm>
#include <set>

// The shipped presets over voicings other than the generator's own: chords with a low bass
// and close or open upper voices, inversions, a diminished chord, two chords a bar and 3/4.
// Each preset keeps what its role and its name promise over every one of them.
namespace
{
// A chord of a table: its notes, bass first, and the pitch class of its fifth (the chord's
// own fifth, diminished in a diminished chord, whatever note the bass is).
struct VoicedChord
{
    std::vector<int> notes;
    int fifth = 0;
};

struct Voicing
{
    const char* name;
    int beatsPerBar = 4;
    int chordsPerBar = 1;
    std::vector<VoicedChord> chords;

    int chordLength() const { return beatsPerBar * 96 / chordsPerBar; }
    const VoicedChord& chordAt (int tick) const { return chords[(size_t) juce::jlimit (0, (int) chords.size() - 1, tick / chordLength())]; }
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

const juce::StringArray roles { "Chords", "Bass", "Arpeggio", "Melody", "Groove" };

juce::String roleOf (const PatchModel& preset)
{
    for (const auto& role : roles)
        if (preset.tags.contains (role))
            return role;

    return {};
}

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

    juce::Array<Note> render (PatchModel& preset, const Voicing& voicing)
    {
        std::vector<Chord> chords;
        const int length = voicing.chordLength();

        for (size_t i = 0; i < voicing.chords.size(); ++i)
            chords.push_back ({ (int) i * length, (int) (i + 1) * length, voicing.chords[i].notes });

        auto settings = settingsFor (sequenceOf (chords), {});
        settings.numerator = voicing.beatsPerBar;
        settings.denominator = 4;
        preset.isDataGenerated = false;
        auto result = generator().renderNow (preset, settings);
        generator().applyRenderResult (preset, result);
        return notesOf (preset.midiFile);
    }

    // The preset's script with its page's pattern n emptied, so the other pattern plays alone.
    juce::Array<Note> renderWithout (const PatchModel& preset, int pattern, const Voicing& voicing)
    {
        PatchModel part (model.get(), &generator());
        part.setModelFromScript (preset.script + "\nAction target: " + juce::String (pattern) + "\nAction clearArea: 0, 1, 0\n");
        return render (part, voicing);
    }

    // A groove's chord hits and its bass line, each rendered alone; every other preset whole.
    std::vector<Part> partsOf (PatchModel& preset, const Voicing& voicing)
    {
        const auto role = roleOf (preset);

        if (role == "Groove")
            return { { "its chord hits", renderWithout (preset, 2, voicing), false, true },
                     { "its bass line", renderWithout (preset, 1, voicing), true, false } };

        return { { "it", render (preset, voicing), role == "Bass", role == "Chords" } };
    }
};

// Bass lines and a groove's bass stay at or below C4, everything else at or below C7;
// chord hits leave the bass note to the bass, and every note is a note of the chord.
TEST_F (ShippedLibraryVoicings, EveryPresetKeepsToItsRegisterAndLeavesTheBassToTheBassLine)
{
    ASSERT_GE (generator().patchModels.size(), 60);

    for (const auto& voicing : voicings)
        for (auto* preset : generator().patchModels)
            for (const auto& part : partsOf (*preset, voicing))
            {
                const auto where = preset->name + ", " + part.name + ", over " + voicing.name + ": " + describe (part.notes);
                EXPECT_FALSE (part.notes.isEmpty()) << where;

                for (const auto& note : part.notes)
                {
                    const auto& chord = voicing.chordAt (note.start);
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

// "Octave" presets play the bass note and the octave above it, "Fifth Below" presets the
// bass note and the chord's fifth under it; both notes sound over every voicing.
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
            const auto notes = render (*preset, voicing);
            const auto where = preset->name + " over " + voicing.name + ": " + describe (notes);
            bool bassSounds = false, otherSounds = false;

            for (const auto& note : notes)
            {
                const auto& chord = voicing.chordAt (note.start);
                const int bass = chord.notes.front();
                const int other = octaves ? bass + 12 : below (bass, chord.fifth);

                EXPECT_TRUE (note.pitch == bass || note.pitch == other)
                    << where << " (" << note.pitch << " at " << note.start << ", expected " << bass << " or " << other << ")";
                bassSounds = bassSounds || note.pitch == bass;
                otherSounds = otherSounds || note.pitch == other;
            }

            EXPECT_TRUE (bassSounds) << where;

            // With two chords a bar a half-note pattern starts again before its second half.
            if (voicing.chordsPerBar == 1 || octaves)
                EXPECT_TRUE (otherSounds) << where;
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

    const Voicing held { "C held for a bar", 4, 1, { { chord, 7 } } };
    const Voicing moved { "C, then D at the half bar", 4, 2, { { chord, 7 }, { upAWholeTone, 9 } } };
    int checked = 0;

    for (auto* preset : generator().patchModels)
    {
        if (roleOf (*preset) != "Melody")
            continue;

        const auto overHeld = render (*preset, held);
        const auto overMoved = render (*preset, moved);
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
