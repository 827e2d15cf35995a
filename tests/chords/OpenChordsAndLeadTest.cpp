#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/ChordFlow.h"
#include "ChordStateFixture.h"

using namespace chordtest;

namespace
{
struct Pass
{
    juce::String value;
    NoteLists chords;
    Notes starts = {};
    int barCount = 2;
    int resetAfterBars = 4000;
};

NoteLists run (const Pass& p)
{
    ChordStateFixture f;
    f.state.chords = arrays (p.chords);
    f.state.harmonicRhythm = arr (p.starts);
    f.state.barCount = p.barCount;
    f.state.resetCloseNotesAfterBars = p.resetAfterBars;
    ChordFlow::apply (f.state, p.value);
    return lists (f.state.chords);
}

Notes tops (const NoteLists& chords)
{
    Notes t;
    for (auto& c : chords)
        t.push_back (c.empty() ? 0 : c.back());
    return t;
}
}

TEST (OpenChords, SecondEntryLiftedAnOctave)
{
    EXPECT_EQ (run ({ "open chords", { { 60, 64, 67 }, { 60 }, {}, { 64, 60, 67 }, { 100, 120, 127 } } }),
               (NoteLists { { 60, 67, 76 }, { 60 }, {}, { 64, 67, 72 }, { 100, 120, 127 } }));
    EXPECT_EQ (run ({ "Open Chords", { { 48, 52, 55, 59 } } }), (NoteLists { { 48, 55, 59, 64 } }));
}

TEST (TopAndBassLead, FirstChordSpreadBeyondAnOctave)
{
    struct Case { Notes first; Notes result; };
    const Case cases[] = {
        { { 60, 64, 67 }, { 60, 67, 76 } },       // span 7
        { { 48, 60, 64, 67 }, { 48, 60, 64, 67 } },   // span 19 stays
        { { 60, 72 }, { 60, 84 } },               // span 12
        { { 67, 60, 64 }, { 64, 67, 72 } },       // the second entry, then sorted
        { { 60 }, { 60 } },
        { {}, {} },
    };
    for (auto& c : cases)
        EXPECT_EQ (run ({ "top and bass lead", { c.first } }), NoteLists { c.result });
}

TEST (TopAndBassLead, VoicesPlacedNearTheTargets)
{
    struct Case { const char* why; Pass pass; NoteLists result; };
    const std::vector<Case> cases = {
        // Target top 76 is the previous top: the E goes to 64 (64 and 88 both lie 12 away).
        // The last chord then takes the C at 72 (4 from 76), found before the E at 76.
        { "top never repeats", { "top and bass lead", { { 60, 64, 67 }, { 52, 64 }, { 60, 64, 67 } } },
          { { 60, 67, 76 }, { 64, 64 }, { 64, 67, 72 } } },
        // The D at 74 is nearest 76; the A goes nearest 60.
        { "middle chord", { "top and bass lead", { { 60, 64, 67 }, { 45, 50 }, { 45, 50 } } },
          { { 60, 67, 76 }, { 57, 74 }, { 62, 81 } } },
        // As the last chord, the A at 81 (5 from 76) found before the D at 74 takes the top.
        { "last chord runner-up", { "top and bass lead", { { 60, 64, 67 }, { 45, 50 } } },
          { { 60, 67, 76 }, { 62, 81 } } },
        // A single note has no lowest voice left: the chord keeps its notes.
        { "one note", { "top and bass lead", { { 60, 64, 67 }, { 50 }, { 48, 52, 55 } } },
          { { 60, 67, 76 }, { 50 }, { 64, 67, 72 } } },
        // An empty chord ends the pass.
        { "empty chord", { "top and bass lead", { { 60, 64, 67 }, {}, { 55, 48, 52 } } },
          { { 60, 67, 76 }, {}, { 55, 48, 52 } } },
        // Top F at 77 (E at 76 repeats the top), lowest C at 60; A and E go nearest 68.
        { "inner voices", { "top and bass lead", { { 60, 64, 67 }, { 53, 57, 60, 64 }, { 60, 64, 67 }, { 60 } } },
          { { 60, 67, 76 }, { 60, 64, 69, 77 }, { 60, 67, 76 }, { 60 } } },
    };
    for (auto& c : cases)
        EXPECT_EQ (run (c.pass), c.result) << c.why;
}

