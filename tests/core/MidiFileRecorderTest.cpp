/*
 * Tests the MIDI file recorder through a fixture that feeds it the way block processing does: one
 * tickHasHappened per tick, with notes offered at the current tick, moved earlier by a lead. A run
 * begins with startRecording. It ends either with finalize, or with closeRun on the audio side
 * followed by finishClosedRun on the message side. Most tests write the resulting midiFile to
 * memory, read it back and compare its events as "tick: bytes" lines. Messages the recorder posts
 * are collected in order through a poster, except where a test uses the real broadcaster.
 */
#include <gtest/gtest.h>
#include "support/PumpUntil.h"
#include "support/TestEnvironment.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "core/MidiFileRecorder.h"

namespace
{
// Drives a recorder the way the block processing does: one tickHasHappened per tick,
// notes offered at the tick where they were made.
struct RecorderFixture
{
    // The poster appends each posted message to `messages`, so tests can compare the sequence
    // synchronously. Capacity bounds the recorder's event storage.
    explicit RecorderFixture (int capacity = MidiFileRecorder::defaultCapacity)
        : recorder ([this] (juce::ActionBroadcaster&, ModelMessage m) { messages.push_back (m); }, capacity)
    {
    }

    // Ticks from the one after the last tick up to `tick`.
    void runTo (juce::int64 tick, int num = 4, int den = 4)
    {
        // Sends every tick from nextTick through `tick` inclusive; for a tick at or below nextTick
        // − 1 it sends none. Example: after runTo (0), runTo (48) sends ticks 1..48.
        for (auto t = nextTick; t <= tick; ++t)
            recorder.tickHasHappened (t, num, den);

        // Set even when no tick was sent, so a lower `tick` moves the fixture's clock back without
        // telling the recorder.
        nextTick = tick + 1;
    }

    // The clock jumps back (a loop restart) to `tick`.
    void jumpTo (juce::int64 tick, int num = 4, int den = 4)
    {
        // A single tick below the last one is what the loop tests treat as a restart, adding the
        // rounded pass length to tickOffset.
        recorder.tickHasHappened (tick, num, den);
        nextTick = tick + 1;
    }

    // The clock is run to `tick` first so the note is offered at that tick. The lead moves it
    // earlier by that many ticks; a negative lead moves it later.
    void noteOn (juce::int64 tick, int note, int velocity = 100, int channel = 1, double lead = 0.0)
    {
        runTo (tick);
        recorder.addNoteOn (channel, note, velocity, lead);
    }

    void noteOff (juce::int64 tick, int note, int channel = 1, double lead = 0.0)
    {
        runTo (tick);
        recorder.addNoteOff (channel, note, lead);
    }

    std::vector<std::string> messages;
    MidiFileRecorder recorder;
    juce::int64 nextTick = 0;
};

// The second argument to writeTo writes a type-1 file; a failed write fails the test.
juce::MemoryBlock writeFile (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (file.writeTo (out, 1));
    return out.getMemoryBlock();
}

// Writes the recorder's file and reads it back without adding note-offs.
juce::MidiFile writeAndReadBack (const MidiFileRecorder& recorder, int* fileType = nullptr)
{
    const auto data = writeFile (recorder.midiFile);
    juce::MemoryInputStream in (data, false);
    juce::MidiFile file;
    // Passing false keeps the reader from adding note-offs for unmatched note-ons, so the lines
    // show only what the recorder wrote.
    EXPECT_TRUE (file.readFrom (in, false, fileType));
    return file;
}

std::string hex (const juce::uint8* data, int size)
{
    std::string s;
    // Each byte becomes two lowercase hex digits, separated by single spaces.
    for (int i = 0; i < size; ++i)
        s += (i > 0 ? " " : "") + juce::String::toHexString ((int) data[i]).paddedLeft ('0', 2).toStdString();
    return s;
}

// One line per event: "tick: bytes", or "tick: name TEXT" for a track name. The end of
// track must be last; it is checked and left out.
std::vector<std::string> describe (const juce::MidiMessageSequence& track)
{
    std::vector<std::string> lines;

    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        const auto tick = juce::String (m.getTimeStamp()).toStdString();

        // The end-of-track event must be last; its position is checked, and it is then skipped.
        if (m.isEndOfTrackMetaEvent())
        {
            EXPECT_EQ (i, track.getNumEvents() - 1) << "end of track not last";
            continue;
        }

        if (m.isTrackNameEvent())
            lines.push_back (tick + ": name " + m.getTextFromTextMetaEvent().toStdString());
        else
            lines.push_back (tick + ": " + hex (m.getRawData(), m.getRawDataSize()));
    }

    return lines;
}

