/*
 * Tests ScaleModel's two chord vocabularies and the two queries built on them. The base and
 * extended vocabularies are checked for size, walking order and sample interval lists.
 * getChordsForScaleIndex is given chord names on a C major scale and must return only the shapes
 * whose notes fit the scale. getSuggestedScalesForChords is given MIDI chords at positions and
 * must return ranked scale names, with dash lines between the groups. A local helper re-derives
 * the walking order of a 101-slot hash map so the extended vocabulary's iteration order can be
 * predicted rather than hard-coded.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "harmony/ScaleModel.h"
#include "HarmonyTestSupport.h"

using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace
{
// Turns an array of int arrays into nested std::vectors, so that whole results can be compared
// with == or matchers and printed readably on failure.
std::vector<std::vector<int>> lists (const juce::Array<juce::Array<int>>& a)
{
    std::vector<std::vector<int>> out;
    for (auto& x : a)
        out.push_back (vec (x));
    return out;
}

// Builds chords from brace lists of MIDI notes; for example {{60, 64, 67}} gives one three-note C
// major chord.
juce::Array<juce::Array<int>> chords (std::initializer_list<std::initializer_list<int>> cs)
{
    juce::Array<juce::Array<int>> out;
    for (auto& c : cs)
        out.add (juce::Array<int> (c.begin(), (int) c.size()));
    return out;
}

// Positions 384 apart, so n = 3 gives 0, 384, 768; the suggestion tests show that only their count
// is used.
juce::Array<int> positionsFor (int n)
{
    juce::Array<int> p;
    for (int i = 0; i < n; ++i)
        p.add (i * 384);
    return p;
}

// The seven modes sharing C major's notes, in text order, which is how the suggestions list them
// after the first separator.
const std::vector<juce::String> cMajorModes { "A Aeolian", "B Locrian", "C Ionian", "D Dorian",
                                              "E Phrygian", "F Lydian", "G Mixolydian" };
}

// The expected list is the map's iteration order, which is neither insertion nor alphabetical
// order; ExtendedVocabularyIsBuiltAndWalkedInHashOrder derives it from the hash.
TEST (ChordVocabulary, FortyChordsWalkedInHashOrder)
{
    ScaleModel scale;
    EXPECT_EQ (scale.chordVocabulary.size(), 40);

    juce::StringArray walked;
    for (ScaleModel::ChordVocabulary::Iterator it (scale.chordVocabulary); it.next();)
        walked.add (it.getKey());

    EXPECT_THAT (strings (walked),
                 ElementsAre ("m7", "m9", "7+5", "9+5", "m", "major", "6*9", "m7-5", "m11+", "m7-9", "maj11", "7+5-9",
                              "sus2", "sus4", "7-10", "9sus4", "11", "5", "6", "7", "13", "9", "m11", "7-5", "m13",
                              "11+", "7-9", "maj7", "maj9", "+5", "m7+5", "m9+5", "dim", "m+5", "hvn", "m6*9",
                              "7sus2", "m7+5-9", "7sus4", "m6"));

    // Entries are semitone offsets from the chord root, so m9+5 holds only three offsets.
    EXPECT_THAT (vec (scale.chordVocabulary["m9+5"]), ElementsAre (0, 10, 14));
    // hvn starts below the root, with the negative offsets -4 and -2.
    EXPECT_THAT (vec (scale.chordVocabulary["hvn"]), ElementsAre (-4, -2, 3, 7));
    EXPECT_THAT (vec (scale.chordVocabulary["m13"]), ElementsAre (0, 3, 7, 10, 14, 17, 21));
}

// 40 base names, plus a _noBass form of each, plus n - 1 inversions for every base shape of 2 to 4
// offsets, give 136 entries.
TEST (ChordVocabulary, ExtendedVocabularyHas136Entries)
{
    ScaleModel scale;
    const auto& ext = scale.extendedChordVocabulary;
    EXPECT_EQ (ext.size(), 136);

    int inverted = 0, bassless = 0;
    for (ScaleModel::ChordVocabulary::Iterator it (ext); it.next();)
    {
        inverted += it.getKey().contains ("_inv") ? 1 : 0;
        bassless += it.getKey().endsWith ("_noBass") ? 1 : 0;
    }
    EXPECT_EQ (inverted, 56);
    EXPECT_EQ (bassless, 40);

    // major_noBass loses its leading 0, but hvn_noBass keeps all four offsets of hvn.
    EXPECT_EQ (vec (ext["hvn_noBass"]), vec (ext["hvn"]));
    EXPECT_THAT (vec (ext["major_noBass"]), ElementsAre (4, 7));
    EXPECT_THAT (vec (ext["5_noBass"]), ElementsAre (7, 12));
    // Inversion k takes each offset relative to entry k and raises the first k - 1 entries an
    // octave. For 7 (0, 4, 7, 10) with k = 3, subtracting 10 gives -10, -6, -3, 0, which becomes
    // 2, 6, -3, 0.
    EXPECT_THAT (vec (ext["major_inv1"]), ElementsAre (-4, 0, 3));
    EXPECT_THAT (vec (ext["major_inv2"]), ElementsAre (5, -3, 0));
    EXPECT_THAT (vec (ext["7_inv1"]), ElementsAre (-4, 0, 3, 6));
    EXPECT_THAT (vec (ext["7_inv2"]), ElementsAre (5, -3, 0, 3));
    EXPECT_THAT (vec (ext["7_inv3"]), ElementsAre (2, 6, -3, 0));
    EXPECT_THAT (vec (ext["dim_inv2"]), ElementsAre (6, -3, 0));
    EXPECT_THAT (vec (ext["5_inv2"]), ElementsAre (0, -5, 0));
    EXPECT_FALSE (ext.contains ("m9_inv1"));   // five intervals: no inversions
    // 7 has four offsets, so it stops at three inversions.
    EXPECT_FALSE (ext.contains ("7_inv4"));
}

TEST (ChordVocabulary, ChordsForEachDegreeOfCMajor)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    const juce::StringArray names { "major", "m", "dim" };

    // Degrees C D E F G A B: major on I, IV, V; minor on ii, iii, vi; diminished on vii.
    const std::vector<std::vector<int>> expected[] = {
        { { 0, 4, 7 } }, { { 0, 3, 7 } }, { { 0, 3, 7 } }, { { 0, 4, 7 } },
        { { 0, 4, 7 } }, { { 0, 3, 7 } }, { { 0, 3, 6 } },
    };
    for (int degree = 0; degree < 7; ++degree)
    {
        // With the last argument false only the named shapes themselves are tried;
        // InversionsAndBasslessFormsByName shows that true adds their inversions.
        EXPECT_EQ (lists (scale.getChordsForScaleIndex (degree, names, false, false)), expected[degree]) << degree;
        // An index of 7 or more wraps to the start of the scale.
        EXPECT_EQ (lists (scale.getChordsForScaleIndex (degree + 7, names, true, false)), expected[degree]) << degree;
    }
    // Negative indexes wrap from the end: -1 is the seventh degree.
    EXPECT_EQ (lists (scale.getChordsForScaleIndex (-1, names, false, false)), expected[6]);
}

TEST (ChordVocabulary, InversionsAndBasslessFormsByName)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");

    // major_inv1 on C is G#, C, D# (not in the scale); major_inv2 is F, A, C.
    EXPECT_THAT (lists (scale.getChordsForScaleIndex (0, { "major" }, false, true)),
                 UnorderedElementsAre (ElementsAre (0, 4, 7), ElementsAre (5, -3, 0)));

    // A _noBass name is accepted directly, even with inversions off.
    EXPECT_THAT (lists (scale.getChordsForScaleIndex (0, { "major_noBass" }, false, false)),
                 ElementsAre (ElementsAre (4, 7)));

    // Unknown names are ignored; an empty name list gives nothing.
    EXPECT_THAT (lists (scale.getChordsForScaleIndex (0, { "nonsense", "Major" }, false, true)), IsEmpty());
    EXPECT_THAT (lists (scale.getChordsForScaleIndex (0, {}, false, true)), IsEmpty());

    // "hvn" (-4, -2, 3, 7) on A: F, G, C, E, all in C major.
    EXPECT_THAT (lists (scale.getChordsForScaleIndex (5, { "hvn" }, false, false)), ElementsAre (ElementsAre (-4, -2, 3, 7)));
}

// An empty jump string leaves the scale with no degrees, so even index 0 has nothing to build a
// chord on.
TEST (ChordVocabulary, ScaleWithoutDegreesHasNoChords)
{
    ScaleModel scale;
    scale.setScaleNoteJumpArrayFromString ("");
    EXPECT_THAT (lists (scale.getChordsForScaleIndex (0, { "major" }, false, true)), IsEmpty());
}

// C-F-G-C matches C major strictly. The short list is the keys, a separator and the modes. Passing
// true appends a second separator and every scale holding all seven notes, chromatic ones
// included, in text order.
TEST (ScaleSuggestion, CFGCGivesCMajorFirst)
{
    ScaleModel scale;
    const auto cs = chords ({ { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 60, 64, 67 } });

    // C Major leads because its tonic chord both opens and closes the progression; A Minor shares
    // the same notes.
    std::vector<juce::String> expected { "C Major", "A Minor", "------------" };
    expected.insert (expected.end(), cMajorModes.begin(), cMajorModes.end());
    EXPECT_EQ (strings (scale.getSuggestedScalesForChords (positionsFor (4), cs, false)), expected);

    expected.push_back ("------------");
    for (auto s : { "A Aeolian", "A Chromatic", "A Minor", "A# Chromatic", "B Chromatic", "B Locrian", "C Chromatic",
                    "C Ionian", "C Major", "C# Chromatic", "D Chromatic", "D Dorian", "D# Chromatic", "E Chromatic",
                    "E Phrygian", "F Chromatic", "F Lydian", "F# Chromatic", "G Chromatic", "G Mixolydian",
                    "G# Chromatic" })
        expected.push_back (s);
    EXPECT_EQ (strings (scale.getSuggestedScalesForChords (positionsFor (4), cs, true)), expected);
}

TEST (ScaleSuggestion, TonicChordAtEitherEndRanksFirst)
{
    ScaleModel scale;
    const auto am = std::initializer_list<int> { 57, 60, 64 };
    const auto f = std::initializer_list<int> { 65, 69, 72 };
    const auto c = std::initializer_list<int> { 60, 64, 67 };
    const auto g = std::initializer_list<int> { 67, 71, 74 };

    // A minor opens: only it matches.
    auto result = scale.getSuggestedScalesForChords (positionsFor (4), chords ({ am, f, c, g }), false);
    // Ten entries: two keys, the separator and the seven modes.
    EXPECT_THAT (strings (result).size(), 10u);
    EXPECT_EQ (result[0], juce::String ("A Minor"));
    EXPECT_EQ (result[1], juce::String ("C Major"));

    // A minor opens and C closes: both match, in reverse text order.
    result = scale.getSuggestedScalesForChords (positionsFor (4), chords ({ am, f, g, c }), false);
    EXPECT_EQ (result[0], juce::String ("C Major"));
    EXPECT_EQ (result[1], juce::String ("A Minor"));

    // Only the count of positions matters: with one position only the first chord counts.
    result = scale.getSuggestedScalesForChords (positionsFor (1), chords ({ am, f, g, c }), false);
    EXPECT_EQ (result[0], juce::String ("A Minor"));
}

TEST (ScaleSuggestion, HarmonicMinorProgression)
{
    ScaleModel scale;
    const auto cs = chords ({ { 57, 60, 64 }, { 62, 65, 69 }, { 64, 68, 71 }, { 57, 60, 64 } });
    // The G# in the E major chord rules out C major; both calls give the same two entries.
    EXPECT_THAT (strings (scale.getSuggestedScalesForChords (positionsFor (4), cs, false)),
                 ElementsAre ("A Harmonic Minor", "------------"));
    EXPECT_THAT (strings (scale.getSuggestedScalesForChords (positionsFor (4), cs, true)),
                 ElementsAre ("A Harmonic Minor", "------------"));
}

TEST (ScaleSuggestion, SingleCMajorChord)
{
    ScaleModel scale;
    // A single C, E, G chord fits many keys. C Major comes first and the rest follow in text
    // order.
    const auto result = strings (scale.getSuggestedScalesForChords (positionsFor (1), chords ({ { 60, 64, 67 } }), false));
    EXPECT_THAT (result, ElementsAre ("C Major", "A Minor", "D Minor", "E Harmonic Minor", "E Minor", "F Harmonic Minor",
                                      "F Major", "G Major", "------------",
                                      "A Aeolian", "A Dorian", "A Phrygian", "A# Lydian", "B Locrian", "B Phrygian",
                                      "C Ionian", "C Lydian", "C Mixolydian", "D Aeolian", "D Dorian", "D Mixolydian",
                                      "E Aeolian", "E Locrian", "E Phrygian", "F Ionian", "F Lydian", "F# Locrian",
                                      "G Dorian", "G Ionian", "G Mixolydian"));
}

TEST (ScaleSuggestion, FallsBackToClosedRootChordsWhenAllNotesFitNoKey)
{
    // C then E major: C, E, G, G#, B fit no key; chord 0 plus the root and fifth of E does.
    ScaleModel scale;
    const auto cs = chords ({ { 60, 64, 67 }, { 64, 68, 71 } });
    std::vector<juce::String> expected { "C Major", "A Minor", "E Harmonic Minor", "E Minor", "G Major", "------------",
                                         "A Aeolian", "A Dorian", "B Locrian", "B Phrygian", "C Ionian", "C Lydian",
                                         "D Dorian", "D Mixolydian", "E Aeolian", "E Phrygian", "F Lydian", "F# Locrian",
                                         "G Ionian", "G Mixolydian", "------------" };
    // The full list holds the matches of the first set only: the twelve chromatic scales.
    for (auto s : { "A Chromatic", "A# Chromatic", "B Chromatic", "C Chromatic", "C# Chromatic", "D Chromatic",
                    "D# Chromatic", "E Chromatic", "F Chromatic", "F# Chromatic", "G Chromatic", "G# Chromatic" })
        expected.push_back (s);
    EXPECT_EQ (strings (scale.getSuggestedScalesForChords (positionsFor (2), cs, true)), expected);
}

TEST (ScaleSuggestion, TooFewPitchClassesOrNoPositionsGiveNothing)
{
    ScaleModel scale;
    // Two pitch classes are too few to suggest anything.
    EXPECT_THAT (strings (scale.getSuggestedScalesForChords (positionsFor (1), chords ({ { 60, 67 } }), true)), IsEmpty());
    // With no positions, no chord is considered.
    EXPECT_THAT (strings (scale.getSuggestedScalesForChords ({}, chords ({ { 60, 64, 67 } }), true)), IsEmpty());
    // More positions than chords: the missing chords are empty.
    EXPECT_EQ (scale.getSuggestedScalesForChords (positionsFor (3), chords ({ { 60, 64, 67 } }), false)[0],
               juce::String ("C Major"));
    // Nothing in the model changes.
    EXPECT_EQ (scale.getScaleNameIncludingRoot(), juce::String ("C Chromatic"));
}

namespace
{
// Walking order of a 101-slot hash map: slots ascending, newest entry first within a
// slot; slot = (h = 31 * h + code point, 32-bit) mod 101.
std::vector<juce::String> walkOrder (const std::vector<juce::String>& insertionOrder)
{
    std::vector<std::vector<juce::String>> slots (101);
    for (auto& name : insertionOrder)
    {
        // Unsigned arithmetic makes the 31 * h + c hash wrap modulo 2^32, as the map's 32-bit hash
        // does.
        juce::uint32 h = 0;
        for (auto p = name.getCharPointer(); ! p.isEmpty();)
            h = 31u * h + (juce::uint32) p.getAndAdvance();
        auto& slot = slots[h % 101u];
        // Inserting at the front puts the newest entry first within its slot.
        slot.insert (slot.begin(), name);
    }
    std::vector<juce::String> out;
    for (auto& slot : slots)
        out.insert (out.end(), slot.begin(), slot.end());
    return out;
}
}

TEST (ChordVocabulary, ExtendedVocabularyIsBuiltAndWalkedInHashOrder)
{
    ScaleModel scale;

    std::vector<juce::String> baseInsertion;
    for (auto n : { "m7+5-9", "7+5-9", "m9+5", "m7+5", "9+5", "7+5", "7-10", "m7-5", "sus4", "m7-9", "7-5", "sus2",
                    "m13", "7-9", "7sus4", "m+5", "13", "m6*9", "7sus2", "+5", "m11+", "6*9", "m6", "dim", "11+",
                    "9sus4", "6", "m", "maj11", "maj9", "maj7", "major", "m11", "m9", "m7", "hvn", "5", "11", "9", "7" })
        baseInsertion.push_back (n);

    const auto baseWalk = walkOrder (baseInsertion);
    // If the hash rule fails to reproduce the known base order, the derived extended order below
    // would mean nothing, so these are assertions.
    ASSERT_EQ (baseWalk.front(), juce::String ("m7"));   // the rule reproduces the known order
    ASSERT_EQ (baseWalk.back(), juce::String ("m6"));

    // Extended entries are added in the base walking order: name, inversions, bass-less form.
    std::vector<juce::String> extendedInsertion;
    for (auto& name : baseWalk)
    {
        extendedInsertion.push_back (name);
        const int n = scale.chordVocabulary[name].size();
        // Only shapes of 2 to 4 offsets get inversions; major (3 offsets) adds _inv1 and _inv2,
        // and m9 (5 offsets) adds none.
        if (n >= 2 && n <= 4)
            for (int k = 1; k < n; ++k)
                extendedInsertion.push_back (name + "_inv" + juce::String (k));
        extendedInsertion.push_back (name + "_noBass");
    }
    // 40 names + 56 inversions + 40 bass-less forms.
    ASSERT_EQ (extendedInsertion.size(), 136u);

    std::vector<juce::String> walked;
    for (ScaleModel::ChordVocabulary::Iterator it (scale.extendedChordVocabulary); it.next();)
        walked.push_back (it.getKey());
    const auto expectedWalk = walkOrder (extendedInsertion);
    EXPECT_EQ (walked, expectedWalk);

    // getChordsForScaleIndex lists its choices in that order.
    scale.setFromScaleString ("C Major");
    const juce::StringArray names { "major", "maj7", "sus2", "5", "m7_noBass" };
    std::vector<std::vector<int>> expected;
    for (auto& key : expectedWalk)
    {
        // A key is chosen if it is named, or if it is an inversion of a named shape; m7_noBass is
        // named directly, so its base m7 is not chosen.
        const bool named = names.contains (key)
                        || (key.contains ("_inv") && names.contains (key.upToFirstOccurrenceOf ("_inv", false, false)));
        if (! named)
            continue;
        bool fits = true;
        for (auto e : scale.extendedChordVocabulary[key])
            fits = fits && juce::Array<int> ({ 0, 2, 4, 5, 7, 9, 11 }).contains (((e % 12) + 12) % 12);
        if (fits)
            expected.push_back (vec (scale.extendedChordVocabulary[key]));
    }
    // Guards against a filter so strict that the final comparison would pass trivially.
    ASSERT_GE (expected.size(), 5u);
    EXPECT_EQ (lists (scale.getChordsForScaleIndex (0, names, false, true)), expected);
}
