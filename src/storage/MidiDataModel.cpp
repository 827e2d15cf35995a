/*
 * Keeps a MIDI sequence together with its tempo, time signature, tick resolution and scale, and
 * converts it to and from a text of semicolon-separated "key:value" pieces. getString writes the
 * fixed keys and then the note events. setFromString first calls reset, so that keys missing from
 * the text keep their defaults, and then dispatches each piece by its key. The "data" value goes
 * to readEvents, which splits it at '|', turns each token into a channel-1 message through
 * eventFromToken and adds the results in tick order.
 */
#include "storage/MidiDataModel.h"

#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
// Converting a NaN or out-of-range double to int64 is undefined, so NaN gives 0 and other values
// are clamped to ±9e18 (inside int64's range) before truncation toward zero, e.g. 95.7 gives 95
// and -3.2 gives -3.
juce::int64 wholeTick (double time)
{
    if (std::isnan (time))
        return 0;

    constexpr double limit = 9.0e18;
    return (juce::int64) std::trunc (juce::jlimit (-limit, limit, time));
}

// The message of one "N60,100:0" or "n60:96" token, or nothing.
std::optional<juce::MidiMessage> eventFromToken (const juce::String& token)
{
    if (! (token.startsWithChar ('N') || token.startsWithChar ('n')) || ! token.containsChar (':'))
        return {};

    // Example: "N60,100:0" gives head "N60,100", rest "60,100" and tick 0. "n60:96" gives a
    // note-off for note 60 at tick 96.
    const auto head = token.upToFirstOccurrenceOf (":", false, false).trim();
    const double tick = LeadingNumbers::readInt (token.fromFirstOccurrenceOf (":", false, false).trim());
    const auto rest = head.substring (1);

    if (head.startsWithChar ('N'))
    {
        int note = 0, velocity = 0;

        // An "N" token without a comma keeps note 0 and velocity 0.
        if (rest.containsChar (','))
        {
            note = LeadingNumbers::readInt (rest.upToFirstOccurrenceOf (",", false, false).trim());
            velocity = LeadingNumbers::readInt (rest.fromFirstOccurrenceOf (",", false, false).trim());
        }

        // The velocity is masked to a byte, then capped: 300 gives 44, -1 gives 255 and then 127.
        // Notes are masked to 7 bits, so 200 gives 72.
        const auto velocityByte = (juce::uint8) juce::jmin (127, velocity & 0xff);
        return juce::MidiMessage::noteOn (1, note & 0x7f, velocityByte).withTimeStamp (tick);
    }

    const int note = LeadingNumbers::readInt (rest);
    return juce::MidiMessage::noteOff (1, note & 0x7f, (juce::uint8) 0).withTimeStamp (tick);
}

// The events of a "data" value in time order, events of one time in text order: what
// inserting them one by one gives, in a single sort instead of a search per event.
void readEvents (juce::MidiMessageSequence& sequence, const juce::String& value)
{
    std::vector<juce::MidiMessage> events;

    for (auto start = value.getCharPointer(); ! start.isEmpty();)
    {
        auto end = start;

        // Empty segments, such as the one after a trailing '|', give an empty token, which
        // eventFromToken rejects.
        while (! end.isEmpty() && *end != '|')
            ++end;

        if (auto event = eventFromToken (juce::String (start, end).trim()))
            events.push_back (std::move (*event));

        start = end.isEmpty() ? end : end + 1;
    }

    std::stable_sort (events.begin(), events.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        return a.getTimeStamp() < b.getTimeStamp();
    });

    for (auto& event : events)
        sequence.addEvent (std::move (event));
}
}

MidiDataModel::MidiDataModel()
{
    scale.init();
}

MidiDataModel::~MidiDataModel() = default;

void MidiDataModel::reset()
{
    bpm = 0.0;
    numerator = 4;
    denominator = 4;
    ticksPerQuarterNote = 96;
    sequence.clear();
    scale.init();
}

juce::String MidiDataModel::getString()
{
    // Written into one growing buffer: appending to a String copies it each time.
    juce::MemoryOutputStream text;
    // The estimate is 64 bytes for the keys plus 16 per event. It only sizes the buffer and does
    // not limit it.
    text.preallocate (64 + 16 * (size_t) sequence.getNumEvents());
    text << "bpm:" << StringTools::toGeneralNumberText (bpm) << ";"
         << "mt:" << numerator << ";"
         << "mb:" << denominator << ";"
         << "tpq:" << ticksPerQuarterNote << ";"
         << "sRoot:" << scale.rootNote << ";"
         << "sScale:" << scale.scaleNumber << ";"
         << "data:";

    for (auto* event : sequence)
    {
        const auto& message = event->message;

        // In JUCE a note-on with velocity 0 fails isNoteOn() but passes isNoteOff(), so it is
        // written as an "n" token. Other event kinds are dropped.
        if (message.isNoteOn())
            text << "N" << message.getNoteNumber() << "," << (int) message.getVelocity() << ":" << wholeTick (message.getTimeStamp()) << "|";
        else if (message.isNoteOff())
            text << "n" << message.getNoteNumber() << ":" << wholeTick (message.getTimeStamp()) << "|";
    }

    text << ";";
    return text.toString();
}

void MidiDataModel::setFromString (juce::String text)
{
    reset();

    juce::StringArray pieces;
    // Event tokens use ':' and '|' but never ';', so the whole "data" value stays in one piece.
    pieces.addTokens (text, ";", "");

    for (auto piece : pieces)
    {
        // Newlines are removed, so a text wrapped over several lines still reads.
        piece = piece.removeCharacters ("\n");

        if (! piece.containsChar (':'))
            continue;

        // Only the first ':' separates key from value, so the event ticks stay inside the "data"
        // value. For a repeated key the last value wins, except that each "data" adds its events
        // to the sequence.
        const auto key = piece.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = piece.fromFirstOccurrenceOf (":", false, false).trim();

        if (key == "bpm")
        {
            // Beyond the range of a double it would be written as "inf", which reads as 0.
            bpm = LeadingNumbers::readDouble (value);

            if (! std::isfinite (bpm))
                bpm = 0.0;
        }
        else if (key == "mt")
            numerator = LeadingNumbers::readInt (value);
        else if (key == "mb")
            denominator = LeadingNumbers::readInt (value);
        else if (key == "tpq")
            ticksPerQuarterNote = LeadingNumbers::readInt (value);
        else if (key == "sRoot")
            scale.setRootNote (LeadingNumbers::readInt (value));
        else if (key == "sScale")
            scale.setScaleNumber (LeadingNumbers::readInt (value));
        else if (key == "data")
        {
            readEvents (sequence, value);
        }
    }
}
