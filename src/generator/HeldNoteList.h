#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

// The notes a preview player switched on and has not yet switched off, in the order of
// their note-ons; a note may stand more than once. Fixed storage: the audio thread keeps
// it without allocating.
class HeldNoteList
{
public:
    static constexpr int capacity = 512;

    // When the list is full, a note already held is not entered again (its note-off at the
    // flush still comes); any other note replaces the newest repeated entry.
    void add (int note) noexcept;
    // Removes the first entry of the note; false when the note is not held.
    bool removeFirst (int note) noexcept;
    void clear() noexcept;
    // Appends a note-off (channel 1, velocity 0) for every entry, in order, and empties the list.
    void releaseAll (juce::Array<juce::MidiMessage>& messages);

    bool contains (int note) const noexcept { return note >= 0 && note < 128 && counts[(size_t) note] > 0; }
    int size() const noexcept { return numNotes; }
    int operator[] (int index) const noexcept { return notes[(size_t) index]; }

private:
    void removeAt (int index) noexcept;

    std::array<juce::uint8, capacity> notes {};
    std::array<juce::uint16, 128> counts {};
    int numNotes = 0;
};
