/*
 * Tests the "close notes" step of ChordFlow by filling a fresh ChordStateFixture with chords,
 * chord start ticks and a reset interval, running the step by name and reading the chords back as
 * note lists. The first group checks how a chord is moved whole by octaves against the first
 * chord's lowest note. The second checks how later chords follow the chord before them note by
 * note, and what stops that. The third checks how the reset interval in bars sends a chord back to
 * the first chord as its model.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/ChordFlow.h"
#include "ChordStateFixture.h"

using namespace chordtest;

namespace
{
// Each call builds its own fixture, so no state carries from one case to the next; with no starts
// and a reset interval of 4000 bars, no chord in these tests is ever reset to the first chord.
NoteLists closed (const NoteLists& chords, const Notes& starts = {}, int resetAfterBars = 4000)
{
    ChordStateFixture f;
    f.state.chords = arrays (chords);
    f.state.harmonicRhythm = arr (starts);
    f.state.resetCloseNotesAfterBars = resetAfterBars;
    ChordFlow::apply (f.state, "close notes");
    return lists (f.state.chords);
}
}

TEST (CloseNotes, FixedShapesMoveByOctaves)
{
    // The first chord is the single note modelLowest and only the second chord is checked; d in
    // the comments is modelLowest minus the chord's lowest note. The rows show the chord moved by
    // whole octaves so that its lowest note ends within 6 of the model: d from -6 to 6 keeps it, 7
    // to 18 moves it up 12, 19 moves it up 24, and the same downwards.
    struct Case { int modelLowest; Notes chord; Notes result; };
    const Case cases[] = {
        { 67, { 48, 55, 60 }, { 72, 79, 84 } },   // d = 19
        { 66, { 48, 55, 60 }, { 60, 67, 72 } },   // d = 18
        { 55, { 48, 55, 60 }, { 60, 67, 72 } },   // d = 7
        { 54, { 48, 55, 60 }, { 48, 55, 60 } },   // d = 6
        { 42, { 48, 55, 60 }, { 48, 55, 60 } },   // d = -6
        { 41, { 48, 55, 60 }, { 36, 43, 48 } },   // d = -7
        { 30, { 48, 55, 60 }, { 36, 43, 48 } },   // d = -18
        { 29, { 48, 55, 60 }, { 24, 31, 36 } },   // d = -19
        { 60, { 48, 50, 55, 59 }, { 60, 62, 67, 71 } },
        { 60, { 48, 50, 52, 55, 59 }, { 60, 62, 64, 67, 71 } },
        { 120, { 100, 107, 112 }, { 119, 124, 124 } },   // 124, 131, 136 folded into the MIDI range
    };
    for (auto& c : cases)
    {
        // The model is passed as a one-note first chord, so the result always holds two chords and
        // index 1 is the moved chord.
        const auto result = closed ({ { c.modelLowest }, c.chord });
        ASSERT_EQ (result.size(), 2u);
        EXPECT_EQ (result[1], c.result) << c.modelLowest;
    }
}

TEST (CloseNotes, OtherChordsFollowThePreviousChordNoteByNote)
{
    struct Case { const char* why; NoteLists chords; NoteLists result; };
    // In the last row, d is 120 - 100 = 20, which gives two octaves up; the expected chord keeps
    // 124 twice, so a note folded onto a pitch already present is not dropped.
    const Case cases[] = {
        // Pitch class 0 against 59, 62, 67: 62 is nearest by pitch class, 62 - 2 = 60.
        { "nearest by pitch class", { { 59, 62, 67 }, { 48, 52, 55 } }, { { 59, 62, 67 }, { 60, 64, 67 } } },
        { "chain", { { 60, 64, 67 }, { 50, 53, 57 }, { 43, 47, 50 } },
          { { 60, 64, 67 }, { 62, 65, 69 }, { 62, 67, 71 } } },
        { "repeated pitch classes once", { { 60, 64, 67 }, { 48, 60, 72, 76 } }, { { 60, 64, 67 }, { 60, 64 } } },
        // A chord without notes ends the step: what follows is left as it was.
        { "empty chord", { { 60, 64, 67 }, {}, { 57, 50, 53 } }, { { 60, 64, 67 }, {}, { 57, 50, 53 } } },
        { "empty anchor", { {}, { 57, 50, 53 }, { 67, 60 } }, { {}, { 57, 50, 53 }, { 67, 60 } } },
        { "one chord", { { 67, 60, 64 } }, { { 67, 60, 64 } } },
        // The previous top (48) drifted 14 from the anchor's (62): the anchor is the model.
        { "drift", { { 48, 62 }, { 60 }, { 64 } }, { { 48, 62 }, { 48 }, { 64 } } },
    };
    // The whole progression is compared, so the chords the step must leave alone are checked too.
    for (auto& c : cases)
        EXPECT_EQ (closed (c.chords), c.result) << c.why;
}

// Chords start one bar (384 ticks) apart; with a reset interval of 2 bars or fewer, including 0
// and negative values, the C chords at ticks 768 and 1536 take the first chord as their model and
// land on 48, while 3 or more bars never reset within these five bars.
TEST (CloseNotes, BarIntervalReturnsToTheFirstChord)
{
    // After [64] a C lands on 60; after the first chord [48, 62] on 48.
    const NoteLists chords { { 48, 62 }, { 64 }, { 60 }, { 64 }, { 60 } };
    const Notes starts { 0, 384, 768, 1152, 1536 };
    struct Case { int resetAfterBars; NoteLists result; };
    const Case cases[] = {
        { 4000, { { 48, 62 }, { 64 }, { 60 }, { 64 }, { 60 } } },
        { 3, { { 48, 62 }, { 64 }, { 60 }, { 64 }, { 60 } } },
        { 2, { { 48, 62 }, { 64 }, { 48 }, { 64 }, { 48 } } },
        { 1, { { 48, 62 }, { 64 }, { 48 }, { 64 }, { 48 } } },
        { 0, { { 48, 62 }, { 64 }, { 48 }, { 64 }, { 48 } } },
        { -4, { { 48, 62 }, { 64 }, { 48 }, { 64 }, { 48 } } },
    };
    for (auto& c : cases)
        EXPECT_EQ (closed (chords, starts, c.resetAfterBars), c.result) << c.resetAfterBars;

    // Two chords in one bar, and chords beyond the starts, never reset.
    EXPECT_EQ (closed ({ { 48, 62 }, { 64 }, { 60 } }, { 0, 768, 900 }, 2), (NoteLists { { 48, 62 }, { 64 }, { 60 } }));
    // Only three starts are given: the third chord (tick 768) resets to 48, while the fourth and
    // fifth have no start, so they follow the chord before them and the last one stays on 60.
    EXPECT_EQ (closed ({ { 48, 62 }, { 64 }, { 60 }, { 64 }, { 60 } }, { 0, 384, 768 }, 1),
               (NoteLists { { 48, 62 }, { 64 }, { 48 }, { 64 }, { 60 } }));
}
