#include <gtest/gtest.h>

#include "chords/ChordBassPlacement.h"
#include "chords/ChordModelFixture.h"

using chordmodel::blockChords;
using chordmodel::linesOf;

TEST (ChordBassPlacement, NearestOctaveKeepsTheFirstCandidateOnTiesAndStaysInRange)
{
    struct Case { int pitch, target, expected; };
    const Case cases[] = {
        { 57, 39, 45 },     // q itself
        { 53, 39, 41 },
        { 35, 42, 47 },     // 47 is 5 away, 35 is 7 away
        { 60, 42, 36 },     // 36 and 48 both 6 away: q stays
        { 66, 36, 42 },     // 42 and 30 both 6 away: q stays
        { 61, 20, 25 },     // q = 13 is 7 away, q + 12 = 25 only 5
        { 58, 50, 46 },     // q - 12 is nearer than q = 58
        { 10, 125, 118 },   // q = 130 lies above the MIDI range
        { 100, 5, 4 },      // q - 12 would lie below 0
    };

    for (const auto& c : cases)
        EXPECT_EQ (ChordBassPlacement::nearestOctaveOf (c.pitch, c.target), c.expected) << c.pitch << " near " << c.target;
}

TEST (ChordBassPlacement, RaiseBringsTheHighestNoteTo116OrAbove)
{
    struct Case { std::vector<std::vector<int>> chords; juce::String expected; };
    const Case cases[] = {
        { { { 36, 48, 62 } }, "0-384 [96 108 122]" },     // 54 to go: five octaves
        { { { 40, 104 } }, "0-384 [52 116]" },
        { { { 40, 103 } }, "0-384 [64 127]" },
        { { { 20, 116 } }, "0-384 [20 116]" },            // already high enough
        { { { 0, 127 } }, "0-384 [0 127]" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (linesOf (ChordBassPlacement::raise (blockChords (c.chords))), c.expected) << c.expected;

    // Note-offs count, whatever their velocity: a lone note-on of velocity 0 at 110.
    auto s = blockChords ({ { 60, 64 } });
    s.addEvent (juce::MidiMessage::noteOn (1, 110, (juce::uint8) 0).withTimeStamp (500));
    EXPECT_EQ (linesOf (ChordBassPlacement::raise (s)), "0-384 [72 76]");

    // Without notes nothing moves, other events stay.
    juce::MidiMessageSequence controllers;
    controllers.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100).withTimeStamp (10));
    const auto raised = ChordBassPlacement::raise (controllers);
    ASSERT_EQ (raised.getNumEvents(), 1);
    EXPECT_TRUE (raised.getEventPointer (0)->message.isController());
}

TEST (ChordBassPlacement, CorrectionGivesOnlyChordsWithoutBassOneNearTheMean)
{
    struct Case
    {
        std::vector<std::vector<int>> chords;
        int meanBass;
        juce::String expected;
        bool moved;
    };

    const Case cases[] = {
        // Two chords with a bass of their own (mean 39), two triads that get one.
        { { { 36, 48, 52, 55 }, { 57, 60, 64 }, { 43, 55, 59, 62 }, { 53, 57, 60 } }, 39,
          "0-384 [36 48 52 55], 384-768 [45 60 64], 768-1152 [43 55 59 62], 1152-1536 [41 57 60]", true },
        // Four notes, but the lowest two only 4 apart: no bass of its own.
        { { { 48, 52, 55, 60 } }, 39, "0-384 [36 52 55 60]", true },
        // Five apart is still too close; six apart is a bass.
        { { { 48, 53, 57, 60 }, { 48, 54, 58, 62 } }, 39, "0-384 [36 53 57 60], 384-768 [48 54 58 62]", true },
        // A triad whose lowest note already lies nearest the mean: nothing moves.
        { { { 36, 48, 52, 55 }, { 41, 57, 60 } }, 39, "0-384 [36 48 52 55], 384-768 [41 57 60]", false },
        // The new bass is a pitch the chord already holds: the chord keeps it once.
        { { { 24, 72, 124 } }, 67, "0-384 [72 124]", true },
    };

    for (const auto& c : cases)
    {
        bool moved = ! c.moved;
        EXPECT_EQ (linesOf (ChordBassPlacement::correctBass (blockChords (c.chords), c.meanBass, moved)), c.expected);
        EXPECT_EQ (moved, c.moved) << c.expected;
    }
}

TEST (ChordBassPlacement, PlacementMovesEveryBassByOneShiftWithinTheMidiRange)
{
    struct Case { std::vector<std::vector<int>> chords; juce::String expected; };
    const Case cases[] = {
        // Basses averaging 60 between 48 and 72: two octaves down (centre 36).
        { { { 48, 64, 67 }, { 60, 64, 67 }, { 72, 76, 79 } }, "0-384 [24 64 67], 384-768 [36 64 67], 768-1152 [48 76 79]" },
        // Averaging 60 with one bass at 10: down two octaves would leave the range.
        { { { 10, 64, 67 }, { 110, 114 } }, "0-384 [10 64 67], 384-768 [110 114]" },
        // Averaging 20 with one bass at 120: up two octaves would leave it at the top.
        { { { 0, 4 }, { 0, 5 }, { 0, 7 }, { 0, 9 }, { 0, 4 }, { 120, 124 } },
          "0-384 [0 4], 384-768 [0 5], 768-1152 [0 7], 1152-1536 [0 9], 1536-1920 [0 4], 1920-2304 [120 124]" },
        // Raised basses (mean 101, F) come back to the octave from 36.
        { { { 96, 108 }, { 105, 117 }, { 101, 113 }, { 103, 115 } },
          "0-384 [36 108], 384-768 [45 117], 768-1152 [41 113], 1152-1536 [43 115]" },
        // Only the lowest note moves, with its note-off; a higher duplicate pitch class stays.
        { { { 67, 79, 55 } }, "0-384 [67 79 43]" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (linesOf (ChordBassPlacement::placeBass (blockChords (c.chords), 42)), c.expected) << c.expected;

    // Without chords nothing moves.
    EXPECT_EQ (ChordBassPlacement::placeBass ({}, 42).getNumEvents(), 0);
}
