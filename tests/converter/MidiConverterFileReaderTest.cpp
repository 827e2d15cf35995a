/*
 * Tests MidiConverterFileReader by building MIDI files in memory, either from testmidi tracks or
 * from byte-level rawmidi track bodies, passing them to read and checking the public fields it
 * fills. The notesOf, eventsOf and numbersOf helpers flatten notes, controller events and
 * controller numbers into strings, so each case compares one line. Times are checked after scaling
 * to 96 ticks per quarter, with 384-tick bars of 4/4 and a limit of 1000 such bars. Error cases
 * compare reader.error with the exact message texts and check that a failed read clears what an
 * earlier read left.
 */
#include <gtest/gtest.h>

#include "converter/MidiConverterFileReader.h"
#include "converter/MidiFileBuilder.h"
#include "converter/RawMidi.h"

using rawmidi::TrackBody;

namespace
{
// Returns the reader by value after one read; the bool from read is dropped, so callers judge
// success by reader.error being empty.
MidiConverterFileReader readBytes (const juce::MemoryBlock& bytes)
{
    MidiConverterFileReader reader;
    reader.read (bytes.getData(), bytes.getSize());
    return reader;
}

// "note velocity start-end" for each note, joined by blanks.
juce::String notesOf (const MidiConverterFileReader& reader)
{
    juce::StringArray out;

    for (const auto& n : reader.notes)
        out.add (juce::String (n.note) + " " + juce::String (n.velocity) + " " + juce::String (n.startInTicks) + "-" + juce::String (n.endInTicks));

    // Entries are separated by a comma and a blank, so an expected two-note string reads like "60
    // 80 0-48, 64 96 0-96".
    return out.joinIntoString (", ");
}

// "controller:value@tick" for each event, joined by blanks.
juce::String eventsOf (const MidiConverterFileReader& reader)
{
    juce::StringArray out;

    for (const auto& e : reader.events)
        out.add (juce::String (e.controller) + ":" + juce::String (e.value) + "@" + juce::String (e.tick));

    return out.joinIntoString (" ");
}

// Lists the integers in array order with single blanks; for controllerNumbers this shows the order
// of first appearance, e.g. "200 10".
juce::String numbersOf (const juce::Array<int>& numbers)
{
    juce::StringArray out;

    for (auto n : numbers)
        out.add (juce::String (n));

    return out.joinIntoString (" ");
}

// The texts reader.error must equal exactly; EXPECT_EQ compares whole strings, so any change of
// wording in a message breaks these tests.
const char* const tooLong = "The MIDI file is too long: longer than 1000 bars of 4/4.";
const char* const noNotes = "The MIDI file doesn't contain any notes.";
const char* const noTracks = "The MIDI file doesn't contain any tracks.";
const char* const badTimeFormat = "The MIDI file works with a time format that couldn't get recognized.";
const char* const unreadable = "Couldn't load MIDI file!";

// One note 60 from tick 0 to offTick of a file at 96 ticks per quarter.
TrackBody noteTo (uint32_t offTick)
{
    // Deltas are relative, so with the note-on at delta 0 the note-off's delta offTick is also its
    // absolute tick; noteTo (96) is one quarter long.
    return std::move (TrackBody().at (0, { 0x90, 60, 100 }).at (offTick, { 0x80, 60, 0 }).end());
}
}

TEST (MidiConverterFileReader, TimesAreScaledFromTheFilesDivisionAndTruncated)
{
    // Expected ticks are start and end scaled by 96 / ticksPerQuarter and cut toward zero: at 960,
    // 1440 * 96 / 960 = 144; at 480, 7 and 13 become 1.4 and 2.6, which are read as 1 and 2, not
    // rounded.
    struct Case { int ticksPerQuarter; double start, end; int expectedStart, expectedEnd; };
    const Case cases[] = {
        { 96, 96, 192, 96, 192 },
        { 24, 24, 48, 96, 192 },
        { 960, 960, 1440, 96, 144 },
        { 480, 7, 13, 1, 2 },      // 1.4 and 2.6 ticks
        { 1, 1, 2, 96, 192 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ticksPerQuarter);
        // One note per file, so notesOf yields exactly one entry to compare.
        const auto reader = readBytes (testmidi::bytesOf ({ testmidi::Track().note (62, 90, c.start, c.end) }, c.ticksPerQuarter));

        ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
        EXPECT_EQ (notesOf (reader), "62 90 " + juce::String (c.expectedStart) + "-" + juce::String (c.expectedEnd));
    }
}

