/*
 * Writes each chord of a sequence as a "start-end [notes]" line, grouping consecutive note-ons
 * that share a whole-tick start.
 */
#include "chords/ChordSequenceText.h"
#include "tools/MidiTools.h"

juce::StringArray ChordSequenceText::describe (juce::MidiMessageSequence sequence)
{
    // Pairing note-ons with their note-offs sets noteOffObject, which is where each chord's end is
    // read from.
    sequence = MidiTools::withMatchedPairs (std::move (sequence));

    juce::StringArray lines;
    juce::int64 start = -1;
    juce::int64 end = -1;
    juce::StringArray notes;

    auto flush = [&]
    {
        if (! notes.isEmpty())
            lines.add (juce::String (start) + "-" + juce::String (end) + " [" + notes.joinIntoString (" ") + "]");

        notes.clear();
    };

    for (auto* holder : sequence)
    {
        const auto& m = holder->message;

        if (! m.isNoteOn())
            continue;

        // Truncation to whole ticks puts 10.2 and 10.7 into the same chord.
        const auto tick = (juce::int64) m.getTimeStamp();

        if (tick != start)
        {
            flush();
            start = tick;
        }

        // Each note overwrites end, so the chord's last note decides it.
        end = holder->noteOffObject != nullptr ? (juce::int64) holder->noteOffObject->message.getTimeStamp() : -1;
        notes.add (juce::String (m.getNoteNumber()));
    }

    flush();
    return lines;
}
