/*
 * Checks the static helpers of ChordEditList through case tables. applyCommand turns a chord's
 * pitches, a chord-menu command text and a mean lowest note into new pitches, and limitForWriting
 * clamps pitches for output and drops repeats. getTypeNames, getIntervalsForType and getRootIndex
 * give the chord vocabulary that the commands are parsed against. Pitch lists are compared as
 * text, so a failing case prints both lists in output order.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "chords/ChordEditList.h"

namespace
{
    // Joins the pitches with single spaces in their array order, not sorted, so the expected
    // strings also fix where a command places the new bass; an empty array gives an empty string.
    juce::String text (const juce::Array<int>& pitches)
    {
        juce::StringArray parts;
        for (int p : pitches)
            parts.add (juce::String (p));
        return parts.joinIntoString (" ");
    }
}

TEST (ChordEditList, AppliesTheChordMenuCommands)
{
    // meanLowest only matters for a chord change or a bare note name, where the new root goes in
    // the octave holding it. With root A (index 9) and meanLowest 40, whose octave starts at 36,
    // the bass is 45; with meanLowest 0 it is 9.
    struct Case { juce::Array<int> pitches; const char* command; int meanLowest; const char* expected; };
    const Case cases[] = {
        // The bass moves by an octave, every copy of it replaced.
        { { 36, 64, 67 }, "Bass note one octave up", 40, "64 67 48" },
        { { 36, 36, 64 }, "Bass note one octave up", 40, "64 48" },
        { { 36, 48, 52 }, "Bass note one octave up", 40, "48 52" },     // already there: one left
        { { 36, 64, 67 }, "Bass note one octave down", 40, "64 67 24" },
        { { 5, 64 }, "Bass note one octave down", 40, "64 -7" },         // limited only when written
        { { 45 }, "Bass note one octave up", 40, "57" },

        { { 36, 64, 67, 71 }, "Invert up", 40, "36 67 71 76" },
        { { 36, 120, 125 }, "Invert up", 40, "36 125 127" },
        { { 36, 120, 127 }, "Invert up", 40, "36 127" },
        { { 36, 64, 67, 71 }, "Invert down", 40, "36 64 67 59" },
        { { 5, 8 }, "Invert down", 40, "5 0" },
        { { 36, 64, 67 }, "Chord one octave up", 40, "36 76 79" },
        { { 36, 118, 120, 125 }, "Chord one octave up", 40, "36 127" },
        { { 36, 64, 67 }, "Chord one octave down", 40, "36 52 55" },
        { { 3, 5, 10 }, "Chord one octave down", 40, "3 0" },

        // A single note: the commands on the upper notes and a bare note name do nothing.
        { { 45 }, "Invert up", 40, "45" },
        { { 45 }, "Invert down", 40, "45" },
        { { 45 }, "Chord one octave up", 40, "45" },
        { { 45 }, "Chord one octave down", 40, "45" },
        { { 45 }, "C", 40, "45" },

        // Chord change in the octave of the second pitch, then the bass in the octave of
        // the mean lowest note.
        { { 36, 50, 55 }, "A m7", 40, "57 60 64 67 45" },
        { { 36, 50, 55 }, "A m7", 0, "57 60 64 67 9" },
        { { 36, 64, 67 }, "E 7", 0, "64 68 71 74 4" },
        { { 36, 76, 79 }, "C major", 47, "72 76 79 36" },
        { { 36, 76, 79 }, "C major", 75, "72 76 79" },                  // the new bass is a chord tone: once
        { { 40 }, "C major", 36, "48 52 55 36" },                       // a single note: the octave above
        { { 40 }, "C 5", 36, "48 55 60 36" },
        { { 40, 52 }, "A aug", 40, "57 61 65 45" },
        { { 40, 52 }, "A +5", 40, "57 61 65 45" },
        { { 40, 52 }, "G 13", 40, "55 59 62 65 69 72 76 43" },
        { { 38, 64, 67 }, "C xyz", 40, "64 67 36" },                    // unknown type: only the bass
        { { 36, 50 }, "H m7", 40, "36 47 50 54 57" },                   // unknown root: index -1, bass kept
        { { 36, 50 }, "a m7", 40, "36 47 50 54 57" },
        { { 36, 50 }, "A M7", 40, "50 45" },
        { { 36, 50 }, "A  m7 ", 40, "57 60 64 67 45" },

        // A bare note name replaces the bass.
        { { 36, 64, 67 }, "D", 40, "64 67 38" },
        { { 36, 64, 67 }, "F#", 60, "64 67 66" },
        { { 36, 64, 67 }, "c", 40, "36 64 67" },
        { { 36, 64, 67 }, "Transpose", 40, "36 64 67" },
        { { 36, 64, 67 }, "Chord one octave", 40, "36 64 67" },
        { {}, "A m7", 40, "" },
        { {}, "Bass note one octave up", 40, "" },
    };

    // Each failure is tagged with the command and the input pitches, since many cases share one
    // command.
    for (const auto& c : cases)
        EXPECT_EQ (text (ChordEditList::applyCommand (c.pitches, c.command, c.meanLowest)), c.expected)
            << c.command << " on " << text (c.pitches);
}

TEST (ChordEditList, WritingLimitsToMidiRangeAndKeepsEachPitchOnce)
{
    // highest is the top of the allowed range. From these cases, values below 0 become 0, values
    // above highest become highest, and a value equal to one already kept is dropped, keeping
    // first-seen order. With highest 139, 145 becomes 139, which is already there, so it goes.
    struct Case { juce::Array<int> pitches; int highest; const char* expected; };
    const Case cases[] = {
        { { -7, 64, 130, 64, 127 }, 127, "0 64 127" },
        { { 64, 130, 127, -3, 0 }, 127, "64 127 0" },
        { { 45, 57, 60 }, 127, "45 57 60" },
        { { 45, 57, 60 }, 60, "45 57 60" },
        { { 80, 134, 139, 145, 127 }, 139, "80 134 139 127" },
        { {}, 127, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (text (ChordEditList::limitForWriting (c.pitches, c.highest)), c.expected) << text (c.pitches);
}

TEST (ChordEditList, KnowsFortyChordTypesAndTheTwelveNoteNames)
{
    const auto names = ChordEditList::getTypeNames();
    // ASSERT, so the checks below never run over a list of the wrong length.
    ASSERT_EQ (names.size(), 40);

    std::map<int, int> typesBySize;
    std::set<juce::String> distinct (names.begin(), names.end());
    EXPECT_EQ (distinct.size(), 40u);

    for (const auto& name : names)
    {
        // Every type's intervals start with 0, the root, and the loop tallies types by interval
        // count; 11+11+11+5+2 accounts for all 40 types.
        const auto intervals = ChordEditList::getIntervalsForType (name);
        EXPECT_EQ (intervals[0], 0) << name;
        ++typesBySize[intervals.size()];
    }

    EXPECT_EQ (typesBySize, (std::map<int, int> { { 3, 11 }, { 4, 11 }, { 5, 11 }, { 6, 5 }, { 7, 2 } }));
    EXPECT_EQ (text (ChordEditList::getIntervalsForType ("m9+5")), "0 10 14");
    EXPECT_EQ (text (ChordEditList::getIntervalsForType ("7-10")), "0 4 7 10 15");
    EXPECT_EQ (text (ChordEditList::getIntervalsForType ("m11+")), "0 3 7 10 14 18");
    // Type lookup matches the listed names exactly, so an unlisted spelling such as "Major" gives
    // an empty interval list.
    EXPECT_TRUE (ChordEditList::getIntervalsForType ("Major").isEmpty());

    struct Name { const char* name; int index; };
    // Only the twelve sharp spellings in upper case are roots: a flat name, a lower-case letter,
    // an empty string or a trailing space all give -1.
    for (const auto& n : { Name { "C", 0 }, Name { "C#", 1 }, Name { "A#", 10 }, Name { "B", 11 },
                           Name { "Db", -1 }, Name { "b", -1 }, Name { "", -1 }, Name { "C ", -1 } })
        EXPECT_EQ (ChordEditList::getRootIndex (n.name), n.index) << n.name;
}
