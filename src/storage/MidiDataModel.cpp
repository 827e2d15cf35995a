#include "storage/MidiDataModel.h"

#include "storage/LeadingNumbers.h"
#include "tools/StringTools.h"

#include <cmath>

namespace
{
juce::String tickText (double time)
{
    if (std::isnan (time))
        return "0";

    constexpr double limit = 9.0e18;
    return juce::String ((juce::int64) std::trunc (juce::jlimit (-limit, limit, time)));
}

void addEventFromToken (juce::MidiMessageSequence& sequence, const juce::String& token)
{
    if (! (token.startsWithChar ('N') || token.startsWithChar ('n')) || ! token.containsChar (':'))
        return;

    const auto head = token.upToFirstOccurrenceOf (":", false, false).trim();
    const double tick = LeadingNumbers::readInt (token.fromFirstOccurrenceOf (":", false, false).trim());
    const auto rest = head.substring (1);

    if (head.startsWithChar ('N'))
    {
        int note = 0, velocity = 0;

        if (rest.containsChar (','))
        {
            note = LeadingNumbers::readInt (rest.upToFirstOccurrenceOf (",", false, false).trim());
            velocity = LeadingNumbers::readInt (rest.fromFirstOccurrenceOf (",", false, false).trim());
        }

        const auto velocityByte = (juce::uint8) juce::jmin (127, velocity & 0xff);
        sequence.addEvent (juce::MidiMessage::noteOn (1, note & 0x7f, velocityByte).withTimeStamp (tick));
    }
    else
    {
        const int note = LeadingNumbers::readInt (rest);
        sequence.addEvent (juce::MidiMessage::noteOff (1, note & 0x7f, (juce::uint8) 0).withTimeStamp (tick));
    }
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
    juce::String text;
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

        if (message.isNoteOn())
            text << "N" << message.getNoteNumber() << "," << (int) message.getVelocity() << ":" << tickText (message.getTimeStamp()) << "|";
        else if (message.isNoteOff())
            text << "n" << message.getNoteNumber() << ":" << tickText (message.getTimeStamp()) << "|";
    }

    text << ";";
    return text;
}

void MidiDataModel::setFromString (juce::String text)
{
    reset();

    juce::StringArray pieces;
    pieces.addTokens (text, ";", "");

    for (auto piece : pieces)
    {
        piece = piece.removeCharacters ("\n");

        if (! piece.containsChar (':'))
            continue;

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
            juce::StringArray tokens;
            tokens.addTokens (value, "|", "");

            for (auto& token : tokens)
                addEventFromToken (sequence, token.trim());
        }
    }
}