TEST (MidiConverterFileReader, BarsCountFromTheLastNoteEventOfTheFile)
{
    // Bars follow from the last tick a note covers, its scaled end minus one: (end * 96 /
    // ticksPerQuarter - 1) / 384 + 1. At 480, 1920 scales to 384, last tick 383, one bar; 1925
    // scales to 385, last tick 384, two bars. An end of 1 gives 0 / 384 + 1 = 1 bar.
    struct Case { int ticksPerQuarter; double lastNoteOff; int bars; };
    const Case cases[] = {
        { 480, 1920, 1 },   // ends exactly on bar 1: last tick 383
        { 480, 1925, 2 },
        { 96, 384, 1 },
        { 96, 385, 2 },
        { 96, 768, 2 },
        { 96, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ticksPerQuarter) + " " + juce::String (c.lastNoteOff));
        const auto reader = readBytes (testmidi::bytesOf ({ testmidi::Track().note (60, 100, 0, c.lastNoteOff) }, c.ticksPerQuarter));

        ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
        EXPECT_EQ (reader.numberOfBars, c.bars);
        // The length is rounded up to whole bars of 384 ticks, not cut at the end of the last
        // note.
        EXPECT_EQ (reader.lengthInTicks, c.bars * 384);
    }
}

TEST (MidiConverterFileReader, TimeSignatureSetsTheBarLength)
{
    // ticksPerBar is 384 * numerator / denominator, so 6/8 gives 288 like 3/4, and 7/8 gives 336.
    // With the note ending at 600, the last tick 599 gives 599 / 288 + 1 = 3 bars of 3/4 and 599 /
    // 336 + 1 = 2 bars of 7/8.
    struct Case { int numerator, denominator, barTicks, bars; };
    const Case cases[] = {
        { 3, 4, 288, 3 },   // last tick 599
        { 6, 8, 288, 3 },
        { 7, 8, 336, 2 },
        { 4, 4, 384, 2 },
        { 5, 4, 480, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator));
        // The signature sits in a track of its own; the notes come later.
        const auto bytes = testmidi::bytesOf ({ testmidi::Track().timeSignature (c.numerator, c.denominator),
                                                testmidi::Track().note (60, 100, 0, 600) });
        const auto reader = readBytes (bytes);

        ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
        EXPECT_EQ (MidiConverterFileReader::ticksPerBar (c.numerator, c.denominator), c.barTicks);
        EXPECT_EQ (reader.numerator, c.numerator);
        EXPECT_EQ (reader.denominator, c.denominator);
        EXPECT_EQ (reader.numberOfBars, c.bars);
        EXPECT_EQ (reader.lengthInTicks, c.bars * c.barTicks);
    }
}

