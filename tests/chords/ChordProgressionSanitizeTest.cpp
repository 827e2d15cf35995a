/*
 * Tests the static sanitizeChordProgression on hand-built note lists with a given time signature.
 * sequenceOf turns pitch, start and end triples into linked note-on/off pairs, and describe prints
 * the result as "start-end [notes]" chords, so each case compares one string. Together the cases
 * show starts snapped to a 48-tick grid and the first chord moved to 0. They also show runs of
 * equal chords merged, empty chords and non-note events dropped, and the length rounded to whole
 * bars.
 */
#include <gtest/gtest.h>

#include "chords/ChordProgressionModel.h"
#include "chords/ChordSequenceText.h"

namespace
{
    // Pitch, then start and end tick.
    struct Note { int note, on, off; };

    juce::MidiMessageSequence sequenceOf (std::initializer_list<Note> notes)
    {
        juce::MidiMessageSequence s;
        for (const auto& n : notes)
        {
            // Every note goes on channel 1, with velocity 100 on and 0 off. The note-off is added
            // even when its end equals its start.
            s.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) 100).withTimeStamp (n.on));
            s.addEvent (juce::MidiMessage::noteOff (1, n.note, (juce::uint8) 0).withTimeStamp (n.off));
        }
        // Links each note-on to its note-off, so the pair reads as one note.
        s.updateMatchedPairs();
        return s;
    }

    // "start-end [notes]" per chord, notes in the order written.
    juce::String describe (const juce::MidiMessageSequence& s)
    {
        return ChordSequenceText::describe (s).joinIntoString (", ");
    }
}

TEST (ChordProgressionSanitize, TidiesTheDefaultProgressionIntoFourBars)
{
    const auto s = sequenceOf ({ { 36, 0, 383 }, { 48, 0, 383 }, { 52, 0, 383 }, { 55, 0, 383 },
                                 { 45, 385, 768 }, { 57, 385, 768 }, { 60, 385, 768 }, { 52, 385, 768 },
                                 { 41, 769, 1152 }, { 53, 769, 1152 }, { 57, 769, 1152 }, { 60, 769, 1152 },
                                 { 43, 1153, 1536 }, { 55, 1153, 1536 }, { 59, 1153, 1536 }, { 62, 1153, 1536 } });

    EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (s, 4, 4)),
               "0-384 [36 48 52 55], 384-768 [45 57 60 52], 768-1152 [41 53 57 60], 1152-1536 [43 55 59 62]");
}

TEST (ChordProgressionSanitize, SnapsToTheNearest48TickLineWithTiesGoingUp)
{
    struct Case { int on; int expectedStart; };
    // 23 is under half of 48 and goes to 0. 24 is exactly half and goes up to 48. 71 goes to 48,
    // and 72, again halfway, goes to 96.
    for (const auto& c : { Case { 23, 0 }, Case { 24, 48 }, Case { 71, 48 }, Case { 72, 96 } })
    {
        // A first chord at 0 keeps the offset at 0, so the second chord shows the snap.
        const auto s = sequenceOf ({ { 40, 0, c.on }, { 50, c.on, 400 } });
        const auto tidy = ChordProgressionModel::sanitizeChordProgression (s, 4, 4);
        // When 50 snaps to 0, note 40 runs from 0 to 0 and is dropped, leaving one chord stretched
        // to the bar end.
        if (c.expectedStart == 0)
            EXPECT_EQ (describe (tidy), "0-384 [50]") << c.on;   // the first chord's only note ends where it starts
        else
            EXPECT_EQ (describe (tidy), "0-" + juce::String (c.expectedStart) + " [40], "
                                        + juce::String (c.expectedStart) + "-384 [50]") << c.on;
    }
}