std::vector<std::string> onlyTrack (const MidiFileRecorder& recorder)
{
    int type = -1;
    const auto file = writeAndReadBack (recorder, &type);
    EXPECT_EQ (type, 1);
    EXPECT_EQ (file.getTimeFormat(), 96);
    EXPECT_EQ (file.getNumTracks(), 1);
    // The track-count check comes before indexing, so a file with no tracks gives an empty list
    // instead of failing on getTrack.
    return file.getNumTracks() > 0 ? describe (*file.getTrack (0)) : std::vector<std::string>();
}

using Lines = std::vector<std::string>;
} // namespace

//==============================================================================
TEST (MidiFileRecorder, WritesAFormatOneFileWithNamedTrackAndRunningStatus)
{
    RecorderFixture f;
    // The arguments are follow-host mode, numerator and denominator; false with 0/0 is a
    // free-running run that is never cut at a bar.
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (0, 60, 100);
    f.noteOn (0, 64, 90);
    f.noteOff (48, 60);
    f.noteOff (48, 64);
    f.recorder.finalize (false);

    // The raw bytes are compared because running status is visible only before the file is parsed
    // again.
    const auto data = writeFile (f.recorder.midiFile);
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    // Header: format 1, one track, 96 ticks per quarter note.
    EXPECT_EQ (hex (bytes, 14), "4d 54 68 64 00 00 00 06 00 01 00 01 00 60");
    // The name goes after the events at time 0; equal status bytes use running status;
    // no tempo or time-signature events.
    EXPECT_EQ (hex (bytes + 14, (int) data.getSize() - 14),
               "4d 54 72 6b 00 00 00 1c "
               "00 90 3c 64 "
               "00 40 5a "
               "00 ff 03 06 4d 65 6c 6f 64 79 "
               "30 80 3c 00 "
               "00 40 00 "
               "00 ff 2f 00");
}

TEST (MidiFileRecorder, EmptyRunGivesOneTrackWithOnlyTheName)
{
    RecorderFixture f;
    f.recorder.startRecording (true, 4, 4);
    f.runTo (500);
    f.recorder.finalize (false);

    // finalize marks the run finalized and stops recording, even when there were no notes.
    EXPECT_TRUE (f.recorder.isFinalized);
    EXPECT_FALSE (f.recorder.isRecording);

    const auto data = writeFile (f.recorder.midiFile);
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    EXPECT_EQ (hex (bytes + 14, (int) data.getSize() - 14),
               "4d 54 72 6b 00 00 00 0e 00 ff 03 06 4d 65 6c 6f 64 79 00 ff 2f 00");
}

TEST (MidiFileRecorder, EventsArePlacedByPositionMinusLeadInTimeOrder)
{
    // Each event lands at the tick offered minus the lead, e.g. 51 − 3.0 = 48. So the second note
    // lands before the first, and the file is ordered by time rather than by arrival.
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (50, 60, 100, 1, 0.0);      // 50
    f.noteOn (51, 62, 101, 1, 3.0);      // 48: before the note at 50
    f.noteOff (80, 60, 1, 1.0);          // 79
    f.noteOff (80, 62, 1, -1.0);         // 81
    f.noteOn (90, 64, 300, 0, 0.0);      // velocity capped at 127, channel 0 written as 1
    // Channel −3 is written as channel 1, like channel 0 above.
    f.noteOff (100, 64, -3, 0.0);
    f.recorder.finalize (false);

    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: name Melody",
                        "48: 90 3e 65", "50: 90 3c 64", "79: 80 3c 00", "81: 80 3e 00",
                        "90: 90 40 7f", "100: 80 40 00" }));
}

TEST (MidiFileRecorder, LoopPassesAreLaidEndToEnd)
{
    RecorderFixture f;
    f.recorder.startRecording (true, 4, 4);
    f.noteOn (0, 60);
    f.noteOff (48, 60);
    f.runTo (1529);
    f.jumpTo (0);          // 1529 rounds down to 1524
    // Offered straight after the jump, so it sits at tick 0 of the second pass, which is tick 1524
    // in the file.
    f.recorder.addNoteOn (1, 62, 100, 0.0);
    f.noteOff (48, 62);
    f.runTo (1533);
    f.jumpTo (0);          // 1533 rounds up to 1536
    f.recorder.addNoteOn (1, 64, 100, 0.0);
    f.noteOff (48, 64);
    f.runTo (200);
    f.recorder.finalize (false);

    // Each restart adds the rounded length of the pass just ended: 1524, then 1536. The third pass
    // therefore starts at 3060, and its note-off at 48 lands at 3108.
    EXPECT_EQ (f.recorder.tickOffset, 1524 + 1536);
    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: 90 3c 64", "0: name Melody", "48: 80 3c 00",
                        "1524: 90 3e 64", "1572: 80 3e 00",
                        "3060: 90 40 64", "3108: 80 40 00" }));
}

