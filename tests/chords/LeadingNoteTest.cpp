#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/ChordFlow.h"
#include "chords/LeadingNote.h"
#include "ChordStateFixture.h"

using namespace chordtest;

TEST (LeadingNote, LeastDissonantScalePitchClassNearTheAverage)
{
    struct Case { const char* why; NoteLists chords; Notes scaleNotes; NoteLists result; int pitchClass; };
    const std::vector<Case> cases = {
        // Pitch class 0 totals 5, 4 totals 6; note 60 is nearest the average 62 and already there.
        { "held by all", { { 60, 64, 67 }, { 57, 60, 64 } }, { 0, 2, 4, 5, 7, 9, 11 },
          { { 60, 64, 67 }, { 57, 60, 64 } }, 0 },
        // Pitch class 2 totals 7; average 68 lies as far from 62 as from 74: the lower wins.
        { "added where missing", { { 62, 65, 69 }, { 67, 71, 74 } }, { 0, 2, 4, 5, 7, 9, 11 },
          { { 62, 65, 69 }, { 62, 67, 71, 74 } }, 2 },
        // Scale notes beyond the first octave count by pitch class.
        { "scale of D", { { 62, 66, 69 } }, { 14, 16, 18 }, { { 62, 66, 69 } }, 2 },
        // 131 lies nearer the average 126 than 119, and folds back to 119.
        { "folded", { { 125, 127 } }, { 11 }, { { 119, 125, 127 } }, 11 },
        { "empty chord gets the note", { { 60, 64, 67 }, {} }, { 0 }, { { 60, 64, 67 }, { 60 } }, 0 },
    };
    for (auto& c : cases)
    {
        ChordStateFixture f;
        f.state.chords = arrays (c.chords);
        f.state.scaleNotes = arr (c.scaleNotes);
        ChordFlow::apply (f.state, "add leading note");
        EXPECT_EQ (lists (f.state.chords), c.result) << c.why;
        EXPECT_EQ (f.state.leadingNotePitchClass, c.pitchClass) << c.why;
    }
}

TEST (LeadingNote, TotalsFromTenThousandKeepTheEarlierPitchClass)
{
    ChordStateFixture f;
    juce::Array<int> manyNotes;
    for (int i = 0; i < 2000; ++i)
        manyNotes.add (61);   // each 9 away from pitch class 0
    f.state.chords.add (manyNotes);
    f.state.scaleNotes = { 0 };
    f.state.leadingNotePitchClass = 5;
    LeadingNote::add (f.state);
    EXPECT_EQ (f.state.leadingNotePitchClass, 5);
    ASSERT_EQ (f.state.chords[0].size(), 2001);
    EXPECT_EQ (f.state.chords[0].getLast(), 65);   // pitch class 5 nearest 61
}

TEST (LeadingNote, NoNotesToAverageLeavesEverythingAsItIs)
{
    for (const NoteLists& chords : { NoteLists {}, NoteLists { {}, {} } })
    {
        ChordStateFixture f;
        f.state.chords = arrays (chords);
        ChordFlow::apply (f.state, "add leading note");
        EXPECT_EQ (lists (f.state.chords), chords);
        EXPECT_EQ (f.state.leadingNotePitchClass, 2);
    }
}