TEST (ChordProgressionSanitize, LengthIsWholeBarsOfTheTimeSignature)
{
    struct Case { int lastEvent; int num, den; int expectedEnd; };
    // A 4/4 bar is 384 ticks. 1631 is 95 past the fourth bar line and ends at 1536, while 1632 is
    // 96 past and gets a fifth bar to 1920. 479 is likewise 95 past 384, and 200 still fills one
    // whole bar. A 6/8 bar is 288 ticks, so 300 ends at 288. In 3/4, 700 is 124 past 576 and
    // reaches 864.
    const Case cases[] = {
        { 1631, 4, 4, 1536 }, { 1632, 4, 4, 1920 }, { 479, 4, 4, 384 }, { 200, 4, 4, 384 },
        { 300, 6, 8, 288 }, { 700, 3, 4, 864 },
        // A signature that would make a bar 0 ticks long counts as 4/4.
        { 1631, 0, 4, 1536 }, { 1631, 4, 3, 1536 }, { 1631, 33, 4, 1536 },
        // Bars shorter than two quarters keep a sounding last bar.
        { 192, 1, 8, 192 }, { 200, 1, 8, 192 }, { 220, 1, 8, 240 }, { 150, 1, 4, 192 }, { 239, 3, 8, 288 }, { 200, 2, 4, 192 },
    };

    for (const auto& c : cases)
    {
        // In 1/8 a bar is 48 ticks: 200 is 8 past 192 and ends there, while 220 is 28 past and
        // reaches 240.
        const auto tidy = ChordProgressionModel::sanitizeChordProgression (sequenceOf ({ { 60, 0, c.lastEvent } }), c.num, c.den);
        EXPECT_EQ (describe (tidy), "0-" + juce::String (c.expectedEnd) + " [60]") << c.lastEvent << " " << c.num << "/" << c.den;
    }
}

TEST (ChordProgressionSanitize, MergesRunsOfEqualChordsOnly)
{
    // The first two chords are both [60 64] and merge into 0-768. The last [60 64] follows [62]
    // and stays separate.
    const auto s = sequenceOf ({ { 60, 0, 384 }, { 64, 0, 384 }, { 60, 384, 768 }, { 64, 384, 768 },
                                 { 62, 768, 1152 }, { 60, 1152, 1536 }, { 64, 1152, 1536 } });
    EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (s, 4, 4)),
               "0-768 [60 64], 768-1152 [62], 1152-1536 [60 64]");
}

TEST (ChordProgressionSanitize, AHeldNoteJoinsTheNextChordUnlessItEndsThere)
{
    const auto held = sequenceOf ({ { 48, 0, 768 }, { 60, 0, 384 }, { 62, 384, 768 } });
    // 48 sounds through the change at 384, so it appears again in the second chord.
    EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (held, 4, 4)),
               "0-384 [48 60], 384-768 [48 62]");

    // 390 snaps to the 384 line, so 48 ends at the change and the second chord holds only 62.
    const auto endsAtTheChange = sequenceOf ({ { 48, 0, 390 }, { 60, 0, 384 }, { 62, 384, 768 } });
    EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (endsAtTheChange, 4, 4)),
               "0-384 [48 60], 384-768 [62]");
}

TEST (ChordProgressionSanitize, ALateStartMovesEverythingAndKeepsWholeBars)
{
    // Starts at 400 (grid 384): the chords move one bar earlier and the end follows them.
    const auto s = sequenceOf ({ { 60, 400, 768 }, { 62, 768, 1152 }, { 64, 1152, 1536 }, { 65, 1536, 1935 } });
    // 400 snaps to 384 and everything moves back by 384. The last note then ends at 1551, 15 past
    // the fourth bar line, so the end is 1536.
    EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (s, 4, 4)),
               "0-384 [60], 384-768 [62], 768-1152 [64], 1152-1536 [65]");

    // Starting on a quarter note: the shift is one quarter, the length still whole bars.
    const auto test = sequenceOf ({ { 36, 96, 383 }, { 45, 384, 767 }, { 41, 768, 1151 }, { 43, 1152, 1535 } });
    // Everything moves back 96, so 383 and 384 both become 288. The last note now ends at 1439,
    // 287 past 1152, so the last chord reaches 1536.
    EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (test, 4, 4)),
               "0-288 [36], 288-672 [45], 672-1056 [41], 1056-1536 [43]");
}