// The longest material is counted in ticks, 1000 bars of 4/4, not in bars of the first
// signature: a pickup bar in a short signature does not shorten it. The bars shown stay
// those of the first signature.
TEST (MidiConverterFileReader, TheLongestMaterialIsCountedInTicksWhateverTheFirstSignature)
{
    // Each case puts an optional pickup bar at tick 0, then the main signature from the pickup's
    // end, quarter hits up to a closing note that ends at end, and optionally a controller later.
    struct Case
    {
        const char* description;
        int pickupNumerator, pickupDenominator;   // the first bar (0: none)
        int numerator, denominator;                // then bars of this signature
        int end;                                   // the last note ends here, or
        int controllerAt;                          // a controller after it sits here (0: none)
        int expectedBarTicks, expectedBars;        // 0 bars: refused
    };

    // A 1/8 pickup makes bars of 48 ticks: 48 + 130 * 384 = 49968 gives 49967 / 48 + 1 = 1041
    // bars, and 384000 gives 8000. The limit is 384000 ticks whatever the bars: 7/8 reaches it at
    // 1143 bars of 336, and one tick more is refused. A controller at 384000 leaves two bars,
    // since bars follow the last note at 96, yet a controller one tick later is still refused.
    const Case cases[] = {
        { "130 bars of 4/4", 0, 0, 4, 4, 130 * 384, 0, 384, 130 },
        { "a 1/8 pickup, then 130 bars of 4/4", 1, 8, 4, 4, 48 + 130 * 384, 0, 48, 1041 },
        { "a 1/8 pickup, up to the limit", 1, 8, 4, 4, 384000, 0, 48, 8000 },
        { "a 1/8 pickup, a tick past the limit", 1, 8, 4, 4, 384001, 0, 48, 0 },
        { "a 1/16 pickup, then 7/8 up to the limit", 1, 16, 7, 8, 384000, 0, 24, 16000 },
        { "7/8 up to the limit", 0, 0, 7, 8, 384000, 0, 336, 1143 },
        { "7/8, a tick past the limit", 0, 0, 7, 8, 384001, 0, 336, 0 },
        { "a 1/8 pickup, a controller at the limit", 1, 8, 4, 4, 96, 384000, 48, 2 },
        { "a 1/8 pickup, a controller a tick past the limit", 1, 8, 4, 4, 96, 384001, 48, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // 384 ticks of a whole 4/4 bar scaled by the fraction: 1/8 gives 48 and 1/16 gives 24.
        const int pickup = c.pickupNumerator > 0 ? 384 * c.pickupNumerator / c.pickupDenominator : 0;
        testmidi::Track track;

        if (pickup > 0)
            track.timeSignature (c.pickupNumerator, c.pickupDenominator, 0);

        track.timeSignature (c.numerator, c.denominator, pickup);

        // A hit in the pickup and on every quarter after it, and a last note ending at end.
        if (pickup > 0)
            track.note (36, 100, 0, 24);

        // Every hit starts before end - 24, so the closing note added next is both added last and
        // started last, and reader.notes.back() is expected to be it.
        for (int start = pickup; start + 24 < c.end; start += 96)
            track.note (36, 100, start, start + 24);

        track.note (38, 100, c.end - 24, c.end);

        if (c.controllerAt > 0)
            track.controller (7, 90, c.controllerAt);

        const auto reader = readBytes (testmidi::bytesOf ({ track }));

        // An expected bar count of 0 marks a refused file: the too-long message and no notes kept.
        if (c.expectedBars == 0)
        {
            EXPECT_EQ (reader.error, tooLong);
            EXPECT_TRUE (reader.notes.empty());
            continue;
        }

        ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
        EXPECT_EQ (MidiConverterFileReader::ticksPerBar (reader.numerator, reader.denominator), c.expectedBarTicks);
        EXPECT_EQ (reader.numberOfBars, c.expectedBars);
        EXPECT_EQ (reader.lengthInTicks, c.expectedBars * c.expectedBarTicks);
        // The window covers the material: whole bars of the first signature reach at least end.
        EXPECT_GE (reader.lengthInTicks, c.end);
        EXPECT_EQ (reader.notes.back().endInTicks, c.end);
    }
}

TEST (MidiConverterFileReader, ReadsOnlyTheFirstTrackWithASoundingNote)
{
    // Four tracks in file order: meta only, controllers plus a silent note-on, the chosen note
    // track, and a later note track whose note 40 and end at 2100 would otherwise widen the range.
    auto meta = testmidi::Track().timeSignature (3, 4).meta (juce::MidiMessage::tempoMetaEvent (500000));
    auto controllersOnly = testmidi::Track().controller (7, 100, 0);
    // A velocity-0 note-on is a note-off: it does not make a track the chosen one.
    controllersOnly.meta (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 0).withTimeStamp (10));
    auto chosen = testmidi::Track().note (64, 70, 0, 96).controller (1, 9, 48);
    auto later = testmidi::Track().note (40, 120, 2000, 2100);

    const auto reader = readBytes (testmidi::bytesOf ({ meta, controllersOnly, chosen, later }));

    ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
    EXPECT_EQ (notesOf (reader), "64 70 0-96");
    EXPECT_EQ (eventsOf (reader), "1:9@48");
    EXPECT_EQ (numbersOf (reader.controllerNumbers), "1");
    // Notes, events, controller numbers and velocity come from the chosen track alone; the later
    // track's velocity 120 is not counted.
    EXPECT_EQ (reader.maxVelocity, 70);
    // Bars and time signature come from every track: last tick 2099 in bars of 288.
    EXPECT_EQ (reader.numerator, 3);
    EXPECT_EQ (reader.numberOfBars, 8);
    // The range only from the chosen track.
    EXPECT_EQ (reader.lowestNoteShown, 60);
    EXPECT_EQ (reader.highestNoteShown, 72);
}

