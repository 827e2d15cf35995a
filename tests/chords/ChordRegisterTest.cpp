#include <gtest/gtest.h>

#include "chords/ChordRegister.h"
#include "ChordStateFixture.h"

using namespace chordtest;

TEST (ChordRegister, AProgressionAboveC7GoesDownByWholeOctavesTogether)
{
    struct Case { const char* why; Notes bass; NoteLists chords; NoteLists result; };
    const std::vector<Case> cases = {
        { "within: as it was", { 36, 41 }, { { 72, 76, 79 }, { 81, 89, 96 } }, { { 72, 76, 79 }, { 81, 89, 96 } } },
        { "within, unsorted", { 47 }, { { 90, 71, 78 } }, { { 90, 71, 78 } } },
        // The chords within the register move with the one above it: the line keeps its shape.
        { "one octave", { 47, 49, 47 }, { { 71, 78, 87 }, { 80, 88, 95 }, { 83, 90, 102 } },
          { { 59, 66, 75 }, { 68, 76, 83 }, { 71, 78, 90 } } },
        { "two octaves", { 40 }, { { 86, 97, 109 } }, { { 62, 73, 85 } } },
        { "exactly one above", { 40 }, { { 85, 97 } }, { { 73, 85 } } },
        // A note that lands on or below its bass goes up again, as far as the register allows.
        { "under the bass", { 47, 45 }, { { 57, 71, 100 }, { 70, 81 } }, { { 57, 59, 88 }, { 58, 69 } } },
        { "on the bass", { 48 }, { { 60, 64, 99 } }, { { 60, 52, 87 } } },
        { "no room above", { 90 }, { { 80, 97 } }, { { 92, 85 } } },
        // Notes outside 0..127 are folded first, as the writer folds them.
        { "folded first", { 40 }, { { 131, 60 } }, { { 95, 48 } } },   // 131 sounds as 119
        { "no bass for a chord", {}, { { 100, 64 } }, { { 88, 52 } } },
        { "empty", {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        ChordStateFixture f;
        f.state.bassNotes = arr (c.bass);
        f.state.chords = arrays (c.chords);
        ChordRegister::apply (f.state);
        EXPECT_EQ (lists (f.state.chords), c.result) << c.why;
        EXPECT_EQ (vec (f.state.bassNotes), c.bass) << c.why;
    }
}
