#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <set>

#include "chords/PassingChordMethods.h"
#include "ChordStateFixture.h"

using namespace chordtest;

namespace
{
struct Made
{
    Notes notes;
    int bass;
    bool operator< (const Made& o) const { return std::tie (notes, bass) < std::tie (o.notes, o.bass); }
    bool operator== (const Made& o) const { return notes == o.notes && bass == o.bass; }
};

std::ostream& operator<< (std::ostream& os, const Made& m)
{
    os << "[";
    for (auto n : m.notes)
        os << n << " ";
    return os << "] over " << m.bass;
}

Made make (const char* method, const Notes& previous, int previousBass, const Notes& next, int nextBass,
           juce::int64 seed = 1, const char* scaleName = "Major")
{
    ChordStateFixture f (scaleName, 0, seed);
    juce::Array<int> notes { 1, 2, 3 };
    int bass = -1;
    PassingChordMethods::make (method, arr (previous), previousBass, arr (next), nextBass, f.scale, f.state.random,
                               notes, bass);
    return { sorted (vec (notes)), bass };
}
}

TEST (PassingChordMethods, ReVoicingsOfThePreviousChord)
{
    struct Case { const char* method; Notes previous; int previousBass; Notes next; int nextBass; Made made; };
    const Case cases[] = {
        { "inversion", { 60, 64, 67 }, 48, { 62, 65, 69 }, 50, { { 64, 67, 72 }, 48 } },
        { "inversion", { 60, 64, 67 }, 48, { 55, 59, 62 }, 43, { { 55, 60, 64 }, 48 } },
        { "inversion", { 60, 64, 67 }, 48, { 55, 60, 67 }, 43, { { 55, 60, 64 }, 48 } },   // equal tops: down
        { "inversion", { 67, 60, 64 }, 48, { 62, 65, 69 }, 50, { { 60, 64, 79 }, 48 } },   // first entry, not the least
        { "movetopnoteup", { 60, 64, 67 }, 48, {}, 50, { { 60, 64, 69 }, 48 } },
        { "movetopnoteup", { 60, 64, 71 }, 48, {}, 50, { { 60, 64, 72 }, 48 } },
        { "movetopnoteup", { 60, 64, 126 }, 48, {}, 50, { { 60, 64, 127 }, 48 } },
        { "movetopnoteup", { 60, 64, 127 }, 48, {}, 50, { { 60, 64, 127 }, 48 } },
        { "movetopnotecloser", { 60, 64, 67 }, 48, { 60, 72 }, 50, { { 60, 64, 71 }, 48 } },
        { "movetopnotecloser", { 60, 64, 67 }, 48, { 60, 67 }, 50, { { 60, 64, 71 }, 48 } },   // equal: up
        { "movetopnotecloser", { 60, 64, 67 }, 48, { 60, 65 }, 50, { { 60, 64, 65 }, 48 } },
        { "movetopnotecloser", { 60, 64, 66 }, 48, { 55 }, 50, { { 60, 64, 65 }, 48 } },
        { "movetopnotecloser", { 60, 64, 67 }, 48, {}, 50, { { 60, 64, 65 }, 48 } },          // next top 0
        { "movetopnotecloser", { 60, 64, 125 }, 48, { 127 }, 50, { { 60, 64, 127 }, 48 } },   // ends at 127
        { "movetopnotecloser", { 60, 64, 127 }, 48, { 127 }, 50, { { 60, 64, 127 }, 48 } },
        { "bass", { 60, 64, 65 }, 41, { 48 }, 36, { { 60, 64, 65 }, 36 } },   // down: 36, not the nearer 40
        { "bass", { 60, 64, 65 }, 41, { 57 }, 45, { { 60, 64, 65 }, 48 } },   // up: first above 41
        { "bass", { 60, 64, 67 }, 40, { 57 }, 40, { { 60, 64, 67 }, 36 } },   // equal basses move down
        { "bass", { 48, 60 }, 36, { 55 }, 43, { { 48, 60 }, 36 } },           // no other pitch class
        { "test", { 60, 64, 67 }, 48, { 62 }, 50, { { 84, 88, 91 }, 48 } },
        { "arpeggio", { 60, 64, 67 }, 48, { 62 }, 50, { { 60, 64, 67 }, 48 } },
        { "", { 62, 60 }, 48, { 62 }, 50, { { 60, 62 }, 48 } },
    };
    for (auto& c : cases)
        EXPECT_EQ (make (c.method, c.previous, c.previousBass, c.next, c.nextBass), c.made) << c.method;
}

TEST (PassingChordMethods, EmptyPreviousChordGivesNoNotesButForSus)
{
    for (auto* method : { "inversion", "movetopnoteup", "movetopnotecloser", "bass", "test", "other" })
        EXPECT_EQ (make (method, {}, 41, { 55, 59, 62 }, 43), (Made { {}, 41 })) << method;

    const auto sus = make ("sus", {}, 41, { 55, 59, 62 }, 43, testSeed (1));
    EXPECT_EQ (sus.bass, 43);
    EXPECT_EQ (sus.notes.size(), 3u);
}

TEST (PassingChordMethods, SusAnticipatesTheNextBass)
{
    struct Case { Notes next; int nextBass; std::set<Made> possible; };
    const Case cases[] = {
        // G major triad: sus2 or sus4 on G, in its range.
        { { 55, 59, 62 }, 43, { { { 55, 57, 62 }, 43 }, { { 55, 60, 62 }, 43 } } },
        // Four notes: the seventh forms first.
        { { 55, 59, 62, 65 }, 43, { { { 55, 57, 62, 65 }, 43 }, { { 55, 60, 62, 65 }, 43 } } },
        // C major in second inversion: notes below its lowest move up an octave.
        { { 67, 72, 76 }, 36, { { { 67, 72, 74 }, 36 }, { { 65, 67, 72 }, 36 } } },
        // Root more than 5 above the next chord's lowest goes an octave down first.
        { { 48, 55, 59 }, 43, { { { 50, 55, 57 }, 43 }, { { 48, 50, 55 }, 43 } } },
        // No next notes: the shape stays near note 0.
        { {}, 36, { { { 0, 2, 7 }, 36 }, { { 0, 5, 7 }, 36 } } },
    };
    for (auto& c : cases)
    {
        std::set<Made> seen;
        for (int seed = 1; seed <= 30; ++seed)
            seen.insert (make ("sus", { 60, 64, 67 }, 48, c.next, c.nextBass, testSeed (seed)));
        EXPECT_EQ (seen, c.possible) << c.nextBass;
    }
}

TEST (PassingChordMethods, SusWithoutAFittingShape)
{
    // Next bass outside the scale: no notes, the previous bass sounds on.
    EXPECT_EQ (make ("sus", { 60, 64, 67 }, 48, { 61, 65, 68 }, 37), (Made { {}, 48 }));
    // A one-note scale holds no suspended chord: the previous chord is copied.
    EXPECT_EQ (make ("sus", { 60, 64, 67 }, 48, { 60, 64, 67 }, 36, 1, "User defined"), (Made { { 60, 64, 67 }, 48 }));
}
