/*
 * Tests "chord movement (direction,amount)" values through ChordFlow::apply. Each chord is turned
 * through inversions by a step that grows with its start time, moving up or down, and is then
 * sorted. moved builds a state from chords, starts and a total length, and returns the chords
 * afterwards. The tests cover the step arithmetic, the strict parsing of the value, and extreme
 * amounts staying inside the MIDI range.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/ChordFlow.h"
#include "ChordStateFixture.h"

using namespace chordtest;

namespace
{
// The total length defaults to 1536 ticks, the end of four 384-tick chords.
NoteLists moved (const juce::String& value, const NoteLists& chords, const Notes& starts, int total = 1536)
{
    ChordStateFixture f;
    f.state.chords = arrays (chords);
    f.state.harmonicRhythm = arr (starts);
    f.state.totalLengthInTicks = total;
    ChordFlow::apply (f.state, value);
    return lists (f.state.chords);
}

// Four identical C major triads, so any difference between them comes from their step.
const NoteLists fourC { { 60, 64, 67 }, { 60, 64, 67 }, { 60, 64, 67 }, { 60, 64, 67 } };
}

TEST (ChordMovement, InversionsGrowAlongTheProgression)
{
    struct Case { const char* value; NoteLists chords; Notes starts; NoteLists result; };
    const Case cases[] = {
        // Steps 0, 1 (385 / 1537 * 4 = 1.0019), 2 and 3.
        { "chord movement (up,3)", fourC, { 1, 385, 769, 1153 },
          { { 60, 64, 67 }, { 64, 67, 72 }, { 67, 72, 76 }, { 72, 76, 79 } } },
        // Steps 0, 0 (384 / 1537 * 4 = 0.9993), 1 and 2.
        { "chord movement (up,3)", fourC, { 0, 384, 768, 1152 },
          { { 60, 64, 67 }, { 60, 64, 67 }, { 64, 67, 72 }, { 67, 72, 76 } } },
        { "chord movement(down,2)", fourC, { 0, 384, 768, 1152 },
          { { 60, 64, 67 }, { 60, 64, 67 }, { 55, 60, 64 }, { 52, 55, 60 } } },
        { "chord movement (up, 3)", fourC, { 1, 385, 769, 1153 },
          { { 60, 64, 67 }, { 64, 67, 72 }, { 67, 72, 76 }, { 72, 76, 79 } } },
        // The first entry moves, not the least note, then the chord is sorted.
        { "chord movement (up,1)", { { 72, 64, 67 }, { 72, 64, 67 } }, { 0, 1152 },
          { { 64, 67, 72 }, { 64, 67, 84 } } },
        // A direction that is neither word, or no digits: only sorted.
        { "chord movement ( up,3)", { { 67, 60, 64 }, { 67, 60, 64 } }, { 0, 1152 },
          { { 60, 64, 67 }, { 60, 64, 67 } } },
        { "chord movement (up,x)", { { 67, 60, 64 }, { 67, 60, 64 } }, { 0, 1152 },
          { { 60, 64, 67 }, { 60, 64, 67 } } },
        { "chord movement (sideways,3)", { { 67, 60, 64 }, { 67, 60, 64 } }, { 0, 1152 },
          { { 60, 64, 67 }, { 60, 64, 67 } } },
        // Chords without a start count from 0.
        { "chord movement (up,3)", { { 60, 64, 67 }, { 60, 64, 67 } }, { 1153 },
          { { 72, 76, 79 }, { 60, 64, 67 } } },
    };
    // Each step moves one note by an octave. For example, at step 2 going up, the C triad moves 60
    // to 72 and then 64 to 76, giving {67,72,76}; going down, 67 moves to 55 and then 64 to 52.
    for (auto& c : cases)
        EXPECT_EQ (moved (c.value, c.chords, c.starts), c.result) << c.value;
}

// Only the exact "(word,digits)" form triggers anything. For these values the chords are not even
// sorted, unlike an unknown direction, which still sorts.
TEST (ChordMovement, UnparsedValuesChangeNothing)
{
    const NoteLists unsorted { { 67, 60, 64 }, { 72, 64, 67 } };
    for (auto* value : { "chord movement", "chord movement up,2", "chord movement (up)", "chord movement (up,2,3)",
                         "chord movement )up,2(" })
        EXPECT_EQ (moved (value, unsorted, { 0, 1152 }), unsorted) << value;
}

TEST (ChordMovement, HostileAmountsStayInTheMidiRange)
{
    NoteLists chords;
    Notes starts;
    // 64 four-note chords, one every 384 ticks, plus an empty chord just before the end, so large
    // steps and an empty chord are both exercised.
    for (int i = 0; i < 64; ++i)
    {
        chords.push_back ({ 48 + i % 12, 52 + i % 12, 55 + i % 12, 59 + i % 12 });
        starts.push_back (i * 384);
    }
    chords.push_back ({});
    starts.push_back (64 * 384 - 1);

    // Amounts far beyond the int range, and a negative one, must still keep notes in range.
    for (auto* value : { "chord movement (up,40)", "chord movement (down,40)", "chord movement (up,99999999999)",
                         "chord movement (down,-99999999999)" })
    {
        const auto result = moved (value, chords, starts, 64 * 384);
        ASSERT_EQ (result.size(), chords.size()) << value;
        for (size_t i = 0; i < result.size(); ++i)
        {
            EXPECT_EQ (result[i].size(), chords[i].size()) << value;
            // Every chord keeps its size and comes out sorted.
            EXPECT_EQ (result[i], sorted (result[i])) << value;
            for (auto n : result[i])
            {
                EXPECT_GE (n, 0) << value;
                EXPECT_LE (n, 127) << value;
            }
        }
    }
}