TEST (MidiFileRecorder, LoopRestartRoundsThePassToTwelveTicks)
{
    struct Case { juce::int64 lastTick; juce::int64 added; };
    // Passes round to the nearest multiple of 12, with halves going up. 1530 is 127.5 twelves and
    // gives 1536; 5 gives 0; 6 gives 12.
    for (const auto c : { Case { 1533, 1536 }, Case { 1529, 1524 }, Case { 1530, 1536 },
                          Case { 1536, 1536 }, Case { 5, 0 }, Case { 6, 12 } })
    {
        RecorderFixture f;
        f.recorder.startRecording (true, 4, 4);
        f.runTo (c.lastTick);
        f.jumpTo (0);
        EXPECT_EQ (f.recorder.tickOffset, c.added) << "last tick " << c.lastTick;
        // Right after the jump the current tick is 0, so the position equals the offset alone.
        EXPECT_EQ (f.recorder.getPosition(), c.added);
    }
}

TEST (MidiFileRecorder, HostRunStoppedJustAfterABarLineIsCutThere)
{
    RecorderFixture f;
    f.recorder.startRecording (true, 4, 4);
    f.noteOn (1400, 60);
    f.noteOn (1490, 62);                      // still held at the stop
    f.noteOff (1500, 60);
    f.noteOn (1520, 65);
    // In 4/4 a bar is 384 ticks, so 1536 is a bar line. The run stops at 1560, only 24 ticks past
    // it, so everything from 1536 on is dropped and notes still held end at 1535.
    f.runTo (1530);
    f.recorder.addMessage (juce::MidiMessage::pitchWheel (1, 9000));
    f.noteOn (1536, 64);                      // starts after the cut: dropped
    f.runTo (1540);
    f.recorder.addMessage (juce::MidiMessage::pitchWheel (1, 8192));   // dropped
    f.noteOff (1545, 65);                     // ends at the cut
    f.noteOff (1550, 64);
    f.runTo (1560);                           // 24 ticks after the bar line at 1536
    f.recorder.finalize (false);

    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: name Melody",
                        "1400: 90 3c 64", "1490: 90 3e 64", "1500: 80 3c 00",
                        "1520: 90 41 64", "1530: e0 28 46",
                        "1535: 80 41 00", "1535: 80 3e 00" }));
}

TEST (MidiFileRecorder, BarCutDependsOnTimeSignatureAndRunKind)
{
    // A note from `noteStart` to noteStart + 10, then the run stops at `stop`.
    struct Case { const char* name; bool followsHost; int startNum, startDen, hostNum, hostDen;
                  juce::int64 noteStart, stop; bool noteKept; };

    // The cases put the cut at stops less than a quarter (96 ticks) past a bar line: 1631 is 95
    // past 1536 and is cut, while 1632 is kept. In 6/8 a bar is 288 ticks, so 1490 is 50 past 1440
    // and is cut. In 4/4, 1490 is 338 past 1152 and is kept. When the start gives 0/0, the host's
    // signature on the ticks is used.
    const Case cases[] = {
        { "4/4, 95 ticks after the bar line", true, 4, 4, 4, 4, 1600, 1631, false },
        { "4/4, a quarter after the bar line", true, 4, 4, 4, 4, 1600, 1632, true },
        { "free-running run is never cut", false, 0, 0, 4, 4, 1540, 1560, true },
        { "first bar is never cut", true, 4, 4, 4, 4, 20, 60, true },
        { "6/8 from the host's ticks: bars of 288", true, 0, 0, 6, 8, 1450, 1490, false },
        { "6/8 at the start", true, 6, 8, 0, 0, 1450, 1490, false },
        { "4/4 at the same stop is not cut", true, 4, 4, 4, 4, 1450, 1490, true },
        { "free-running ignores the host's 6/8", false, 0, 0, 6, 8, 1450, 1490, true },
    };

    for (const auto& c : cases)
    {
        RecorderFixture f;
        f.recorder.startRecording (c.followsHost, c.startNum, c.startDen);
        f.runTo (c.noteStart, c.hostNum, c.hostDen);
        f.recorder.addNoteOn (1, 70, 100, 0.0);
        f.runTo (c.noteStart + 10, c.hostNum, c.hostDen);
        f.recorder.addNoteOff (1, 70, 0.0);
        f.runTo (c.stop, c.hostNum, c.hostDen);
        f.recorder.finalize (false);

        const auto lines = onlyTrack (f.recorder);
        // Three lines are the name plus the note's on and off; one line means the note fell to the
        // cut.
        EXPECT_EQ (lines.size(), c.noteKept ? 3u : 1u) << c.name;
    }
}

