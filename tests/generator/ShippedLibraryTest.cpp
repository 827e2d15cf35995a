#include "RenderFixture.h"
#include "ShippedPresetRoles.h"

#include <algorithm>
#include <set>

namespace
{
using shippedpresets::roleOf;

// The register a role keeps to, roughly: bass low, chords and arpeggios in the middle,
// melodies above; grooves hold a bass line and chords.
juce::Range<int> registerOf (const juce::String& role)
{
    if (role == "Bass")
        return { 24, 58 };   // from C1, where the octave presets start in C, up to the octave above A2
    if (role == "Melody")
        return { 60, 89 };
    if (role == "Groove")
        return { 28, 80 };
    if (role == "Arpeggio")
        return { 48, 89 };
    return { 48, 80 };
}

struct Progression
{
    const char* name;
    std::vector<std::vector<int>> chords;   // one bar each, bass note first
};

// Four bars each: a major, a minor (with its major dominant) and a seventh-chord turn.
const Progression progressions[] = {
    { "C Am F G", { { 36, 48, 52, 55 }, { 45, 57, 60, 52 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } } },
    { "Am Dm E Am", { { 45, 57, 60, 64 }, { 38, 50, 53, 57 }, { 40, 52, 56, 59 }, { 45, 57, 60, 64 } } },
    { "Dm7 G7 Cmaj7 A7", { { 38, 53, 57, 60, 64 }, { 43, 53, 59, 62, 65 }, { 36, 52, 55, 59, 64 }, { 45, 55, 61, 64, 67 } } },
};

constexpr int bar = 384;
}

class ShippedLibrary : public RenderFixture
{
protected:
    juce::Array<PatchModel*> presets()
    {
        juce::Array<PatchModel*> list;
        for (auto* preset : generator().patchModels)
            list.add (preset);
        return list;
    }

    juce::Array<Note> renderOver (PatchModel& preset, const Progression& progression)
    {
        std::vector<Chord> chords;
        for (size_t i = 0; i < progression.chords.size(); ++i)
            chords.push_back ({ (int) i * bar, (int) (i + 1) * bar, progression.chords[i] });

        const auto sequence = sequenceOf (chords);
        preset.isDataGenerated = false;
        renderPreset (preset, sequence, generator().makeRenderSettings().inputTransformation);
        return notesOf (preset.midiFile);
    }
};

TEST_F (ShippedLibrary, HoldsTaggedPresetsInItsPackages)
{
    const auto list = presets();
    ASSERT_GE (list.size(), 60);

    std::set<juce::String> packages;
    const auto clusters = model->getStringVariable ("tagClusters", {});
    ASSERT_TRUE (clusters.isNotEmpty());
    juce::String groups;

    for (const auto& entry : juce::StringArray::fromTokens (clusters, ";", ""))
        groups << entry.fromFirstOccurrenceOf (":", false, false).trim() << ", ";

    for (auto* preset : list)
    {
        const auto package = preset->getParentPackage();
        packages.insert (package);
        EXPECT_NE (package, "General Collection") << preset->name;
        EXPECT_TRUE (roleOf (*preset).isNotEmpty()) << preset->name << ": no role tag";
        EXPECT_GE (preset->getNumberOfBeats(), 4) << preset->name;

        // Every tag of ours belongs to a group of the tag search: a group lists it followed
        // by "," once the group's text has its ", " appended.
        for (const auto& tag : preset->tags)
            if (tag != "favorite")
                EXPECT_TRUE (groups.contains (tag + ",")) << preset->name << ": " << tag;
    }

    EXPECT_GE (packages.size(), 5u);
}

