/*
 * Tests how ChordsFromBassNotes turns the state's bass notes into one chord each from a named
 * chord set, and how ChordSet describes its sets. chordsFor runs one seed and returns every chord.
 * lastChordsOverSeeds runs many seeds and collects the distinct last chords, telling fixed choices
 * (one chord seen) from free ones (several). Every run builds its own ChordStateFixture in C of
 * the given scale, so no state carries over between seeds.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <set>

#include "chords/ChordNotes.h"
#include "chords/ChordSet.h"
#include "chords/ChordsFromBassNotes.h"
#include "ChordStateFixture.h"

using namespace chordtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// starts fills harmonicRhythm, which the tests use as chord start ticks; it is left empty unless
// bar-dependent behaviour is tested.
NoteLists chordsFor (const juce::String& scaleName, const Notes& bassNotes, const juce::String& set,
                     juce::int64 seed = 1, const Notes& starts = {})
{
    ChordStateFixture f (scaleName, 0, seed);
    f.state.bassNotes = arr (bassNotes);
    f.state.harmonicRhythm = arr (starts);
    ChordsFromBassNotes::apply (f.state, set);
    return lists (f.state.chords);
}

// Every distinct chord (as stored) that the seeds 1..seeds give at the last position.
std::set<Notes> lastChordsOverSeeds (const Notes& bassNotes, const juce::String& set, int seeds,
                                     const Notes& starts = {}, int randomizeFromBar = 1000)
{
    // A set of stored note lists, so two orderings of the same pitches count as different chords.
    std::set<Notes> seen;
    for (int seed = 1; seed <= seeds; ++seed)
    {
        ChordStateFixture f ("Major", 0, testSeed (seed));
        f.state.bassNotes = arr (bassNotes);
        f.state.harmonicRhythm = arr (starts);
        f.state.randomizeChordsFromBar = randomizeFromBar;
        ChordsFromBassNotes::apply (f.state, set);
        seen.insert (vec (f.state.chords.getLast()));
    }
    return seen;
}
}

// Degrees of C major where exactly one chord of the set fits, so any seed gives it.
TEST (ChordsFromBassNotes, StrictChoiceInCMajor)
{
    struct Case { const char* set; int bass; Notes chord; };
    const Case cases[] = {
        { "standard3", 36, { 60, 64, 67 } },        // C: C minor does not fit
        { "standard3", 38, { 62, 65, 69 } },        // D minor from 62
        { "standard3", 40, { 64, 67, 71 } },        // E minor
        { "standard3", 47, { 71, 74, 77 } },        // B: only the diminished triad
        { " Standard3 ", 41, { 65, 69, 72 } },      // name trimmed and lower-cased
        { "standard4", 47, { 71, 74, 77, 81 } },    // Bm7-5
        { "heavenly", 40, { 60, 62, 67, 71 } },     // "hvn" on E: 64 - 4, 64 - 2, 64 + 3, 64 + 7
        { "trance2", 38, { 65, 69, 71 } },          // D: only m6 without its bass fits
    };
    // Five spread seeds must all give the same chord, showing the choice is not random.
    for (auto& c : cases)
        for (int seed = 1; seed <= 5; ++seed)
            EXPECT_EQ (chordsFor ("Major", { c.bass }, c.set, testSeed (seed)), NoteLists { c.chord }) << c.set << " " << c.bass;
}

TEST (ChordsFromBassNotes, BassOutsideTheScaleGetsTheMinorTriadAboveIt)
{
    // C# (37) and F# (42) are outside C major in every set; each gets the minor triad an octave
    // up, e.g. 37 + 12 = 49, then 52 and 56.
    for (auto& set : ChordSet::getNames())
        EXPECT_EQ (chordsFor ("Major", { 37, 42 }, set), (NoteLists { { 49, 52, 56 }, { 54, 57, 61 } })) << set;
}

TEST (ChordsFromBassNotes, UnknownSetGivesTheMinorTriadEverywhere)
{
    // Names that are no chord set give the minor triad an octave above each bass: 36 gives 48, 51,
    // 55.
    for (auto* set : { "", "standard5", "aug" })
        EXPECT_EQ (chordsFor ("Major", { 36, 38, 43 }, set),
                   (NoteLists { { 48, 51, 55 }, { 50, 53, 57 }, { 55, 58, 62 } })) << set;
}

TEST (ChordsFromBassNotes, HouseMinorSeventhIgnoresTheScale)
{
    // The minor seventh an octave up, 45 giving 57, 60, 64, 67, comes out the same whatever the
    // scale.
    for (auto* scale : { "Major", "Chromatic", "Blues" })
        EXPECT_EQ (chordsFor (scale, { 45, 37 }, "houseminor7"),
                   (NoteLists { { 57, 60, 64, 67 }, { 49, 52, 56, 59 } })) << scale;
}

TEST (ChordsFromBassNotes, EmptyTiersFallBackToTheMinorTriad)
{
    // D in C major pentatonic carries no major, minor or diminished triad.
    EXPECT_EQ (chordsFor ("Major Pentatonic", { 38 }, "standard3"), (NoteLists { { 50, 53, 57 } }));
}

TEST (ChordsFromBassNotes, NoBassNotesLeavesNoChords)
{
    ChordStateFixture f;
    // A chord left over from before must be cleared when there are no bass notes.
    f.state.chords.add ({ 60, 64, 67 });
    ChordsFromBassNotes::apply (f.state, "standard3");
    EXPECT_THAT (lists (f.state.chords), IsEmpty());
}

TEST (ChordsFromBassNotes, RepeatedBassNoteAvoidsTheChordAlreadyPlaced)
{
    for (juce::int64 seed = 1; seed <= 40; ++seed)
    {
        const auto chords = chordsFor ("Major", { 36, 36, 36 }, "trance1", testSeed ((int) seed));
        ASSERT_EQ (chords.size(), 3u);
        EXPECT_EQ (chords[0], (Notes { 60, 64, 67 }));
        // Compared sorted, so a mere reordering of the same pitches would count as a repeat.
        EXPECT_NE (sorted (chords[1]), sorted (chords[0])) << seed;
        EXPECT_NE (sorted (chords[2]), sorted (chords[0])) << seed;
        EXPECT_NE (sorted (chords[2]), sorted (chords[1])) << seed;
    }
}

TEST (ChordsFromBassNotes, FreeChoiceFromTheBarOfTheSetting)
{
    struct Case { int randomizeFromBar; int start; bool free; };
    // Bars are 384 ticks long and counted from 1, so bar n begins at (n - 1) * 384: with the
    // setting 2, tick 383 is still strict and 384 is free; 1000 never frees tick 7680.
    const Case cases[] = {
        { 1000, 384 * 20, false }, { 2, 383, false }, { 2, 384, true }, { 1, 0, true }, { 3, 384 * 2, true },
    };
    for (auto& c : cases)
    {
        // G on its own: strictly the G major triad; freely also sus and inverted shapes.
        const auto seen = lastChordsOverSeeds ({ 43 }, "nicestandard3", 30, { c.start }, c.randomizeFromBar);
        if (c.free)
            EXPECT_GT (seen.size(), 1u) << c.randomizeFromBar << " " << c.start;
        else
            EXPECT_EQ (seen, (std::set<Notes> { { 67, 71, 74 } })) << c.randomizeFromBar << " " << c.start;
    }
}

TEST (ChordsFromBassNotes, ShapesKeepTheirIntervalOrder)
{
    // Freely on a repeated G the second inversion shape of the major triad may come,
    // stored as its intervals run: 72, 64, 67.
    const auto seen = lastChordsOverSeeds ({ 43, 43 }, "nicestandard3", 60);
    EXPECT_EQ (seen.count ({ 72, 64, 67 }), 1u);
    // The shape appears exactly in its interval order and never in sorted order.
    EXPECT_EQ (seen.count ({ 64, 67, 72 }), 0u);
}

TEST (ChordsFromBassNotes, SameSeedSameChords)
{
    const Notes bass { 36, 41, 43, 45, 45, 40, 38, 43 };
    // Running twice with seed 77 must give the same chords for every set.
    for (auto& set : ChordSet::getNames())
        EXPECT_EQ (chordsFor ("Minor", bass, set, 77), chordsFor ("Minor", bass, set, 77)) << set;
}

TEST (ChordsFromBassNotes, NotesFoldIntoTheMidiRange)
{
    struct Case { const char* set; int bass; };
    // Bass notes near or beyond the MIDI range; nothing is no set name and gets the minor triad.
    const Case cases[] = { { "houseminor7", 120 }, { "standard3", 121 }, { "nothing", -30 }, { "houseminor7", -40 } };
    for (auto& c : cases)
    {
        const auto chords = chordsFor ("Major", { c.bass }, c.set);
        ASSERT_EQ (chords.size(), 1u);
        const Notes offsets = juce::String (c.set) == "houseminor7" ? Notes { 12, 15, 19, 22 } : Notes { 12, 15, 19 };
        ASSERT_EQ (chords[0].size(), offsets.size());
        for (size_t k = 0; k < offsets.size(); ++k)
        {
            EXPECT_GE (chords[0][k], 0) << c.bass;
            EXPECT_LE (chords[0][k], 127) << c.bass;
            // Each note may be moved by octaves into 0..127 but keeps the pitch class of bass plus
            // offset.
            EXPECT_EQ (ChordNotes::pitchClass (chords[0][k]), ChordNotes::pitchClass (c.bass + offsets[k])) << c.bass;
        }
    }
}

TEST (ChordSet, EveryNameIsInTheVocabulary)
{
    ScaleModel scale;
    for (auto& name : ChordSet::getNames())
    {
        const auto set = ChordSet::forName (name);
        // All four tiers of every set must use only names from the scale model's extended chord
        // vocabulary.
        for (auto* list : { &set.rootChordTypes, &set.degreeChordTypes, &set.fallbackChordTypes, &set.lastChordTypes })
            for (auto& type : *list)
                EXPECT_TRUE (scale.extendedChordVocabulary.contains (type)) << name << ": " << type;
    }
    EXPECT_EQ (ChordSet::getNames().size(), 16);
}

TEST (ChordSet, TiersAndInversionFlags)
{
    const auto dark = ChordSet::forName ("dark1");
    EXPECT_EQ (dark.lastChordTypes, juce::StringArray ({ "major", "m", "dim", "5", "+5" }));
    EXPECT_FALSE (dark.degreeInversions);
    EXPECT_TRUE (dark.fallbackInversions);

    const auto heavy = ChordSet::forName ("jazzyheavy");
    EXPECT_TRUE (heavy.degreeInversions);
    EXPECT_EQ (heavy.fallbackChordTypes.size(), 9);

    const auto standard = ChordSet::forName ("standard3");
    // standard3 uses only its root and degree tiers.
    EXPECT_TRUE (standard.fallbackChordTypes.isEmpty());
    EXPECT_TRUE (standard.lastChordTypes.isEmpty());

    // forName matches names exactly, so Standard3 finds no set, while apply trims and lower-cases
    // names, as the Standard3 row of StrictChoiceInCMajor shows.
    const auto unknown = ChordSet::forName ("Standard3");
    EXPECT_TRUE (unknown.rootChordTypes.isEmpty());
    EXPECT_TRUE (unknown.degreeChordTypes.isEmpty());
}
