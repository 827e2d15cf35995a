#include "chords/ChordProgressionLimits.h"

#include <limits>
#include <unordered_map>

#include "chords/ChordProgressionModel.h"
#include "tools/LeadingNumbers.h"

namespace
{
using Char = juce::String::CharPointerType;

int ticksPerBar (int numerator, int denominator)
{
    if (! ChordProgressionModel::isValidTimeSignature (numerator, denominator))
        return 384;

    return 384 * numerator / denominator;
}

// Counts the note events of a progression against the limits, in any order; the first
// event beyond them gives the reason.
class Tally
{
public:
    Tally (int numerator, int denominator)
        : end ((double) ChordProgressionLimits::longestTicks (numerator, denominator)),
          chordLimit ((size_t) ChordProgressionLimits::maxChords (numerator, denominator))
    {
    }

    // False once the progression is refused.
    bool add (double tick, bool noteOn)
    {
        if (reason.isNotEmpty())
            return false;

        if (! (tick >= 0.0))
            return refuse ("The chord progression has notes before its first bar.");

        if (tick > end || (noteOn && tick == end))
            return refuse ("The chord progression is longer than " + juce::String (ChordProgressionModel::maxBars) + " bars.");

        if (! noteOn)
        {
            ++noteOffs;
            return true;
        }

        ++noteOns;
        auto& atTick = noteOnsAt[tick];

        if (noteOnsAt.size() > chordLimit)
            return refuse ("The chord progression has more than " + juce::String ((juce::int64) chordLimit)
                           + " chords, one for every eighth note of " + juce::String (ChordProgressionModel::maxBars) + " bars.");

        if (++atTick > ChordProgressionLimits::maxNotesAtOneTick)
            return refuse ("The chord progression has more than " + juce::String (ChordProgressionLimits::maxNotesAtOneTick)
                           + " notes starting at one time.");

        return true;
    }

    bool isRefused() const { return reason.isNotEmpty(); }

    juce::String finish()
    {
        if (reason.isEmpty() && noteOffs > noteOns + ChordProgressionLimits::maxNotesAtOneTick)
            refuse ("The chord progression ends more notes than it starts.");

        return reason;
    }

private:
    bool refuse (const juce::String& why)
    {
        reason = why;
        noteOnsAt.clear();
        return false;
    }

    const double end;
    const size_t chordLimit;
    std::unordered_map<double, int> noteOnsAt;
    juce::int64 noteOns = 0, noteOffs = 0;
    juce::String reason;
};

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
void readToken (Char begin, Char end, Tally& tally)
{
    const auto start = skipBlanks (begin, end);

    if (start == end || (*start != 'N' && *start != 'n'))
        return;

    const auto colon = find (start, end, ':');

    if (colon == end)
        return;

    bool noteOn = false;

    if (*start == 'N')
    {
        auto rest = start;
        ++rest;
        const auto comma = find (rest, colon, ',');

        if (comma != colon)
        {
            auto velocityText = comma;
            ++velocityText;
            const int velocity = leadingInt (skipBlanks (velocityText, colon), colon);
            noteOn = juce::jmin (127, velocity & 0xff) > 0;
        }
    }

    auto tickText = colon;
    ++tickText;
    tally.add ((double) leadingInt (skipBlanks (tickText, end), end), noteOn);
}

// Calls f (key, value begin, value end) for each ";"-separated piece with a colon; the
// key without line feeds, trimmed.
template <typename Function>
void forEachPiece (const juce::String& text, Function&& f)
{
    auto p = text.getCharPointer();
    const auto end = p.findTerminatingNull();

    while (p != end)
    {
        const auto pieceEnd = find (p, end, ';');
        const auto colon = find (p, pieceEnd, ':');

        if (colon != pieceEnd)
        {
            auto value = colon;
            ++value;

            if (! f (juce::String (p, colon).removeCharacters ("\n").trim(), value, pieceEnd))
                return;
        }

        p = pieceEnd;

        if (p != end)
            ++p;
    }
}
}

juce::int64 ChordProgressionLimits::longestTicks (int numerator, int denominator)
{
    return (juce::int64) ChordProgressionModel::maxBars * ticksPerBar (numerator, denominator);
}

int ChordProgressionLimits::maxChords (int numerator, int denominator)
{
    return (int) (longestTicks (numerator, denominator) / gridTicks);
}

void ChordProgressionLimits::readTimeSignatureOfText (const juce::String& text, int& numerator, int& denominator)
{
    numerator = 4;
    denominator = 4;

    forEachPiece (text, [&] (const juce::String& key, Char value, Char valueEnd)
    {
        if (key == "mt" || key == "mb")
            (key == "mt" ? numerator : denominator) = leadingInt (skipBlanks (value, valueEnd), valueEnd);

        return true;
    });
}

juce::String ChordProgressionLimits::refusalOfText (const juce::String& text, int numerator, int denominator)
{
    Tally tally (numerator, denominator);
    bool going = true;

    forEachPiece (text, [&] (const juce::String& key, Char value, Char valueEnd)
    {
        if (key != "data")
            return true;

        for (auto p = value; going && p != valueEnd;)
        {
            const auto tokenEnd = find (p, valueEnd, '|');
            readToken (p, tokenEnd, tally);
            going = ! tally.isRefused();
            p = tokenEnd;

            if (p != valueEnd)
                ++p;
        }

        return going;
    });

    return tally.finish();
}

juce::String ChordProgressionLimits::refusalOf (const juce::MidiMessageSequence& sequence, int numerator, int denominator)
{
    Tally tally (numerator, denominator);

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;

        if (m.isNoteOnOrOff() && ! tally.add (m.getTimeStamp(), m.isNoteOn()))
            break;
    }

    return tally.finish();
}
