/*
 * Tests ChordNotes helpers: folding a note number into 0..127 by whole octaves, folding and
 * sorting a chord, reading a chord's ends and pitch classes, and deciding whether a chord opens a
 * reset bar.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <limits>

#include "chords/ChordNotes.h"
#include "ChordStateFixture.h"

using namespace chordtest;

TEST (ChordNotes, FoldsByOctavesIntoTheMidiRange)
{
    struct Case { int note; int folded; };
    // Notes above 127 fold down into 116..127, so 128 gives 116 and 140 gives 116 (140 - 24).
    // Notes below 0 fold up into 0..11, so -13 gives 11.
    const Case cases[] = {
        { 0, 0 }, { 127, 127 }, { 60, 60 }, { 128, 116 }, { 130, 118 }, { 139, 127 }, { 140, 116 },
        { -1, 11 }, { -12, 0 }, { -13, 11 }, { -120, 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ (ChordNotes::foldIntoMidiRange (c.note), c.folded) << c.note;

    // For the int extremes only the range and the pitch class are checked, not an exact result.
    for (int note : { std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1000001, 999999 })
    {
        const int folded = ChordNotes::foldIntoMidiRange (note);
        EXPECT_TRUE (juce::isPositiveAndBelow (folded, 128)) << note;
        EXPECT_EQ (ChordNotes::pitchClass (folded), ChordNotes::pitchClass (note)) << note;
    }

    juce::Array<int> chord { 130, 60, -1 };
    // Each note is folded before the sort, so 130 becomes 118 and -1 becomes 11 before the order
    // is set.
    ChordNotes::foldAndSort (chord);
    EXPECT_EQ (vec (chord), (Notes { 11, 60, 118 }));
}

TEST (ChordNotes, EndsAndPitchClasses)
{
    EXPECT_EQ (ChordNotes::top ({}), 0);
    EXPECT_EQ (ChordNotes::lowest ({}), 0);
    // top gives the last entry and lowest the first, not the highest or lowest pitch, and both
    // give 0 for an empty chord.
    EXPECT_EQ (ChordNotes::top ({ 67, 60, 64 }), 64);
    EXPECT_EQ (ChordNotes::lowest ({ 67, 60, 64 }), 67);
    EXPECT_EQ (ChordNotes::pitchClass (-1), 11);
    EXPECT_EQ (ChordNotes::pitchClass (-12), 0);
    EXPECT_EQ (ChordNotes::pitchClass (61), 1);
}

TEST (ChordNotes, ResetBars)
{
    struct Case { Notes starts; int index; int everyBars; bool reset; };
    // Starts are in ticks with 384 ticks per bar: 383 is still bar 0, 384 opens bar 1 and 768
    // opens bar 2.
    const Case cases[] = {
        { { 0, 768 }, 1, 2, true },           // opens bar 2
        { { 0, 384 }, 1, 2, false },          // bar 1 is no multiple of 2
        { { 0, 384 }, 1, 1, true },
        { { 0, 384 }, 1, 0, true },           // below 1 counts as 1
        { { 0, 384 }, 1, -7, true },
        { { 0, 383 }, 1, 1, false },          // still bar 0
        { { 800, 900 }, 1, 2, false },        // same bar as the chord before
        { { 0, 768 }, 0, 2, false },          // the first chord never
        { { 0, 768 }, 2, 1, false },          // no start: bar 0
    };
    for (auto& c : cases)
        EXPECT_EQ (ChordNotes::opensResetBar (arr (c.starts), c.index, c.everyBars), c.reset)
            << c.index << " every " << c.everyBars;
}