TEST (MidiFileRecorder, NotesOfTwoTicksOrLessAreDropped)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (10, 60);
    // Notes whose length is 2 ticks or less are dropped, while 2.5 (19.5 to 22) is kept.
    f.noteOff (12, 60);                   // 2 ticks: dropped
    f.noteOn (20, 61, 100, 1, 0.5);       // 19.5
    f.noteOff (22, 61);                   // 2.5 ticks: kept
    f.noteOn (30, 62);
    f.noteOff (31, 62);                   // 1 tick: dropped
    f.noteOn (40, 63);
    f.noteOff (43, 63);                   // 3 ticks: kept
    f.recorder.finalize (false);

    ASSERT_EQ (f.recorder.midiFile.getNumTracks(), 1);
    const auto& track = *f.recorder.midiFile.getTrack (0);
    // Collects the non-meta events as (time, note) pairs.
    std::vector<std::pair<double, int>> notes;
    for (int i = 0; i < track.getNumEvents(); ++i)
        if (! track.getEventPointer (i)->message.isMetaEvent())
            notes.push_back ({ track.getEventPointer (i)->message.getTimeStamp(), track.getEventPointer (i)->message.getNoteNumber() });

    EXPECT_EQ (notes, (std::vector<std::pair<double, int>> { { 19.5, 61 }, { 22.0, 61 }, { 40.0, 63 }, { 43.0, 63 } }));
}

TEST (MidiFileRecorder, NoteOffsOneTickAfterASixteenthLineMoveOntoIt)
{
    struct Case { double offAt; double expected; };
    // A sixteenth is 24 ticks. Ends 1 or 1.7 ticks past a sixteenth line (25, 49, 73, 25.7) move
    // onto it, while ends 0, 2, 3 or 13 ticks past one stay.
    const Case cases[] = { { 25, 24 }, { 49, 48 }, { 27, 27 }, { 24, 24 }, { 26, 26 },
                           { 73, 72 }, { 25.7, 24 }, { 37, 37 } };

    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);

    // Every note starts at tick 0 and ends at c.offAt, offered at the next whole tick
    // with the difference as lead.
    f.recorder.tickHasHappened (0, 4, 4);
    for (int i = 0; i < (int) std::size (cases); ++i)
        f.recorder.addNoteOn (1, 40 + i, 100, 0.0);

    std::vector<int> order ((size_t) std::size (cases));
    std::iota (order.begin(), order.end(), 0);
    // The note-offs are offered in time order because ticks must rise. Note 40 + i keeps each
    // result tied to its case.
    std::sort (order.begin(), order.end(), [&] (int a, int b) { return cases[a].offAt < cases[b].offAt; });

    for (const int i : order)
    {
        // Offers each end at the next whole tick with the remainder as lead, e.g. 25.7 is offered
        // at tick 26 with lead 0.3.
        const auto tick = (juce::int64) std::ceil (cases[i].offAt);
        f.recorder.tickHasHappened (tick, 4, 4);
        f.recorder.addNoteOff (1, 40 + i, (double) tick - cases[i].offAt);
    }
    f.recorder.tickHasHappened (100, 4, 4);
    f.recorder.finalize (false);

    ASSERT_EQ (f.recorder.midiFile.getNumTracks(), 1);
    const auto& track = *f.recorder.midiFile.getTrack (0);
    int note = 40;
    for (const auto& c : cases)
    {
        double offTime = -1;
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& m = track.getEventPointer (i)->message;
            if (m.isNoteOff() && m.getNoteNumber() == note)
                offTime = m.getTimeStamp();
        }
        EXPECT_EQ (offTime, c.expected) << "note-off at " << c.offAt;
        ++note;
    }
}

TEST (MidiFileRecorder, GridShiftMovesNotesAndPitchBendsLater)
{
    RecorderFixture f;
    f.recorder.startRecording (true, 4, 4);
    f.runTo (46);
    // A negative gridShift places events later by its size. The note and pitch bend offered at 46
    // with −2 land at 48, and the note-off at 100 with −1 lands at 101.
    f.recorder.gridShift = -2.0;
    f.recorder.addNoteOn (1, 60, 100, 0.0);
    f.recorder.addMessage (juce::MidiMessage::pitchWheel (1, 10000));
    f.runTo (100);
    f.recorder.gridShift = -1.0;
    f.recorder.addNoteOff (1, 60, 0.0);
    f.runTo (500);
    f.recorder.finalize (false);

    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: name Melody", "48: 90 3c 64", "48: e0 10 4e", "101: 80 3c 00" }));
}

