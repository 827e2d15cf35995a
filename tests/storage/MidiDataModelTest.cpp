/*
 * These tests cover MidiDataModel's text form. getString writes the tempo, meter, ticks per
 * quarter note, scale root and scale number, then a "data:" list of note events, and setFromString
 * reads that text back. The helpers turn a sequence into plain Event values, so read results can
 * be compared with expected lists. Writing keeps only note-ons and note-offs, drops channels and
 * truncates ticks. Reading resets every field first, tolerates loosely formed fields, and inserts
 * events in time order without pairing notes.
 */
#include <gtest/gtest.h>

#include "storage/MidiDataModel.h"

#include <vector>

namespace
{
using juce::MidiMessage;

// One note-on or note-off as the tests compare it: note-offs read back with velocity 0, and tick
// is the event's timestamp.
struct Event { bool on; int note; int velocity; double tick; };

// Flattens a sequence in its stored order and checks that every event is on channel 1, which is
// what reading gives, since the text carries no channel.
std::vector<Event> eventsOf (const juce::MidiMessageSequence& s)
{
    std::vector<Event> result;
    for (auto* e : s)
    {
        const auto& m = e->message;
        EXPECT_EQ (m.getChannel(), 1);
        result.push_back ({ m.isNoteOn(), m.getNoteNumber(), (int) m.getVelocity(), m.getTimeStamp() });
    }
    return result;
}

// Exact comparison, including the double tick; read ticks come from whole numbers in the text, so
// equality holds.
bool operator== (const Event& a, const Event& b)
{
    return a.on == b.on && a.note == b.note && a.velocity == b.velocity && a.tick == b.tick;
}

// Lets gtest print mismatched events, for example "on 60,100@0".
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << (e.on ? "on " : "off ") << e.note << "," << e.velocity << "@" << e.tick;
}
}

TEST (MidiDataModelTest, NewModelText)
{
    MidiDataModel model;
    // The defaults: bpm 0, 4/4, 96 ticks per quarter note, root 0, scale 2 and no events.
    EXPECT_EQ (model.getString(), "bpm:0;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:;");
}

