/*
 * Groups note-ons into chords by tick, tracking the notes still sounding, and can drop chords that
 * repeat the one before.
 */
#include "chords/ChordGrouping.h"

#include <algorithm>

namespace
{
    bool contains (const std::vector<int>& notes, int note)
    {
        return std::find (notes.begin(), notes.end(), note) != notes.end();
    }

    // A malformed note byte counts as the note it becomes when written again.
    int noteOf (const juce::MidiMessage& m)
    {
        return m.getNoteNumber() & 0x7f;
    }

    void removeAll (std::vector<int>& notes, int note)
    {
        notes.erase (std::remove (notes.begin(), notes.end(), note), notes.end());
    }
}

ChordGrouping ChordGrouping::fromSequence (const juce::MidiMessageSequence& sequence,
                                           const std::function<int (double)>& tickOf)
{
    ChordGrouping g;
    std::vector<int> sounding;

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;

        if (m.isNoteOn())
        {
            const int tick = tickOf (m.getTimeStamp());
            const int note = noteOf (m);
            g.sawNoteOn = true;

            // A new tick copies every sounding note, the new one included; an existing tick only
            // gains the new note.
            if (! contains (sounding, note))
                sounding.push_back (note);

            auto entry = g.chords.find (tick);

            if (entry == g.chords.end())
            {
                g.chords[tick] = sounding;
                g.chordTicks.push_back (tick);
            }
            else if (! contains (entry->second, note))
            {
                entry->second.push_back (note);
            }
        }
        else if (m.isNoteOff (true))
        {
            // isNoteOff(true) also takes note-ons with velocity 0. Whichever is stored first, a
            // note never stays in the chord that starts on its note-off tick: it is either gone
            // from sounding before the copy or removed from that chord here.
            const int note = noteOf (m);
            removeAll (sounding, note);

            auto entry = g.chords.find (tickOf (m.getTimeStamp()));
            if (entry != g.chords.end())
                removeAll (entry->second, note);
        }
    }

    // Stored order need not give ascending ticks.
    std::sort (g.chordTicks.begin(), g.chordTicks.end());
    return g;
}

std::vector<int> ChordGrouping::getTicksWithoutRepeats() const
{
    auto sortedNotes = [this] (int tick)
    {
        auto notes = chords.at (tick);
        std::sort (notes.begin(), notes.end());
        return notes;
    };

    std::vector<int> kept;

    // Example: {48, 52} at 0, {52, 48} at 96 and {48} at 192 keep ticks 0 and 192; two emptied
    // chords also count as equal.
    for (size_t i = 0; i < chordTicks.size(); ++i)
        if (i == 0 || sortedNotes (chordTicks[i]) != sortedNotes (chordTicks[i - 1]))
            kept.push_back (chordTicks[i]);

    return kept;
}