TEST (ChordProgressionSanitize, DropsNotesThatEndWhereTheyStartAndEveryOtherEvent)
{
    // 70 runs from 390 to 400, both snapping to 384, so it becomes an empty chord.
    auto s = sequenceOf ({ { 60, 0, 384 }, { 70, 390, 400 }, { 64, 768, 1152 } });
    s.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100).withTimeStamp (5));
    s.updateMatchedPairs();

    // The empty chord at 384 ends the first chord and leaves silence.
    EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (s, 4, 4)), "0-384 [60], 768-1152 [64]");
    // The controller at tick 5 is gone as well.
    for (auto* h : ChordProgressionModel::sanitizeChordProgression (s, 4, 4))
        EXPECT_TRUE (h->message.isNoteOnOrOff());
}

TEST (ChordProgressionSanitize, ASequenceWithoutNotesComesBackSorted)
{
    juce::MidiMessageSequence s;
    s.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100).withTimeStamp (50));
    s.addEvent (juce::MidiMessage::controllerEvent (1, 10, 64).withTimeStamp (10));
    // With no notes at all, the controllers are kept and only put in time order.
    const auto tidy = ChordProgressionModel::sanitizeChordProgression (s, 4, 4);
    ASSERT_EQ (tidy.getNumEvents(), 2);
    EXPECT_EQ (tidy.getEventTime (0), 10.0);
    EXPECT_EQ (tidy.getEventTime (1), 50.0);
}

TEST (ChordProgressionSanitize, TheLastChordWithNotesEndsOnABarLineAndNeverVanishes)
{
    // Adds a note-on with no matching note-off.
    const auto unterminated = [] (juce::MidiMessageSequence s, int note, int on)
    {
        s.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (on));
        s.updateMatchedPairs();
        return s;
    };

    struct Case { const char* name; juce::MidiMessageSequence sequence; const char* expected; };
    // In the first case, 60 reaches the bar end at 384 once the empty chord after it is dropped.
    // In the third, 62 lasts 46 ticks yet fills its bar to 768.
    const Case cases[] = {
        // 70 starts and ends within the grid line at 48: the chord there is empty.
        { "a trailing empty chord", sequenceOf ({ { 60, 0, 48 }, { 70, 50, 60 } }), "0-384 [60]" },
        { "a last chord without note-offs on the last bar line", unterminated (sequenceOf ({ { 60, 0, 384 } }), 62, 384),
          "0-384 [60], 384-768 [62]" },
        { "a last chord ending within the grace after its start", sequenceOf ({ { 60, 0, 384 }, { 62, 384, 430 } }),
          "0-384 [60], 384-768 [62]" },
        { "a lone chord without note-offs, moved to 0", unterminated ({}, 62, 384), "0-384 [62]" },
    };

    for (const auto& c : cases)
    {
        const auto tidy = ChordProgressionModel::sanitizeChordProgression (c.sequence, 4, 4);
        EXPECT_EQ (describe (tidy), c.expected) << c.name;
        // Tidying an already tidy result gives the same string for each of these inputs.
        EXPECT_EQ (describe (ChordProgressionModel::sanitizeChordProgression (tidy, 4, 4)), c.expected) << c.name << ", tidied again";
    }
}

TEST (ChordProgressionSanitize, AMalformedNoteByteNeverGivesAPitchTwice)
{
    // 188 is written back as 60: a chord holding both must hold 60 once.
    auto s = sequenceOf ({ { 60, 0, 384 }, { 64, 0, 384 } });
    // A MIDI data byte holds seven bits, so 188 loses its top bit: 188 − 128 = 60.
    s.addEvent (juce::MidiMessage (0x90, 188, 100).withTimeStamp (0));
    s.addEvent (juce::MidiMessage (0x80, 188, 0).withTimeStamp (384));
    s.updateMatchedPairs();

    const auto tidy = ChordProgressionModel::sanitizeChordProgression (s, 4, 4);
    int noteOnsOf60 = 0;
    for (auto* h : tidy)
        if (h->message.isNoteOn() && h->message.getNoteNumber() == 60)
            ++noteOnsOf60;
    EXPECT_EQ (noteOnsOf60, 1);
    // No note-on is left without a linked note-off.
    for (auto* h : tidy)
        if (h->message.isNoteOn())
            EXPECT_NE (h->noteOffObject, nullptr);
}