TEST (MidiFileRecorder, TwoChannelsGiveOneTrackPerChannelInAscendingOrder)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (0, 60, 100, 3);
    f.noteOn (10, 48, 90, 1);
    f.runTo (20);
    f.recorder.addMessage (juce::MidiMessage::pitchWheel (3, 0));
    f.noteOff (40, 60, 3);
    f.noteOff (50, 48, 1);
    f.recorder.finalize (false);

    int type = -1;
    const auto file = writeAndReadBack (f.recorder, &type);
    EXPECT_EQ (type, 1);
    // Two channels give two tracks named "Ch. 1" and "Ch. 3", in ascending channel order, each
    // with only its own channel's events.
    ASSERT_EQ (file.getNumTracks(), 2);
    EXPECT_EQ (describe (*file.getTrack (0)), (Lines { "0: name Ch. 1", "10: 90 30 5a", "50: 80 30 00" }));
    EXPECT_EQ (describe (*file.getTrack (1)), (Lines { "0: 92 3c 64", "0: name Ch. 3", "20: e2 00 00", "40: 82 3c 00" }));
}

TEST (MidiFileRecorder, OneChannelOtherThanOneGivesTheMelodyTrack)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (5, 60, 100, 5);
    f.noteOff (30, 60, 5);
    f.recorder.finalize (false);

    // A single channel, even channel 5, gives one track named Melody, and the status bytes keep
    // channel 5.
    EXPECT_EQ (onlyTrack (f.recorder), (Lines { "0: name Melody", "5: 94 3c 64", "30: 84 3c 00" }));
}

TEST (MidiFileRecorder, ChannelsAbove16AreWrittenAs16)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (5, 60, 100, 20);
    f.noteOff (30, 60, 17);
    f.recorder.finalize (false);

    // Channels 20 and 17 are both written as channel 16.
    EXPECT_EQ (onlyTrack (f.recorder), (Lines { "0: name Melody", "5: 9f 3c 64", "30: 8f 3c 00" }));
}

TEST (MidiFileRecorder, NoteHeldAtStopEndsEvenWhenANoteFromBeforeTheRunBalancesTheCounts)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOff (10, 70);                   // began before the run
    f.noteOn (20, 60);                    // still held at the stop
    f.runTo (300);
    // The note-off from before the run balances the counts while note 60 is still held. Finalize
    // must still end that note, so the held state cannot rest on the two counts alone.
    ASSERT_EQ (f.recorder.noteOnCount, f.recorder.noteOffCount);
    f.recorder.finalize (false);

    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: name Melody", "10: 80 46 00", "20: 90 3c 64", "300: 80 3c 00" }));
}

TEST (MidiFileRecorder, HeldNoteEndsAtTheStopPosition)
{
    RecorderFixture f;
    f.recorder.startRecording (true, 4, 4);
    f.noteOn (10, 60);
    f.noteOn (12, 64);
    f.noteOff (40, 64);
    f.runTo (1000);                      // 232 ticks after the bar at 768: not cut
    f.recorder.gridShift = -1.0;
    f.recorder.finalize (false);

    // The generated end counts as a note-off. It lands at the stop tick moved by gridShift: 1000
    // with −1 gives 1001.
    EXPECT_EQ (f.recorder.noteOffCount, 2);
    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: name Melody", "10: 90 3c 64", "12: 90 40 64", "40: 80 40 00", "1001: 80 3c 00" }));
}

TEST (MidiFileRecorder, NoteOffsWithoutNoteOnStay)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOff (30, 70);                   // began before the run
    f.noteOn (40, 60);
    f.noteOff (60, 60);
    f.recorder.finalize (false);

    // A note-off with no note-on in the run is kept as it is.
    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: name Melody", "30: 80 46 00", "40: 90 3c 64", "60: 80 3c 00" }));
}

TEST (MidiFileRecorder, SecondNoteOnOfTheSameNoteEndsTheFirst)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (10, 60, 100);
    f.noteOn (20, 60, 80);
    f.noteOff (30, 60);
    f.recorder.finalize (false);

    // The second note-on first ends the sounding one, at the same tick and before the new note-on.
    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: name Melody", "10: 90 3c 64", "20: 80 3c 00", "20: 90 3c 50", "30: 80 3c 00" }));
}

