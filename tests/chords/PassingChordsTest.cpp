/*
 * Exercises the "Wrapped Bass" and "add passing chords" flows as ChordFlow::apply runs them on a
 * ChordStateFixture's state. withPassingChords fills a state from a list of chord starts, applies
 * one flow text and returns a Progression snapshot, so each case compares starts, bass notes,
 * chord notes and count together. The cases trace where passing chords go, how a count in
 * parentheses selects among them, when none are added, and how the chosen method and the note
 * range behave.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <set>

#include "chords/ChordFlow.h"
#include "chords/PassingChords.h"
#include "ChordStateFixture.h"

using namespace chordtest;

namespace
{
// Snapshot of a state after a flow; equality covers all four members, so a change to any one of
// them fails a case.
struct Progression
{
    Notes starts;
    Notes bass;
    NoteLists chords;
    int chordCount;
    bool operator== (const Progression& o) const
    {
        return starts == o.starts && bass == o.bass && chords == o.chords && chordCount == o.chordCount;
    }
};

// Lets gtest print a failing Progression; the chords are shown only by how many there are.
std::ostream& operator<< (std::ostream& os, const Progression& p)
{
    os << "starts";
    for (auto s : p.starts)
        os << " " << s;
    os << " / bass";
    for (auto b : p.bass)
        os << " " << b;
    os << " / " << p.chords.size() << " chords / count " << p.chordCount;
    return os;
}

// Builds one chord per start, with bass 36 + 2i and notes {60 + 2i, 64 + 2i}, so two starts give
// bass 36, 38 and chords {60, 64}, {62, 66}; chordCount matches the starts, and by default the
// only method is "test".
Progression withPassingChords (const juce::String& value, const Notes& starts, int totalLength,
                               const juce::StringArray& methods = { "test" }, double quarters = 1.0)
{
    ChordStateFixture f;
    f.state.harmonicRhythm = arr (starts);
    f.state.totalLengthInTicks = totalLength;
    f.state.chordCount = (int) starts.size();
    f.state.passingChordAlgorithms = methods;
    f.state.passingChordLengthInQuarterNotes = quarters;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        f.state.bassNotes.add (36 + 2 * (int) i);
        f.state.chords.add ({ 60 + 2 * (int) i, 64 + 2 * (int) i });
    }
    ChordFlow::apply (f.state, value);
    return { vec (f.state.harmonicRhythm), vec (f.state.bassNotes), lists (f.state.chords), f.state.chordCount };
}
}

TEST (PassingChords, WrappedBassFoldsUnderTheRoot)
{
    // Expected notes differ from the input only by whole octaves: with root 0, 55 drops two
    // octaves to 31 and 50 one octave to 38, while 42 and 30 stay; with root 11, 53 stays and 66
    // drops to 42.
    struct Case { int root; Notes bass; Notes wrapped; };
    const Case cases[] = {
        { 0, { 43, 50, 42, 30, 55, 54 }, { 31, 38, 42, 30, 31, 42 } },
        { 11, { 60, 53, 54, 66 }, { 48, 53, 42, 42 } },
        { 0, {}, {} },
    };
    for (auto& c : cases)
    {
        ChordStateFixture f ("Major", c.root);
        f.state.bassNotes = arr (c.bass);
        ChordFlow::apply (f.state, "Wrapped Bass");
        EXPECT_EQ (vec (f.state.bassNotes), c.wrapped) << c.root;
    }
}

TEST (PassingChords, InsertedInFrontOfChosenChords)
{
    // Traced from the first case, a passing chord starts 97 ticks before the next start or before
    // the total length (385 - 97 = 288, 768 - 97 = 671). It repeats the bass of the chord before
    // it and lifts that chord's notes by 24 (60 becomes 84). At half a quarter the gap is 49
    // instead: 384 - 49 = 335.
    struct Case { const char* value; Notes starts; int total; double quarters; Progression result; };
    const Case cases[] = {
        // Both gaps have room: one in front of chord 1, one at the end leading back to chord 0.
        { "add passing chords", { 1, 385 }, 768, 1.0,
          { { 1, 288, 385, 671 }, { 36, 36, 38, 38 }, { { 60, 64 }, { 84, 88 }, { 62, 66 }, { 86, 90 } }, 4 } },
        // One of three candidates: the first, the end of the progression.
        { "add passing chords(1)", { 1, 385, 769 }, 1152, 1.0,
          { { 1, 385, 769, 1055 }, { 36, 38, 40, 40 }, { { 60, 64 }, { 62, 66 }, { 64, 68 }, { 88, 92 } }, 4 } },
        // Two of three: spacing 1.5 picks candidates 0 and 1.
        { "add passing chords (2)", { 1, 385, 769 }, 1152, 1.0,
          { { 1, 288, 385, 769, 1055 }, { 36, 36, 38, 40, 40 },
            { { 60, 64 }, { 84, 88 }, { 62, 66 }, { 64, 68 }, { 88, 92 } }, 5 } },
        // 97 ticks leave no room for 96 plus one.
        { "add passing chords", { 0, 97 }, 768, 1.0,
          { { 0, 97, 671 }, { 36, 38, 38 }, { { 60, 64 }, { 62, 66 }, { 86, 90 } }, 3 } },
        // A half-quarter passing chord.
        { "add passing chords", { 0, 384 }, 768, 0.5,
          { { 0, 335, 384, 719 }, { 36, 36, 38, 38 }, { { 60, 64 }, { 84, 88 }, { 62, 66 }, { 86, 90 } }, 4 } },
        // A single chord leads into itself, without a test of room.
        { "add passing chords", { 0 }, 384, 1.0, { { 0, 287 }, { 36, 36 }, { { 60, 64 }, { 84, 88 } }, 2 } },
        { "add passing chords", { 300 }, 384, 1.0, { { 300, 287 }, { 36, 36 }, { { 60, 64 }, { 84, 88 } }, 2 } },
    };
    for (auto& c : cases)
        EXPECT_EQ (withPassingChords (c.value, c.starts, c.total, { "test" }, c.quarters), c.result) << c.value;
}

TEST (PassingChords, NothingChanges)
{
    // The unchanged result that withPassingChords builds from starts 1 and 385 over 768 ticks.
    const Progression two { { 1, 385 }, { 36, 38 }, { { 60, 64 }, { 62, 66 } }, 2 };
    struct Case { const char* value; juce::StringArray methods; };
    // A zero, negative or non-numeric count, an empty method list and the misspelled flow name
    // "add passing chord" each leave that result as it was.
    const Case cases[] = {
        { "add passing chords(0)", { "test" } },
        { "add passing chords(-2)", { "test" } },
        { "add passing chords(few)", { "test" } },
        { "add passing chords", {} },
        { "add passing chord", { "test" } },
    };
    for (auto& c : cases)
        EXPECT_EQ (withPassingChords (c.value, { 1, 385 }, 768, c.methods), two) << c.value;

    // Chords too close together and the end too close to the last start.
    EXPECT_EQ (withPassingChords ("add passing chords", { 0, 50, 140 }, 200),
               (Progression { { 0, 50, 140 }, { 36, 38, 40 }, { { 60, 64 }, { 62, 66 }, { 64, 68 } }, 3 }));
    // No harmonic rhythm.
    EXPECT_EQ (withPassingChords ("add passing chords", {}, 768), (Progression { {}, {}, {}, 0 }));
}

TEST (PassingChords, CountFollowsTheStartsWhenTheArraysDisagree)
{
    // Here there is one bass note and one chord for two starts. The starts and the count grow from
    // 2 to 4, while bassNotes and chords each grow by two, from 1 to 3, so they keep their
    // shortfall of one.
    ChordStateFixture f;
    f.state.harmonicRhythm = { 1, 385 };
    f.state.bassNotes = { 36 };
    f.state.chords.add ({ 60, 64, 67 });
    f.state.passingChordAlgorithms = { "test" };
    ChordFlow::apply (f.state, "add passing chords");
    EXPECT_EQ (vec (f.state.harmonicRhythm), (Notes { 1, 288, 385, 671 }));
    EXPECT_EQ (f.state.chordCount, 4);
    EXPECT_EQ (f.state.bassNotes.size(), 3);
    EXPECT_EQ (f.state.chords.size(), 3);
}

TEST (PassingChords, MethodDrawnFromTheListAndNotesKeptInRange)
{
    // Collects the distinct chord lists over 30 seeds. The expected set holds one result per
    // method, so both methods are drawn, and the upper-case "TEST" is matched like "test".
    std::set<NoteLists> seen;
    for (int seed = 1; seed <= 30; ++seed)
    {
        ChordStateFixture f ("Major", 0, testSeed (seed));
        f.state.harmonicRhythm = { 0 };
        f.state.totalLengthInTicks = 384;
        f.state.bassNotes = { 48 };
        // The notes sit near the top of the MIDI range, so the lifted chord must be folded: 110 +
        // 24 = 134 comes back to 122 and 120 + 24 = 144 comes back to 120, giving {120, 122, 124}.
        // The inversion drops 120 an octave to 108.
        f.state.chords.add ({ 100, 110, 120 });
        f.state.passingChordAlgorithms = { "TEST", "Inversion" };
        ChordFlow::apply (f.state, "add passing chords");
        // Stops this seed before chords[1] is read if no passing chord was added.
        ASSERT_EQ (f.state.chords.size(), 2);
        for (auto n : f.state.chords[1])
        {
            EXPECT_GE (n, 0);
            EXPECT_LE (n, 127);
        }
        seen.insert (lists (f.state.chords));
    }
    // "test" lifts by two octaves, folded back below 128; "inversion" drops the top.
    EXPECT_EQ (seen, (std::set<NoteLists> { { { 100, 110, 120 }, { 120, 122, 124 } },
                                            { { 100, 110, 120 }, { 100, 108, 110 } } }));
}