// Every preset plays in every bar, in its register, on notes of the sounding chord: the
// library's melodies, too, keep to chord tones.
TEST_F (ShippedLibrary, EveryPresetPlaysTheSoundingChordInItsRegister)
{
    const auto list = presets();
    ASSERT_FALSE (list.isEmpty());

    for (const auto& progression : progressions)
        for (auto* preset : list)
        {
            const auto role = roleOf (*preset);
            const auto notes = renderOver (*preset, progression);
            const auto where = preset->name + " over " + progression.name + ": " + describe (notes);
            ASSERT_FALSE (notes.isEmpty()) << where;

            std::set<int> barsPlayed;

            for (const auto& note : notes)
            {
                const int index = note.start / bar;
                ASSERT_GE (note.pitch, 0);
                ASSERT_LE (note.pitch, 127);
                ASSERT_LT (index, (int) progression.chords.size()) << where;
                barsPlayed.insert (index);

                EXPECT_TRUE (registerOf (role).contains (note.pitch)) << where << " (" << note.pitch << ")";

                std::set<int> chordClasses;
                for (int n : progression.chords[(size_t) index])
                    chordClasses.insert (n % 12);

                EXPECT_EQ (chordClasses.count (note.pitch % 12), 1u)
                    << where << " (" << note.pitch << " at " << note.start << ")";
            }

            EXPECT_EQ (barsPlayed.size(), progression.chords.size()) << where;
        }
}

// Long-note rhythm tags hold: every bar starts with a note that lasts most of the value the
// tag names, not a shorter note struck again.
TEST_F (ShippedLibrary, LongNoteTagsHoldTheirNotes)
{
    const struct
    {
        const char* tag;
        int shortestDownbeatNote;
    } rhythms[] = { { "Whole notes", bar * 3 / 4 }, { "Half notes", bar * 3 / 8 } };

    int checked = 0;

    for (const auto& rhythm : rhythms)
        for (auto* preset : presets())
        {
            if (! preset->tags.contains (rhythm.tag))
                continue;

            ++checked;

            for (const auto& progression : progressions)
            {
                const auto notes = renderOver (*preset, progression);
                const auto where = preset->name + " over " + progression.name + ": " + describe (notes);

                for (int index = 0; index < (int) progression.chords.size(); ++index)
                {
                    int longest = 0;

                    for (const auto& note : notes)
                        if (note.start == index * bar)
                            longest = juce::jmax (longest, note.end - note.start);

                    EXPECT_GE (longest, rhythm.shortestDownbeatNote) << rhythm.tag << ", bar " << index << ": " << where;
                }
            }
        }

    EXPECT_GT (checked, 0);
}

// Most of the library's pages start their patterns again at every chord, and songs change
// chords at least every bar: what a preset plays beyond its first bar would never sound.
// Over one chord held for four bars, what it plays repeats within a bar.
TEST_F (ShippedLibrary, EveryPresetRepeatsWhatItPlaysWithinOneBar)
{
    const auto list = presets();
    ASSERT_FALSE (list.isEmpty());

    constexpr int length = 4 * bar;
    const auto held = sequenceOf ({ { 0, length, { 36, 48, 52, 55 } } });

    // Whether every note started at or after the shift is struck the shift earlier too, and
    // every note before the end less the shift the shift later.
    const auto repeatsAfter = [] (const juce::Array<Note>& notes, int shift)
    {
        const auto struck = [&notes] (int start, int pitch)
        {
            return std::any_of (notes.begin(), notes.end(), [=] (const Note& n) { return n.start == start && n.pitch == pitch; });
        };

        return std::all_of (notes.begin(), notes.end(), [&] (const Note& n)
        {
            return (n.start < shift || struck (n.start - shift, n.pitch))
                && (n.start + shift >= length || struck (n.start + shift, n.pitch));
        });
    };

    for (auto* preset : list)
    {
        preset->isDataGenerated = false;
        renderPreset (*preset, held, generator().makeRenderSettings().inputTransformation);
        const auto notes = notesOf (preset->midiFile);
        ASSERT_FALSE (notes.isEmpty()) << preset->name;

        int period = 0;

        for (int shift = 24; shift <= length / 2 && period == 0; shift += 24)
            if (repeatsAfter (notes, shift))
                period = shift;

        EXPECT_TRUE (period > 0 && period <= bar) << preset->name << " repeats every " << period << " ticks: " << describe (notes);
    }
}

TEST_F (ShippedLibrary, RendersTheSameTwice)
{
    const auto list = presets();
    ASSERT_FALSE (list.isEmpty());

    for (auto* preset : list)
    {
        const auto first = renderOver (*preset, progressions[2]);
        const auto second = renderOver (*preset, progressions[2]);
        EXPECT_EQ (describe (first), describe (second)) << preset->name;
    }
}