TEST (MidiFileRecorder, NothingIsRecordedWhileNotRecordingOrBeforeTickZero)
{
    RecorderFixture f;
    f.recorder.addNoteOn (1, 50, 100, 0.0);          // before any run
    f.recorder.startRecording (true, 4, 4);
    f.recorder.tickHasHappened (-20, 4, 4);          // pre-roll
    f.recorder.addNoteOn (1, 60, 100, 0.0);
    f.recorder.addMessage (juce::MidiMessage::pitchWheel (1, 0));
    f.recorder.addNoteOff (1, 60, 0.0);
    // The counts are 1 because notes offered in the pre-roll are counted, though none is stored.
    EXPECT_EQ (f.recorder.noteOnCount, 1);
    EXPECT_EQ (f.recorder.noteOffCount, 1);
    EXPECT_EQ (f.recorder.events().getNumEvents(), 0);

    f.nextTick = 0;
    f.noteOn (5, 62);
    f.noteOff (20, 62);
    f.runTo (400);
    f.recorder.finalize (false);

    f.recorder.addNoteOff (1, 62, 0.0);               // after the run: only counted
    // Three note-offs are counted: the pre-roll one, the one for note 62 and this one; only two
    // events are stored.
    EXPECT_EQ (f.recorder.noteOffCount, 3);
    EXPECT_EQ (f.recorder.events().getNumEvents(), 2);
    EXPECT_EQ (onlyTrack (f.recorder), (Lines { "0: name Melody", "5: 90 3e 64", "20: 80 3e 00" }));
}

TEST (MidiFileRecorder, GeneratorEndMarkersAndTrackNameReachTheFile)
{
    RecorderFixture f;
    f.recorder.trackName = "Soft Keys 2";
    f.recorder.startRecording (true, 0, 0);
    EXPECT_EQ (f.recorder.trackName, juce::String ("Soft Keys 2"));

    const juce::int64 length = 768;   // two bars
    f.noteOn (0, 60);
    f.noteOff (700, 60);
    f.runTo (length - 1);
    // Writes straight into the event list, bypassing the add methods. Both events sit in the last
    // two ticks of the two bars and reach the file unchanged, since a free-start run with 0/0 and
    // no host signature is not cut.
    f.recorder.events().addEvent (juce::MidiMessage (0xe0, 0x02, 0x40, (double) length - 2));
    f.recorder.events().addEvent (juce::MidiMessage (0xe0, 0x00, 0x40, (double) length - 1));
    f.recorder.finalize (false);

    EXPECT_EQ (onlyTrack (f.recorder),
               (Lines { "0: 90 3c 64", "0: name Soft Keys 2", "700: 80 3c 00", "766: e0 02 40", "767: e0 00 40" }));
}

TEST (MidiFileRecorder, NoteCountersFollowRecordedNotesAndNeverGoNegative)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (0, 60);
    f.noteOn (1, 60);
    f.noteOn (2, 61);
    // The counters are kept per note number, so two note-ons of 60 give 2.
    EXPECT_EQ (f.recorder.noteCounters[60].load(), 2);
    EXPECT_EQ (f.recorder.noteCounters[61].load(), 1);

    f.noteOff (10, 60);
    f.noteOff (11, 60);
    f.noteOff (12, 60);
    // Three note-offs after two note-ons leave 0, not −1.
    EXPECT_EQ (f.recorder.noteCounters[60].load(), 0);

    f.recorder.finalize (false);          // closes 61
    EXPECT_EQ (f.recorder.noteCounters[61].load(), 0);
    // Three offered note-offs plus the one finalize adds to close note 61.
    EXPECT_EQ (f.recorder.noteOffCount, 4);

    f.recorder.startRecording (false, 0, 0);
    for (const auto& c : f.recorder.noteCounters)
        EXPECT_EQ (c.load(), 0);
}

TEST (MidiFileRecorder, BroadcastsItsMessages)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (0, 60);
    f.runTo (5);
    f.recorder.addMessage (juce::MidiMessage::pitchWheel (1, 100));
    f.recorder.finalize (false);          // closes 60
    f.recorder.finalize (false);          // not recording: nothing

    // Ticks post nothing. startRecording posts the reset message, each note and each added message
    // posts its own, finalize posts a noteChange for the note it closes before its own message,
    // and the second finalize posts nothing.
    EXPECT_EQ (f.messages, (std::vector<std::string> { "midiFileRecorderReset", "noteChange", "addMessage",
                                                        "noteChange", "midiFileRecorderFinalize" }));
}

TEST (MidiFileRecorder, WithoutPosterMessagesArriveOnTheMessageThread)
{
    struct Listener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { received.add (m); }
        juce::StringArray received;
    } listener;

    MidiFileRecorder recorder ({});
    recorder.addActionListener (&listener);
    recorder.startRecording (false, 0, 0);

    // With an empty poster, messages go through the action broadcaster, which delivers them on the
    // message thread, so the test pumps until one arrives.
    EXPECT_TRUE (testenv::pumpUntil ([&] { return ! listener.received.isEmpty(); }));

    recorder.removeActionListener (&listener);
    EXPECT_EQ (listener.received, juce::StringArray ("midiFileRecorderReset"));
}