TEST (MidiConverterFileReader, NoteOnsWithoutNoteOffsAreDropped)
{
    // Note 60 is switched on and never off; only the closed note 64 is kept.
    const auto oneOpen = TrackBody().at (0, { 0x90, 60, 100 }).at (0, { 0x90, 64, 90 }).at (96, { 0x80, 64, 0 }).end();
    auto reader = readBytes (rawmidi::file (0, 96, { oneOpen }));

    ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
    EXPECT_EQ (notesOf (reader), "64 90 0-96");

    // Both notes stay open, so the file reads without error but yields no notes.
    const auto allOpen = TrackBody().at (0, { 0x90, 60, 100 }).at (96, { 0x90, 67, 100 }).end();
    reader = readBytes (rawmidi::file (0, 96, { allOpen }));

    ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
    EXPECT_TRUE (reader.notes.empty());
    // With no notes the velocity stays 0 and the range falls back to 36 to 60, while the bar count
    // is still 1.
    EXPECT_EQ (reader.maxVelocity, 0);
    EXPECT_EQ (reader.numberOfBars, 1);
    EXPECT_EQ (reader.lowestNoteShown, 36);
    EXPECT_EQ (reader.highestNoteShown, 60);
}

TEST (MidiConverterFileReader, RunningStatusAndVelocityZeroNoteOffs)
{
    // 0x90 once, then data bytes only; the notes end with velocity-0 note-ons.
    const auto body = TrackBody().at (0, { 0x90, 60, 80 }).at (0, { 64, 96 }).at (48, { 60, 0 }).at (48, { 64, 0 }).end();
    const auto reader = readBytes (rawmidi::file (0, 96, { body }));

    ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
    // Deltas add up: note 60 closes at tick 48 and note 64 at 48 + 48 = 96.
    EXPECT_EQ (notesOf (reader), "60 80 0-48, 64 96 0-96");
    EXPECT_EQ (reader.maxVelocity, 96);
}

TEST (MidiConverterFileReader, ControllerAndPitchBendEventsWithTheClosingSustainRelease)
{
    // Expected events are in file order. A sustain value of 64 or more counts as held and 63 as
    // released; a pedal still held at the end gets a release 64:0 added at the tick of the file's
    // last event, 192 from the note-off, or 300 when a controller comes later.
    struct Case { const char* name; testmidi::Track track; const char* events; const char* numbers; };
    const Case cases[] = {
        { "pedal held at the end", testmidi::Track().note (60, 100, 0, 192).controller (64, 127, 48),
          "64:127@48 64:0@192", "64" },
        { "pedal released", testmidi::Track().note (60, 100, 0, 192).controller (64, 127, 48).controller (64, 0, 96),
          "64:127@48 64:0@96", "64" },
        { "a later controller sets the release tick", testmidi::Track().note (60, 100, 0, 192).controller (64, 127, 48).controller (1, 5, 300),
          "64:127@48 1:5@300 64:0@300", "64 1" },
        { "64 holds the pedal", testmidi::Track().note (60, 100, 0, 192).controller (64, 100, 48).controller (64, 63, 96).controller (64, 64, 120),
          "64:100@48 64:63@96 64:64@120 64:0@192", "64" },
        { "no pedal", testmidi::Track().note (60, 100, 0, 192).controller (7, 90, 10).controller (7, 80, 20),
          "7:90@10 7:80@20", "7" },
        { "pitch bend", testmidi::Track().note (60, 100, 0, 192).pitchBend (8192, 0).controller (10, 3, 10).pitchBend (16383, 48).pitchBend (0, 96),
          "200:8192@0 10:3@10 200:16383@48 200:0@96", "200 10" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reader = readBytes (testmidi::bytesOf ({ c.track }));

        ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
        EXPECT_EQ (eventsOf (reader), c.events);
        // Pitch bends appear as controller 200 with their 14-bit value, and controllerNumbers
        // lists each number once in order of first appearance, so "200 10" when the bend comes
        // first.
        EXPECT_EQ (numbersOf (reader.controllerNumbers), c.numbers);
    }
}

TEST (MidiConverterFileReader, PianoRollRangeInWholeOctaves)
{
    // The expected ranges fit lowest = 12 * floor (min / 12) and highest = 12 * ceil (max / 12),
    // raised one octave when that equals lowest: {61, 70} gives 60 and 72, {59, 60} gives 48 and
    // 60, {72} gives 72 and then 84.
    struct Case { std::vector<int> notes; int lowest, highest; };
    const Case cases[] = {
        { { 61, 70 }, 60, 72 },
        { { 72 }, 72, 84 },      // already a multiple: one octave above it
        { { 59, 60 }, 48, 60 },
        { { 0, 100 }, 0, 108 },
        { { 121, 127 }, 120, 132 },
        { { 127 }, 36, 60 },     // a lowest note of 127 counts as none
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.notes.front());
        testmidi::Track track;

        for (auto n : c.notes)
            track.note (n, 100, 0, 96);

        const auto reader = readBytes (testmidi::bytesOf ({ track }));

        ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
        EXPECT_EQ (reader.lowestNoteShown, c.lowest);
        EXPECT_EQ (reader.highestNoteShown, c.highest);
    }
}

