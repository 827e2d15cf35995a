#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace chordstest
{
// Algorithm rules with every choice forced: two chords in A minor, one chord in C major.
inline const juce::StringArray twoChordsInAMinor { "key: A", "scale: Minor", "bars and chords amount: 2,2",
                                                   "harmonic rhythm style: straight", "bass notes: from algorithm",
                                                   "chords from bass notes: standard3" };
inline const juce::StringArray oneChordInC { "key: C", "scale: Major", "bars and chords amount: 1,1",
                                             "harmonic rhythm style: straight", "bass notes: from algorithm",
                                             "chords from bass notes: standard3" };

// Every event of a sequence as "on 60@0" / "off 60@383", in sequence order.
inline std::vector<std::string> describe (const juce::MidiMessageSequence& sequence)
{
    std::vector<std::string> lines;
    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        const auto time = juce::String (m.getTimeStamp(), 0);
        if (m.isNoteOn())
            lines.push_back (("on " + juce::String (m.getNoteNumber()) + "@" + time).toStdString());
        else if (m.isNoteOff())
            lines.push_back (("off " + juce::String (m.getNoteNumber()) + "@" + time).toStdString());
        else
            lines.push_back ("other");
    }
    return lines;
}

// One line per chord of a written progression: "start-end note note ...", the notes in
// event order (bass first), read from the note-ons and their matched note-offs.
inline std::vector<std::string> chordLines (const juce::MidiMessageSequence& sequence)
{
    std::vector<std::string> lines;
    juce::String current;
    double currentStart = -1.0;

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& m = sequence.getEventPointer (i)->message;
        if (! m.isNoteOn())
            continue;

        if (m.getTimeStamp() != currentStart)
        {
            if (current.isNotEmpty())
                lines.push_back (current.toStdString());
            currentStart = m.getTimeStamp();
            current = juce::String (currentStart, 0) + "-" + juce::String (sequence.getTimeOfMatchingKeyUp (i), 0);
        }
        current << " " << m.getNoteNumber();
    }

    if (current.isNotEmpty())
        lines.push_back (current.toStdString());
    return lines;
}
}
