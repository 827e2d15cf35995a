#include "chords/ChordProgressionLimits.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "chords/ChordProgressionModel.h"
#include "tools/LeadingNumbers.h"

namespace
{
using Char = juce::String::CharPointerType;

// Counts the note events of a progression against the limits, in any order; the first
// event beyond them gives the reason.
class Tally
{
public:
    Tally() = default;

    // False once the progression is refused.
    bool add (double tick, bool noteOn)
    {
        if (reason.isNotEmpty())
            return false;

        if (! (tick >= 0.0))
            return refuse ("The chord progression has notes before its first bar.");

        if (tick > end || (noteOn && tick == end))
            return refuse ("The chord progression is longer than " + juce::String (ChordProgressionModel::maxBars) + " bars of 4/4.");

        if (! noteOn)
            return true;

        ++noteOns;
        auto& atTick = noteOnsAt[tick];

        if (noteOnsAt.size() > chordLimit)
            return refuse ("The chord progression has more than " + juce::String ((juce::int64) chordLimit) + " chords.");

        if (++atTick > ChordProgressionLimits::maxNotesAtOneTick)
            return refuse ("The chord progression has more than " + juce::String (ChordProgressionLimits::maxNotesAtOneTick)
                           + " notes starting at one time.");

        return true;
    }

    bool isRefused() const { return reason.isNotEmpty(); }

    // The reason, once the note-offs that end no note are known: a pitch twice in a chord
    // leaves one for each, a chord's worth more is allowed.
    juce::String finish (juce::int64 strayNoteOffs)
    {
        if (reason.isEmpty() && strayNoteOffs > noteOns + ChordProgressionLimits::maxNotesAtOneTick)
            refuse ("The chord progression has more note-offs that end no note than notes.");

        return reason;
    }

private:
    bool refuse (const juce::String& why)
    {
        reason = why;
        noteOnsAt.clear();
        return false;
    }

    const double end = (double) ChordProgressionLimits::longestTicks;
    const size_t chordLimit = (size_t) ChordProgressionLimits::maxChords;
    std::unordered_map<double, int> noteOnsAt;
    juce::int64 noteOns = 0;
    juce::String reason;
};

// A note event of a text as the pairing sees it: its tick, and its pitch with the note-on
// flag above it.
struct NoteEvent
{
    int tick;
    int pitchAndOn;
};

// The note-offs that end no note once the events are in time order (events of one tick in
// text order) and paired as MidiTools::withMatchedPairs pairs them: per pitch, a note-off
// ends the sounding note; a note-on while one sounds ends it too.
juce::int64 strayNoteOffs (std::vector<NoteEvent>& events)
{
    std::stable_sort (events.begin(), events.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.tick < b.tick; });

    bool sounding[128] {};
    juce::int64 stray = 0;

    for (const auto& event : events)
    {
        auto& pitch = sounding[event.pitchAndOn & 0x7f];
        const bool on = (event.pitchAndOn & 0x80) != 0;

        if (! on && ! pitch)
            ++stray;

        pitch = on;
    }

    return stray;
}

// What MidiDataModel::setFromString reads from a text, walked in place: the text of a key,
// a value or an event token is taken with its line feeds removed and then trimmed, and a
// number is read from it as LeadingNumbers::readInt reads one.
bool isBlank (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isWhitespace (c);
}

Char skipBlanks (Char p, Char end)
{
    while (p != end && isBlank (*p))
        ++p;

    return p;
}

Char find (Char p, Char end, juce::juce_wchar c)
{
    while (p != end && *p != c)
        ++p;

    return p;
}

// The leading integer of the text from p (already trimmed), line feeds skipped.
int leadingInt (Char p, Char end)
{
    auto skipLineFeeds = [&p, end] { while (p != end && *p == '\n') ++p; };

    skipLineFeeds();
    bool negative = false;

    if (p != end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }

    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;

    for (skipLineFeeds(); p != end && *p >= '0' && *p <= '9'; skipLineFeeds())
    {
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));
        ++p;
    }

    if (negative)
        value = -value;

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), value);
}

