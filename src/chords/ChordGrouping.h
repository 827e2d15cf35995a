#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>
#include <map>
#include <vector>

// The chords of a sequence: note-ons with velocity above 0 grouped by their tick. A note
// still sounding when a new chord starts belongs to that chord as well; a note-off removes
// its note from the sounding notes and from the chord at its own tick.
struct ChordGrouping
{
    std::map<int, std::vector<int>> chords;   // tick -> notes in the order they entered
    std::vector<int> chordTicks;              // ascending
    bool sawNoteOn = false;

    // Walks the events in their stored order; tickOf turns an event time into its tick.
    static ChordGrouping fromSequence (const juce::MidiMessageSequence& sequence,
                                       const std::function<int (double)>& tickOf);

    // The chord ticks without every chord whose notes (as a set) equal the chord's before it.
    std::vector<int> getTicksWithoutRepeats() const;
};
