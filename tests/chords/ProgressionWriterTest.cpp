/*
 * Checks how ProgressionWriter::write turns a ChordGenerationState into MIDI: on success it
 * returns true, fills the given sequence and leaves the file with one equal track at 96 ticks per
 * quarter note. Tables supply starts, counts, bass notes and chord notes, and the chordLines and
 * describe helpers reduce the output to text for comparison. Further cases cover event order and
 * velocities, folding notes into 0–127, pairing note-ons with note-offs, counts that disagree
 * (which return false and touch nothing), and setting the locked scale.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "chords/ProgressionWriter.h"
#include "chords/ChordNotes.h"
#include "harmony/ScaleModel.h"
#include "ChordsTestSupport.h"

using namespace chordstest;
using ::testing::ElementsAreArray;

namespace
{
// One writing case. Each expected line reads "start-end bass notes", where the end is one tick
// before the next start or before the total length.
struct WriteRow
{
    const char* name;
    std::vector<int> rhythm;
    int chordCount;
    int length;
    std::vector<std::string> expected;   // chord lines
};

// Bass notes 36 + i and one-note chords 60 + i.
const WriteRow writeTable[] = {
    { "empty rhythm: even starts", {}, 2, 768, { "0-383 36 60", "384-767 37 61" } },
    { "starts off the grid by one", { 1, 385 }, 2, 768, { "1-384 36 60", "385-767 37 61" } },
    { "a start missing: even starts", { 1, 385, 769 }, 4, 1536, { "0-383 36 60", "384-767 37 61", "768-1151 38 62", "1152-1535 39 63" } },
    { "a passing chord", { 1, 288, 385 }, 3, 768, { "1-287 36 60", "288-384 37 61", "385-767 38 62" } },
    { "no chords: an empty track", {}, 0, 768, {} },
};

// From the table, the {1, 385} rhythm is kept for two chords and {1, 288, 385} for three. With no
// rhythm, or with three starts for four chords, the chords fall on even starts 1536 / 4 = 384
// ticks apart. Zero chords still write, giving an empty track.
TEST (ProgressionWriter, StartsAndEndsOfEachChord)
{
    for (const auto& row : writeTable)
    {
        ScaleModel scale;
        ChordGenerationState state (scale, 1, false);
        state.chordCount = row.chordCount;
        state.totalLengthInTicks = row.length;
        for (auto s : row.rhythm)
            state.harmonicRhythm.add (s);
        for (int i = 0; i < row.chordCount; ++i)
        {
            state.bassNotes.add (36 + i);
            state.chords.add ({ 60 + i });
        }

        juce::MidiFile file;
        juce::MidiMessageSequence sequence;
        ASSERT_TRUE (ProgressionWriter::write (state, file, sequence)) << row.name;

        EXPECT_THAT (chordLines (sequence), ElementsAreArray (row.expected)) << row.name;
        ASSERT_EQ (file.getNumTracks(), 1) << row.name;
        // After writing, the file's time format is 96 ticks per quarter note and its single track
        // matches the returned sequence.
        EXPECT_EQ (file.getTimeFormat(), 96) << row.name;
        EXPECT_EQ (describe (*file.getTrack (0)), describe (sequence)) << row.name;
    }
}

// A chord's events are its bass note-on, then its note-ons in stored order (64, 60, 69 stays
// unsorted), then the note-offs in the same order one tick before the next start. No total length
// is set here, yet the last chord still ends at 767.
TEST (ProgressionWriter, EventsComeBassFirstThenTheChordNotesInStoredOrderWithFixedVelocities)
{
    ScaleModel scale;
    ChordGenerationState state (scale, 1, false);
    state.chordCount = 2;
    state.harmonicRhythm.addArray ({ 0, 384 });
    state.bassNotes.addArray ({ 45, 43 });
    state.chords.add ({ 64, 60, 69 });
    state.chords.add ({});   // a chord without notes sounds only its bass

    juce::MidiFile file;
    juce::MidiMessageSequence sequence;
    ASSERT_TRUE (ProgressionWriter::write (state, file, sequence));

    EXPECT_THAT (describe (sequence), ElementsAreArray ({ "on 45@0", "on 64@0", "on 60@0", "on 69@0",
                                                          "off 45@383", "off 64@383", "off 60@383", "off 69@383",
                                                          "on 43@384", "off 43@767" }));
    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        EXPECT_EQ (m.getChannel(), 1);
        EXPECT_EQ (m.getVelocity(), m.isNoteOn() ? 100 : 0);
    }
}

TEST (ProgressionWriter, NotesOutsideTheMidiRangeMoveByOctavesIntoIt)
{
    // Each pair is a note and its folded value: 130 drops one octave to 118, 140 drops two octaves
    // to 116, -13 rises two octaves to 11, and the int limits land at 4 and 127.
    const std::pair<int, int> table[] = { { 130, 118 }, { 128, 116 }, { 127, 127 }, { 139, 127 }, { 140, 116 },
                                          { -1, 11 }, { -12, 0 }, { -13, 11 }, { 0, 0 }, { 1000, 124 },
                                          { std::numeric_limits<int>::min(), 4 }, { std::numeric_limits<int>::max(), 127 } };

    for (const auto& [note, folded] : table)
    {
        EXPECT_EQ (ChordNotes::foldIntoMidiRange (note), folded) << note;
        // Widens to 64 bits because folded - note overflows int when note is the minimum int; the
        // remainder check shows that only whole octaves were moved.
        EXPECT_EQ (((juce::int64) folded - note) % 12, 0) << note;
    }

    ScaleModel scale;
    ChordGenerationState state (scale, 1, false);
    // One chord with no rhythm and no length set spans ticks 0 to 767. The bass -1 is written as
    // 11 and the note 130 as 118, so the writer applies the same fold.
    state.chordCount = 1;
    state.bassNotes.add (-1);
    state.chords.add ({ 130, 64 });
    juce::MidiFile file;
    juce::MidiMessageSequence sequence;
    ASSERT_TRUE (ProgressionWriter::write (state, file, sequence));
    EXPECT_THAT (chordLines (sequence), ElementsAreArray ({ "0-767 11 118 64" }));
}

TEST (ProgressionWriter, EveryNoteOnHasItsOwnNoteOffAfterIt)
{
    struct Row
    {
        const char* name;
        std::vector<int> rhythm;
        std::vector<int> bass;
        std::vector<std::vector<int>> chords;
        std::vector<std::string> events;
    };

    // The expected events show each pitch written once per chord: the bass 48 doubled in {48, 60,
    // 60} gives one 48 and one 60, 139 folds to 127, and two chords on tick 0 leave the first with
    // its note-off on that same tick.
    const Row rows[] = {
        { "the bass doubled in the chord, a pitch twice", { 0, 384 }, { 48, 36 }, { { 48, 60, 60 }, { 60 } },
          { "on 48@0", "on 60@0", "off 48@383", "off 60@383", "on 36@384", "on 60@384", "off 36@767", "off 60@767" } },
        { "notes an octave fold apart are one pitch", { 0, 384 }, { 36, 36 }, { { 139 }, { 60 } },
          { "on 36@0", "on 127@0", "off 36@383", "off 127@383", "on 36@384", "on 60@384", "off 36@767", "off 60@767" } },
        { "two chords on one tick", { 0, 0 }, { 36, 38 }, { { 60 }, { 62 } },
          { "on 36@0", "off 36@0", "on 60@0", "off 60@0", "on 38@0", "on 62@0", "off 38@767", "off 62@767" } },
    };

    for (const auto& row : rows)
    {
        ScaleModel scale;
        ChordGenerationState state (scale, 1, false);
        state.chordCount = (int) row.chords.size();
        state.totalLengthInTicks = 768;
        for (auto s : row.rhythm)
            state.harmonicRhythm.add (s);
        for (auto b : row.bass)
            state.bassNotes.add (b);
        for (const auto& c : row.chords)
            state.chords.add (juce::Array<int> (c.data(), (int) c.size()));

        juce::MidiFile file;
        juce::MidiMessageSequence sequence;
        ASSERT_TRUE (ProgressionWriter::write (state, file, sequence)) << row.name;
        EXPECT_THAT (describe (sequence), ElementsAreArray (row.events)) << row.name;

        // Each note-on is matched by a note-off at or after it; no note-off is left over.
        int offs = 0;
        for (const auto* holder : sequence)
        {
            if (holder->message.isNoteOn())
            {
                ASSERT_NE (holder->noteOffObject, nullptr) << row.name;
                EXPECT_GE (holder->noteOffObject->message.getTimeStamp(), holder->message.getTimeStamp()) << row.name;
            }
            offs += holder->message.isNoteOff() ? 1 : 0;
        }
        // Each note-on is already paired, so exactly half of all events being note-offs means no
        // note-off is left without a note-on.
        EXPECT_EQ (offs * 2, sequence.getNumEvents()) << row.name;
    }
}

TEST (ProgressionWriter, CountsThatDisagreeWriteNothingAndKeepTheLockedScale)
{
    // In each row the bass or chord count differs from the other or from chordCount 5, so the
    // write must fail.
    struct Row { int bass; int chords; };
    for (const auto& row : { Row { 4, 5 }, Row { 5, 4 }, Row { 0, 5 } })
    {
        ScaleModel scale;
        scale.setFromScaleString ("C Major");
        ChordGenerationState state (scale, 1, true);
        state.chordCount = 5;
        state.lockedScaleName = "Major Pentatonic";
        for (int i = 0; i < row.bass; ++i)
            state.bassNotes.add (36);
        for (int i = 0; i < row.chords; ++i)
            state.chords.add ({ 60 });

        // A track already in the file and a sequence copied from it show whether a failed write
        // touches either one; the file's 480 ticks per quarter note must also survive.
        juce::MidiMessageSequence earlier;
        earlier.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90));
        juce::MidiFile file;
        file.setTicksPerQuarterNote (480);
        file.addTrack (earlier);
        auto sequence = earlier;

        EXPECT_FALSE (ProgressionWriter::write (state, file, sequence));
        EXPECT_EQ (describe (sequence), describe (earlier));
        EXPECT_EQ (file.getNumTracks(), 1);
        EXPECT_EQ (file.getTimeFormat(), 480);
        // Even with the lock on and lockedScaleName set, a failed write leaves the scale model on
        // "Major".
        EXPECT_EQ (scale.scaleNames[scale.scaleNumber], "Major");
    }
}

TEST (ProgressionWriter, AWrittenProgressionSetsTheLockedScaleBack)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    ChordGenerationState state (scale, 1, true);
    state.chordCount = 1;
    state.bassNotes.add (36);
    state.chords.add ({ 60 });
    // A successful locked write switches the scale model to lockedScaleName and fills
    // state.scaleNotes with that scale's pitch classes, here 0, 2, 4, 7, 9.
    state.lockedScaleName = "Major Pentatonic";

    juce::MidiFile file;
    juce::MidiMessageSequence sequence;
    ASSERT_TRUE (ProgressionWriter::write (state, file, sequence));
    EXPECT_EQ (scale.scaleNames[scale.scaleNumber], "Major Pentatonic");
    EXPECT_THAT (std::vector<int> (state.scaleNotes.begin(), state.scaleNotes.end()), ElementsAreArray ({ 0, 2, 4, 7, 9 }));
}
}