TEST (MidiFileRecorder, ResetKeepsNameFollowModeAndTemporaryFiles)
{
    RecorderFixture f;
    f.recorder.trackName = "Pad";
    f.recorder.startRecording (true, 3, 4);
    EXPECT_EQ (f.recorder.numerator, 3);
    f.noteOn (2, 60);
    f.recorder.gridShift = -2.0;
    f.recorder.finalize (false);
    f.recorder.isWritten = true;
    f.recorder.filePath = "/tmp/x.mid";
    f.recorder.temporaryFiles.add (juce::File ("/tmp/x.mid"));

    // reset keeps the track name, follow mode and temporary-file list. It clears everything else,
    // restores 4/4 and leaves an empty file at 96 ticks per quarter.
    f.recorder.reset (7);

    EXPECT_FALSE (f.recorder.isRecording);
    EXPECT_FALSE (f.recorder.isFinalized);
    EXPECT_FALSE (f.recorder.isWritten);
    EXPECT_TRUE (f.recorder.followsHost);
    EXPECT_EQ (f.recorder.trackName, juce::String ("Pad"));
    EXPECT_EQ (f.recorder.temporaryFiles.size(), 1);
    EXPECT_TRUE (f.recorder.filePath.isEmpty());
    EXPECT_EQ (f.recorder.numerator, 4);
    EXPECT_EQ (f.recorder.denominator, 4);
    EXPECT_EQ (f.recorder.gridShift, 0.0);
    EXPECT_EQ (f.recorder.tickOffset, 0);
    EXPECT_EQ (f.recorder.lastTick, 0);
    EXPECT_EQ (f.recorder.noteOnCount, 0);
    EXPECT_EQ (f.recorder.noteOffCount, 0);
    EXPECT_EQ (f.recorder.events().getNumEvents(), 0);
    EXPECT_EQ (f.recorder.midiFile.getNumTracks(), 0);
    EXPECT_EQ (f.recorder.midiFile.getTimeFormat(), 96);
}

TEST (MidiFileRecorder, DestructorDeletesItsTemporaryFiles)
{
    auto folder = testenv::homeFolder().getNonexistentChildFile ("recorder", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto a = folder.getChildFile ("midi-1a.mid");
    const auto b = folder.getChildFile ("midi-2b.mid");
    const auto other = folder.getChildFile ("other.mid");
    ASSERT_TRUE (a.replaceWithText ("x"));
    ASSERT_TRUE (other.replaceWithText ("x"));

    {
        MidiFileRecorder recorder ({});
        recorder.temporaryFiles.add (a);
        // A listed file that does not exist must not stop the others from being deleted.
        recorder.temporaryFiles.add (b);     // never written
    }

    EXPECT_FALSE (a.exists());
    // Only listed files are deleted; the other file in the folder stays.
    EXPECT_TRUE (other.exists());
    folder.deleteRecursively();
}

TEST (MidiFileRecorder, FullStorageDropsNewNotesButKeepsTheEndsOfRecordedOnes)
{
    // Capacity 16: note-ons stop at 12 events, the rest is kept for note-offs.
    RecorderFixture f (16);
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (0, 60);
    for (int n = 0; n < 6; ++n)
    {
        f.noteOn (10 + 10 * n, 61 + n);
        f.noteOff (15 + 10 * n, 61 + n);
    }
    // Thirteen events: held note 60 plus six pairs. The sixth note-on was stored at count 11,
    // still below the limit of 12 for note-ons.
    EXPECT_EQ (f.recorder.events().getNumEvents(), 13);
    f.noteOn (70, 67);                        // no room
    f.noteOff (75, 67);                       // its end is dropped with it
    f.noteOff (80, 60);                       // the held note still ends
    f.recorder.finalize (false);

    const auto lines = onlyTrack (f.recorder);
    // The name plus 14 events: the 13 above and the held note's end. The refused note 67 and its
    // note-off are both absent.
    ASSERT_EQ (lines.size(), 15u);
    EXPECT_EQ (lines.front(), "0: 90 3c 64");
    EXPECT_EQ (lines[lines.size() - 2], "65: 80 42 00");
    EXPECT_EQ (lines.back(), "80: 80 3c 00");
}

TEST (MidiFileRecorder, EventListKeepsArrivalOrderForEqualTimesAndRefusesLongMessages)
{
    MidiFileRecorder::EventList list (4);
    EXPECT_TRUE (list.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1).withTimeStamp (10)));
    EXPECT_TRUE (list.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1).withTimeStamp (5)));
    // This overload takes the time from its second argument, so this note also sits at 10, after
    // note 60.
    EXPECT_TRUE (list.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 1), 10.0));
    EXPECT_FALSE (list.addEvent (juce::MidiMessage::textMetaEvent (3, "x")));
    EXPECT_TRUE (list.addEvent (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 1).withTimeStamp (5)));
    EXPECT_FALSE (list.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 1)));   // full

    ASSERT_EQ (list.getNumEvents(), 4);
    // Sorted by time, and within equal times in arrival order: 61 and 63 at 5, then 60 and 62 at
    // 10.
    const int expectedNotes[] = { 61, 63, 60, 62 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (list[i].toMessage().getNoteNumber(), expectedNotes[i]);
}