TEST (MidiConverterFileReader, CraftedFilesLoadOrFailWithTheirMessage)
{
    // Twenty one-byte meta events, each after a delta of 0x0fffffff, push absolute time past what
    // 32 bits hold before the note is reached.
    TrackBody pastFourBillion;

    for (int i = 0; i < 20; ++i)
        pastFourBillion.at (0x0fffffff, { 0xff, 0x06, 0x01, 'm' });

    pastFourBillion.at (0, { 0x90, 60, 100 }).at (10, { 0x80, 60, 0 }).end();

    // A note from 0 to 96, then a controller controllerDelta after the note-off, at 96 +
    // controllerDelta.
    const auto noteThenController = [] (uint32_t controllerDelta)
    {
        return std::move (TrackBody().at (0, { 0x90, 60, 100 }).at (96, { 0x80, 60, 0 }).at (controllerDelta, { 0xb0, 7, 1 }).end());
    };

    const juce::MemoryBlock garbage ("not a MIDI file at all", 22);
    auto truncated = rawmidi::file (0, 96, { noteTo (96) });
    // Cuts the last five bytes off a file with a single track.
    truncated.setSize (truncated.getSize() - 5);

    struct Case { const char* name; juce::MemoryBlock bytes; juce::String error; int bars; };
    // 1000 * 384 = 384000 ticks at 96 per quarter is the latest accepted end; a note-off or
    // controller one tick later, or after a 0x0fffffff delta, is refused as too long. A controller
    // at exactly 384000 is accepted, yet bars follow the note, so 1 bar. Division 0xe728 has its
    // top bit set and fails as an unrecognized time format; 0 fails with a message of its own.
    const Case cases[] = {
        { "huge delta before the note-off", rawmidi::file (0, 96, { noteTo (0x0fffffff) }), tooLong, 0 },
        { "times past 32 bits", rawmidi::file (0, 96, { pastFourBillion }), tooLong, 0 },
        { "times past 32 bits at 1 tick per quarter", rawmidi::file (0, 1, { pastFourBillion }), tooLong, 0 },
        { "1000 bars", rawmidi::file (0, 96, { noteTo (1000 * 384) }), {}, 1000 },
        { "1001 bars", rawmidi::file (0, 96, { noteTo (1000 * 384 + 1) }), tooLong, 0 },
        { "a controller past 1000 bars", rawmidi::file (0, 96, { noteThenController (1000 * 384 - 96 + 1) }), tooLong, 0 },
        { "a controller at the end of 1000 bars", rawmidi::file (0, 96, { noteThenController (1000 * 384 - 96) }), {}, 1 },
        { "a huge delta before a controller", rawmidi::file (0, 96, { noteThenController (0x0fffffff) }), tooLong, 0 },
        { "a note far out in another track", rawmidi::file (1, 96, { noteTo (96), noteTo (0x0fffffff) }), tooLong, 0 },
        { "time code timing", rawmidi::file (0, 0xe728, { noteTo (96) }), badTimeFormat, 0 },
        { "time format 0", rawmidi::file (0, 0, { noteTo (96) }), "The MIDI file's division is 0 ticks per quarter note.", 0 },
        { "no tracks", rawmidi::file (1, 96, {}), noTracks, 0 },
        { "only foreign chunks", rawmidi::file (1, 96, { noteTo (96) }, -1, "XFIL"), noTracks, 0 },
        { "a zero-length track first", rawmidi::file (1, 96, { TrackBody(), noteTo (96) }), {}, 1 },
        { "only a zero-length track", rawmidi::file (0, 96, { TrackBody() }), noNotes, 0 },
        { "only controller events", rawmidi::file (0, 96, { std::move (TrackBody().at (0, { 0xb0, 64, 127 }).at (96, { 0xe0, 0, 64 }).end()) }), noNotes, 0 },
        { "only velocity-0 note-ons", rawmidi::file (0, 96, { std::move (TrackBody().at (0, { 0x90, 60, 0 }).at (96, { 0x90, 62, 0 }).end()) }), noNotes, 0 },
        { "a truncated track", truncated, unreadable, 0 },
        { "more tracks declared than present", rawmidi::file (1, 96, { noteTo (96) }, 2), unreadable, 0 },
        { "not a MIDI file", garbage, unreadable, 0 },
        { "empty", juce::MemoryBlock(), unreadable, 0 },
    };

    // A good file with a note and a held pedal, read first in each case so the check below shows
    // that a failing read clears notes, events and controller numbers left over.
    const auto good = testmidi::bytesOf ({ testmidi::Track().note (60, 100, 0, 96).controller (64, 127, 0) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiConverterFileReader reader;
        ASSERT_TRUE (reader.read (good.getData(), good.getSize()));

        // read returns true exactly when it leaves no error message.
        EXPECT_EQ (reader.read (c.bytes.getData(), c.bytes.getSize()), c.error.isEmpty());
        EXPECT_EQ (reader.error, c.error);
        // A failed read sets numberOfBars back to 0.
        EXPECT_EQ (reader.numberOfBars, c.bars);

        // A failure leaves nothing of the earlier read behind.
        if (c.error.isNotEmpty())
        {
            EXPECT_TRUE (reader.notes.empty());
            EXPECT_TRUE (reader.events.empty());
            EXPECT_TRUE (reader.controllerNumbers.isEmpty());
            EXPECT_EQ (reader.lengthInTicks, 0);
        }
    }
}

TEST (MidiConverterFileReader, ChannelMessagesWithDataBytesAbove127AreIgnored)
{
    // Each malformed message is followed by a well-formed one of its kind.
    const auto body = TrackBody()
                          .at (0, { 0x90, 0xc4, 0x9b }).at (0, { 0x90, 60, 100 })
                          .at (0, { 0xb0, 0xc8, 5 }).at (0, { 0xb0, 7, 0x90 }).at (0, { 0xb0, 7, 99 })
                          .at (0, { 0xe0, 0x7f, 0xff }).at (0, { 0xe0, 0, 64 })
                          .at (96, { 0x80, 60, 0 }).at (0, { 0x80, 0xc4, 0 }).end();
    // The bend 0x7f 0xff has a data byte above 127 and is dropped; the good bend 0, 64 is 64 * 128
    // + 0 = 8192.
    auto reader = readBytes (rawmidi::file (0, 96, { body }));

    ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
    EXPECT_EQ (notesOf (reader), "60 100 0-96");
    // Only controller 7 at 99 and the bend of 8192 remain, in file order.
    EXPECT_EQ (eventsOf (reader), "7:99@0 200:8192@0");
    EXPECT_EQ (numbersOf (reader.controllerNumbers), "7 200");
    // The range comes from note 60 alone: 60 and one octave above it.
    EXPECT_EQ (reader.highestNoteShown, 72);

    // A track whose only note-on is malformed holds no notes; the next one is read.
    const auto malformedOnly = TrackBody().at (0, { 0x90, 0xc4, 0x9b }).at (96, { 0x80, 0xc4, 0 }).end();
    // Format 1 with two tracks: the first has no valid note-on, so the second is the one read.
    reader = readBytes (rawmidi::file (1, 96, { malformedOnly, TrackBody().at (0, { 0x90, 62, 90 }).at (48, { 0x80, 62, 0 }).end() }));

    ASSERT_TRUE (reader.error.isEmpty()) << reader.error;
    EXPECT_EQ (notesOf (reader), "62 90 0-48");

    reader = readBytes (rawmidi::file (0, 96, { malformedOnly }));
    // Alone, the malformed track leaves the file without notes.
    EXPECT_EQ (reader.error, noNotes);
}