TEST (MidiDataModelTest, WritesNotesOnlyWithoutChannels)
{
    MidiDataModel model;
    model.bpm = 92.5;
    model.numerator = 3;
    model.denominator = 8;
    model.ticksPerQuarterNote = 480;
    model.scale.setRootNote (9);
    model.scale.setScaleNumber (1);

    for (int note : { 60, 64, 67 })
        model.sequence.addEvent (MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
    // The controller, pitch-wheel and text meta events never reach the data; only notes are
    // written.
    model.sequence.addEvent (MidiMessage::controllerEvent (1, 64, 127).withTimeStamp (10));
    model.sequence.addEvent (MidiMessage::pitchWheel (1, 0).withTimeStamp (20));
    model.sequence.addEvent (MidiMessage::textMetaEvent (3, "Track").withTimeStamp (0));
    for (int note : { 60, 64, 67 })
        model.sequence.addEvent (MidiMessage::noteOff (1, note).withTimeStamp (96));
    // This channel-10 note-on at 95.9 is written as "N36,127:95": the channel is dropped, the tick
    // is truncated, and it comes before the note-offs at 96 because the sequence is kept in time
    // order.
    model.sequence.addEvent (MidiMessage::noteOn (10, 36, (juce::uint8) 127).withTimeStamp (95.9));
    model.sequence.addEvent (MidiMessage::noteOn (10, 36, (juce::uint8) 0).withTimeStamp (120));   // velocity 0: note-off

    // Each note-on is written as "N" note,velocity:tick and each note-off as "n" note:tick, and
    // each ends in "|".
    EXPECT_EQ (model.getString(),
               "bpm:92.5;mt:3;mb:8;tpq:480;sRoot:9;sScale:1;"
               "data:N60,100:0|N64,100:0|N67,100:0|N36,127:95|n60:96|n64:96|n67:96|n36:120|;");
}

TEST (MidiDataModelTest, TempoInGeneralDecimalForm)
{
    struct Case { double bpm; const char* text; };
    // Tempo is written with six significant digits, switching to exponent form at the extremes:
    // 123.456789 becomes "123.457", 1234567 becomes "1.23457e+06" and 0.00001 becomes "1e-05".
    const Case cases[] = {
        { 120.0, "120" }, { 92.5, "92.5" }, { 0.0, "0" }, { 123.456789, "123.457" },
        { 0.00012345, "0.00012345" }, { 0.00001, "1e-05" }, { 999999.0, "999999" }, { 1234567.0, "1.23457e+06" },
    };

    for (auto& c : cases)
    {
        MidiDataModel model;
        model.bpm = c.bpm;
        EXPECT_TRUE (model.getString().startsWith ("bpm:" + juce::String (c.text) + ";")) << model.getString();
    }
}

TEST (MidiDataModelTest, TicksAreTruncatedTowardZero)
{
    MidiDataModel model;
    // Ticks are truncated, not rounded: -0.5 is written as 0 and 95.9 as 95.
    model.sequence.addEvent (MidiMessage::noteOn (1, 60, (juce::uint8) 1).withTimeStamp (-0.5));
    model.sequence.addEvent (MidiMessage::noteOff (1, 60).withTimeStamp (95.9));
    EXPECT_TRUE (model.getString().endsWith ("data:N60,1:0|n60:95|;")) << model.getString();
}

TEST (MidiDataModelTest, RoundTrip)
{
    MidiDataModel written;
    written.bpm = 133.25;
    written.numerator = 7;
    written.denominator = 8;
    written.ticksPerQuarterNote = 96;
    written.scale.setRootNote (5);
    written.scale.setScaleNumber (10);

    const std::vector<Event> events = {
        { true, 48, 90, 0 }, { true, 55, 64, 0 }, { false, 48, 0, 192 }, { false, 55, 0, 192 },
        { true, 127, 127, 192 }, { true, 0, 1, 200 }, { false, 127, 0, 384 }, { false, 0, 0, 384 },
    };
    for (auto& e : events)
        written.sequence.addEvent ((e.on ? MidiMessage::noteOn (3, e.note, (juce::uint8) e.velocity)
                                         : MidiMessage::noteOff (3, e.note)).withTimeStamp (e.tick));
    // The controller is dropped when writing, so the sequence read back equals the events list
    // exactly, and channel 3 becomes channel 1, which eventsOf checks.
    written.sequence.addEvent (MidiMessage::controllerEvent (3, 1, 5).withTimeStamp (5));

    MidiDataModel read;
    read.setFromString (written.getString());

    EXPECT_EQ (read.bpm, 133.25);
    EXPECT_EQ (read.numerator, 7);
    EXPECT_EQ (read.denominator, 8);
    EXPECT_EQ (read.ticksPerQuarterNote, 96);
    EXPECT_EQ (read.scale.rootNote, 5);
    EXPECT_EQ (read.scale.scaleNumber, 10);
    EXPECT_EQ (eventsOf (read.sequence), events);
    EXPECT_EQ (read.getString(), written.getString());
}

TEST (MidiDataModelTest, ReadingResetsFirst)
{
    MidiDataModel model;
    model.setFromString ("bpm:140;mt:6;mb:8;tpq:480;sRoot:3;sScale:0;data:N60,100:0|;");
    ASSERT_EQ (model.sequence.getNumEvents(), 1);

    // Empty text brings back every default, so setFromString starts from a fresh model rather than
    // merging into the old one.
    model.setFromString ("");
    EXPECT_EQ (model.bpm, 0.0);
    EXPECT_EQ (model.numerator, 4);
    EXPECT_EQ (model.denominator, 4);
    EXPECT_EQ (model.ticksPerQuarterNote, 96);
    EXPECT_EQ (model.sequence.getNumEvents(), 0);
    EXPECT_EQ (model.scale.rootNote, 0);
    EXPECT_EQ (model.scale.scaleNumber, 2);
    EXPECT_EQ (model.getString(), "bpm:0;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:;");
}

TEST (MidiDataModelTest, LenientFields)
{
    struct Case { const char* text; double bpm; int tpq; };
    // Fields end at ";" or at the end of the text, newlines are removed, keys and values are
    // trimmed, and keys are case-sensitive. Numbers come from leading digits, so "tpq:" gives 0
    // rather than the default, and a later repeat of a key overrides an earlier one.
    const Case cases[] = {
        { "bpm:120;tpq:480", 120.0, 480 },     // no closing ";"
        { "bpm 120;", 0.0, 96 },               // no ":"
        { " bpm : 100 ;", 100.0, 96 },         // key and value trimmed
        { "BPM:100;", 0.0, 96 },               // keys are case-sensitive
        { "bpm:9x;tpq:12ab", 9.0, 12 },        // leading numbers
        { "bpm:abc;tpq:", 0.0, 0 },
        { "bpm:1.5e2;", 150.0, 96 },
        { "bpm\n:\n77;", 77.0, 96 },           // newlines removed
        { "bpm:60;bpm:70;", 70.0, 96 },        // twice, in order
        { "unknown:1;;;bpm:88", 88.0, 96 },
    };

    for (auto& c : cases)
    {
        MidiDataModel model;
        model.setFromString (c.text);
        EXPECT_EQ (model.bpm, c.bpm) << c.text;
        EXPECT_EQ (model.ticksPerQuarterNote, c.tpq) << c.text;
    }
}

// The writer would give "inf", which reads as 0: such a tempo reads as 0 at once, and
// the text written from it reads back to the same model.
TEST (MidiDataModelTest, TempoBeyondTheDoubleRangeReadsAsZero)
{
    // 1e400 is beyond the range of double; it reads as 0 rather than infinity, so the text written
    // afterwards holds "bpm:0" and a second read gives the same model.
    for (const char* text : { "bpm:1e400;", "bpm:-2e999;data:N60,100:0|;" })
    {
        MidiDataModel model;
        model.setFromString (text);
        EXPECT_EQ (model.bpm, 0.0) << text;

        MidiDataModel again;
        again.setFromString (model.getString());
        EXPECT_EQ (again.getString(), model.getString()) << text;
    }
}

TEST (MidiDataModelTest, ReadingEvents)
{
    struct Case { const char* data; std::vector<Event> events; };
    // A note field is masked to seven bits (130 becomes 2, -1 becomes 127), while velocity is
    // masked to a byte (300 becomes 44) and then limited to 127. Unknown kinds such as "X1" and
    // events without ":" are skipped.
    const std::vector<Case> cases = {
        // "N61:10" has no ",": note 0 with velocity 0 at 10, inserted in time order.
        { "N60,100:0|n60:96|X1:5|N61:10|", { { true, 60, 100, 0 }, { false, 0, 0, 10 }, { false, 60, 0, 96 } } },
        { "N60,300:0|", { { true, 60, 44, 0 } } },         // 300 & 0xff
        { "N60,200:0|", { { true, 60, 127, 0 } } },        // limited to 127
        { "N130,90:0|", { { true, 2, 90, 0 } } },          // 130 & 0x7f
        { "N-1,90:0|", { { true, 127, 90, 0 } } },
        { " N 64 , 80 : 12 | n 64 : 24 |", { { true, 64, 80, 12 }, { false, 64, 0, 24 } } },
        { "N60,100|n60|;", {} },                            // no ":"
        { "n60:96|N60,100:0|", { { true, 60, 100, 0 }, { false, 60, 0, 96 } } },   // time order
        { "N60,100:5|N62,100:5|N59,100:0|", { { true, 59, 100, 0 }, { true, 60, 100, 5 }, { true, 62, 100, 5 } } },
    };

    for (auto& c : cases)
    {
        MidiDataModel model;
        model.setFromString ("bpm:120;data:" + juce::String (c.data) + ";");
        const auto events = eventsOf (model.sequence);
        EXPECT_EQ (events, c.events) << c.data;
    }

    // Without "," the event still has a note-on status.
    MidiDataModel noComma;
    // Without "," this reads as note 0 at velocity 0; eventsOf reports it as off because JUCE
    // treats a velocity-0 note-on as off, yet the raw status byte 0x90 shows it was built as a
    // note-on on channel 1.
    noComma.setFromString ("data:N61:10|");
    ASSERT_EQ (noComma.sequence.getNumEvents(), 1);
    EXPECT_EQ (noComma.sequence.getEventPointer (0)->message.getRawData()[0], 0x90);

    // The reader does not pair notes.
    MidiDataModel model;
    model.setFromString ("data:N60,100:0|n60:96|");
    ASSERT_EQ (model.sequence.getNumEvents(), 2);
    // The note-on's noteOffObject stays null, so code that needs matched pairs must do the
    // matching itself; 0x80 is a note-off on channel 1.
    EXPECT_EQ (model.sequence.getEventPointer (0)->noteOffObject, nullptr);
    EXPECT_EQ (model.sequence.getEventPointer (1)->message.getRawData()[0], 0x80);
}

TEST (MidiDataModelTest, NoteOffBeforeNoteOnIsWrittenInSequenceOrderAndReadInTimeOrder)
{
    MidiDataModel model;
    model.sequence.addEvent (MidiMessage::noteOff (1, 60).withTimeStamp (0));
    model.sequence.addEvent (MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (96));
    // The writer follows the sequence's stored order, so the note-off at tick 0 comes before the
    // note-on at tick 96.
    EXPECT_TRUE (model.getString().endsWith ("data:n60:0|N60,100:96|;"));

    MidiDataModel read;
    // The text lists the note-on first, but reading inserts by tick, so the note-off at 0 ends up
    // first.
    read.setFromString ("data:N60,100:96|n60:0|;");
    EXPECT_EQ (eventsOf (read.sequence), (std::vector<Event> { { false, 60, 0, 0 }, { true, 60, 100, 96 } }));
}