TEST (MidiFileRecorder, AClosedRunWaitsForTheMessageThreadToBuildItsFile)
{
    // A run closed as a block closes it, and one finalized at once, from the same events.
    RecorderFixture closed, finalized;

    for (auto* f : { &closed, &finalized })
    {
        f->recorder.startRecording (true, 4, 4);
        f->noteOn (0, 60);
        f->noteOn (10, 64, 90, 2);
        f->noteOff (300, 60);
        f->noteOn (400, 67);
        // Notes 64 (channel 2) and 67 are still sounding when the run ends.
        f->runTo (1540);   // 4 ticks after the bar line at 1536: cut there; 64 and 67 still sound
    }

    closed.messages.clear();
    ASSERT_TRUE (closed.recorder.closeRun());
    EXPECT_FALSE (closed.recorder.isRecording);
    EXPECT_FALSE (closed.recorder.isFinalized);
    EXPECT_EQ (closed.recorder.midiFile.getNumTracks(), 0);
    // Three note-offs: the one at 300, plus one for each of the two notes closeRun ends.
    EXPECT_EQ (closed.recorder.noteOffCount, 3);
    EXPECT_EQ (closed.recorder.noteCounters[64].load(), 0);
    EXPECT_EQ (closed.messages, (std::vector<std::string> { "noteChange", "noteChange" }));
    // A second closeRun on a run already closed returns false.
    EXPECT_FALSE (closed.recorder.closeRun());

    closed.recorder.finishClosedRun();
    finalized.recorder.finalize();
    EXPECT_TRUE (closed.recorder.isFinalized);
    EXPECT_EQ (closed.messages.back(), "midiFileRecorderFinalize");
    // finishClosedRun on the message side must build the same bytes as a run finalized at once.
    EXPECT_EQ (writeFile (closed.recorder.midiFile), writeFile (finalized.recorder.midiFile));
    EXPECT_EQ (describe (*closed.recorder.midiFile.getTrack (0)),
               (Lines { "0: 90 3c 64", "0: name Ch. 1", "300: 80 3c 00", "400: 90 43 64", "1535: 80 43 00" }));
}

TEST (MidiFileRecorder, ARunStartedBeforeTheLastWasBuiltReplacesItWithoutFreeing)
{
    RecorderFixture f;
    f.recorder.startRecording (false, 0, 0);
    f.noteOn (0, 60);
    f.noteOff (50, 60);
    f.recorder.finalize();
    f.recorder.filePath = "/tmp/written.mid";
    f.recorder.isWritten = true;

    // Closed but not built: the next run takes it over; the file written before stays
    // until the message thread releases it, and is no longer offered.
    f.recorder.startRecording (false, 0, 0);
    // The previous run left nextTick at 51, so without this reset runTo (0) would send no tick to
    // the new run.
    f.nextTick = 0;
    f.noteOn (0, 62);
    f.noteOff (40, 62);
    ASSERT_TRUE (f.recorder.closeRun());
    f.recorder.startRecording (false, 0, 0);
    EXPECT_FALSE (f.recorder.isFinalized);
    EXPECT_FALSE (f.recorder.isWritten);
    EXPECT_EQ (f.recorder.filePath, juce::String ("/tmp/written.mid"));
    // The closed run's file is kept and not freed; the old file path is kept too, but isWritten is
    // false, so it is no longer offered.
    EXPECT_GT (f.recorder.midiFile.getNumTracks(), 0);

    f.nextTick = 0;
    f.noteOn (0, 64);
    f.noteOff (30, 64);
    ASSERT_TRUE (f.recorder.closeRun());
    f.recorder.finishClosedRun();

    EXPECT_TRUE (f.recorder.isFinalized);
    // Building the replacing run drops the old path.
    EXPECT_TRUE (f.recorder.filePath.isEmpty());
    EXPECT_EQ (onlyTrack (f.recorder), (Lines { "0: 90 40 64", "0: name Melody", "30: 80 40 00" }));

    // A new run releases the finished file on the message thread's next turn.
    f.recorder.startRecording (false, 0, 0);
    EXPECT_GT (f.recorder.midiFile.getNumTracks(), 0);
    f.recorder.finishClosedRun();
    // A new run leaves the finished file in place until the next finishClosedRun, which empties it
    // back to 96 ticks per quarter.
    EXPECT_EQ (f.recorder.midiFile.getNumTracks(), 0);
    EXPECT_EQ (f.recorder.midiFile.getTimeFormat(), 96);
    EXPECT_FALSE (f.recorder.isFinalized);
}