TEST (TopAndBassLead, GoUpRaisesTheTargetsByBarCount)
{
    // Chords of all twelve pitch classes reach every target exactly.
    NoteLists chords { { 60, 64, 67 } };
    Notes chromatic;
    for (int n = 48; n < 60; ++n)
        chromatic.push_back (n);
    for (int i = 1; i <= 6; ++i)
        chords.push_back (chromatic);

    struct Case { const char* value; int barCount; Notes lowest; Notes top; };
    const Case cases[] = {
        // 2.2 per chord: chord 5 aims at 76 + 11 and 60 + 11.
        { "top and bass lead go up", 4, { 62, 64, 66, 68, 71 }, { 78, 80, 82, 84, 87 } },
        { "top and bass lead go up", 5, { 62, 64, 66, 68, 71 }, { 78, 80, 82, 84, 87 } },
        { "top and bass lead, go up", 6, { 61, 62, 63, 64, 66 }, { 77, 78, 79, 80, 82 } },
    };
    for (auto& c : cases)
    {
        const auto result = run ({ c.value, chords, {}, c.barCount });
        for (int i = 1; i <= 5; ++i)
        {
            EXPECT_EQ (result[(size_t) i].front(), c.lowest[(size_t) i - 1]) << c.barCount << " chord " << i;
            EXPECT_EQ (result[(size_t) i].back(), c.top[(size_t) i - 1]) << c.barCount << " chord " << i;
        }
    }
}

TEST (TopAndBassLead, AlwaysAscendingTopsRise)
{
    const NoteLists chords (6, Notes { 48, 52, 55 });
    for (auto* value : { "top and bass lead always ascending", "top and bass lead go up always ascending" })
    {
        const auto result = run ({ value, chords });
        EXPECT_EQ (tops (result), (Notes { 64, 67, 72, 76, 79, 84 })) << value;
        EXPECT_EQ (result[1], (Notes { 52, 60, 67 })) << value;
    }

    // Nothing above the previous top 124 up to 127: the chord keeps its notes.
    EXPECT_EQ (run ({ "top and bass lead always ascending", { { 100, 124 }, { 52, 48 }, { 52, 48 } } }),
               (NoteLists { { 100, 124 }, { 48, 52 }, { 40, 60 } }));
}

TEST (TopAndBassLead, BarIntervalReturnsToTheFirstChord)
{
    const NoteLists chords { { 60, 64, 67 }, { 62, 65, 69 }, { 60, 64, 67 }, { 62, 65, 69 }, { 60, 64, 67 } };
    const Notes starts { 0, 384, 768, 1152, 1536 };
    const Notes firstVoicing { 60, 67, 76 };
    struct Case { int resetAfterBars; bool chordTwoIsFirst; };
    const Case cases[] = { { 4000, false }, { 3, false }, { 2, true }, { 1, true }, { 0, true }, { -2, true } };
    for (auto& c : cases)
    {
        const auto result = run ({ "top and bass lead go up", chords, starts, 4, c.resetAfterBars });
        EXPECT_EQ (result[0], firstVoicing);
        EXPECT_EQ (result[2] == firstVoicing, c.chordTwoIsFirst) << c.resetAfterBars;
        EXPECT_EQ (result[1], (Notes { 62, 69, 77 })) << c.resetAfterBars;
    }
    // Without the return, chord 2 aims at 80 and 64.
    EXPECT_EQ (run ({ "top and bass lead go up", chords, starts, 4 })[2], (Notes { 64, 72, 79 }));
}