// One "|"-separated token of a "data" value: an event when it starts with N or n and holds
// a colon. A note-on ("N") whose velocity byte reads as 0 is read as a note-off.
void readToken (Char begin, Char end, Tally& tally, std::vector<NoteEvent>& events)
{
    const auto start = skipBlanks (begin, end);

    if (start == end || (*start != 'N' && *start != 'n'))
        return;

    const auto colon = find (start, end, ':');

    if (colon == end)
        return;

    bool noteOn = false;
    int note = 0;
    auto rest = start;
    ++rest;

    if (*start == 'N')
    {
        const auto comma = find (rest, colon, ',');

        if (comma != colon)
        {
            note = leadingInt (skipBlanks (rest, comma), comma);
            auto velocityText = comma;
            ++velocityText;
            const int velocity = leadingInt (skipBlanks (velocityText, colon), colon);
            noteOn = juce::jmin (127, velocity & 0xff) > 0;
        }
    }
    else
    {
        // Not trimmed: only the blanks LeadingNumbers::readInt passes over.
        while (rest != colon && (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n' || *rest == '\f' || *rest == '\v'))
            ++rest;

        note = leadingInt (rest, colon);
    }

    auto tickText = colon;
    ++tickText;
    const int tick = leadingInt (skipBlanks (tickText, end), end);

    if (tally.add ((double) tick, noteOn))
        events.push_back ({ tick, (note & 0x7f) | (noteOn ? 0x80 : 0) });
}

// The first of the characters stops from p on, or the text's end.
Char findAny (Char p, const char* stops)
{
    while (! p.isEmpty() && juce::CharPointer_ASCII (stops).indexOf (*p) < 0)
        ++p;

    return p;
}

// Calls f (key, value) for each ";"-separated piece with a colon, the key without line
// feeds, trimmed; f returns where the value ends (its ";" or the text's end), or nothing
// to stop. Nothing looks past what f reads, so a check that stops early stops the walk.
template <typename Function>
void forEachPiece (const juce::String& text, Function&& f)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto q = findAny (p, ";:");

        if (*q == ':')
        {
            auto value = q;
            ++value;
            const auto valueEnd = f (juce::String (p, q).removeCharacters ("\n").trim(), value);

            if (! valueEnd.has_value())
                return;

            q = *valueEnd;
        }

        p = q;

        if (! p.isEmpty())
            ++p;
    }
}
}

void ChordProgressionLimits::readTimeSignatureOfText (const juce::String& text, int& numerator, int& denominator)
{
    readSignature (text, numerator, denominator, false);
}

void ChordProgressionLimits::readLeadingTimeSignatureOfText (const juce::String& text, int& numerator, int& denominator)
{
    readSignature (text, numerator, denominator, true);
}

void ChordProgressionLimits::readSignature (const juce::String& text, int& numerator, int& denominator, bool beforeEvents)
{
    numerator = 4;
    denominator = 4;

    forEachPiece (text, [&] (const juce::String& key, Char value) -> std::optional<Char>
    {
        if (beforeEvents && key == "data")
            return std::nullopt;

        const auto valueEnd = findAny (value, ";");

        if (key == "mt" || key == "mb")
            (key == "mt" ? numerator : denominator) = leadingInt (skipBlanks (value, valueEnd), valueEnd);

        return valueEnd;
    });
}

juce::String ChordProgressionLimits::refusalOfText (const juce::String& text)
{
    Tally tally;
    std::vector<NoteEvent> events;

    forEachPiece (text, [&] (const juce::String& key, Char value) -> std::optional<Char>
    {
        if (key != "data")
            return findAny (value, ";");

        for (auto p = value;;)
        {
            const auto tokenEnd = findAny (p, "|;");
            readToken (p, tokenEnd, tally, events);

            if (tally.isRefused())
                return std::nullopt;

            if (*tokenEnd != '|')
                return tokenEnd;

            p = tokenEnd;
            ++p;
        }
    });

    return tally.isRefused() ? tally.finish (0) : tally.finish (strayNoteOffs (events));
}

juce::String ChordProgressionLimits::refusalOf (const juce::MidiMessageSequence& sequence)
{
    Tally tally;
    std::unordered_set<const juce::MidiMessageSequence::MidiEventHolder*> endings;

    for (const auto* holder : sequence)
        if (holder->message.isNoteOn() && holder->noteOffObject != nullptr)
            endings.insert (holder->noteOffObject);

    juce::int64 stray = 0;

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;

        if (! m.isNoteOnOrOff())
            continue;

        if (! tally.add (m.getTimeStamp(), m.isNoteOn()))
            break;

        stray += ! m.isNoteOn() && endings.count (holder) == 0 ? 1 : 0;
    }

    return tally.finish (stray);
}
