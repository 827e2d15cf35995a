/*
 * Keeps the held notes in note-on order in a fixed array beside a count per note number, so
 * contains needs no scan; add, removeAt and clear keep each count equal to that note's entries.
 */
#include "generator/HeldNoteList.h"

void HeldNoteList::add (int note) noexcept
{
    if (note < 0 || note > 127)
        return;

    // A full list of 512 entries over 128 note numbers must hold some note twice, so the loop
    // below always frees a slot.
    if (numNotes == capacity)
    {
        if (contains (note))
            return;

        // More entries than notes: some note stands twice.
        for (int i = numNotes; --i >= 0;)
        {
            // Scanning from the end drops the newest repeated entry.
            if (counts[notes[(size_t) i]] > 1)
            {
                removeAt (i);
                break;
            }
        }
    }

    notes[(size_t) numNotes++] = (juce::uint8) note;
    ++counts[(size_t) note];
}

bool HeldNoteList::removeFirst (int note) noexcept
{
    if (! contains (note))
        return false;

    for (int i = 0; i < numNotes; ++i)
    {
        if (notes[(size_t) i] == note)
        {
            removeAt (i);
            return true;
        }
    }

    return false;
}

void HeldNoteList::clear() noexcept
{
    for (int i = 0; i < numNotes; ++i)
        counts[notes[(size_t) i]] = 0;

    numNotes = 0;
}

void HeldNoteList::releaseAll (juce::Array<juce::MidiMessage>& messages)
{
    for (int i = 0; i < numNotes; ++i)
        messages.add (juce::MidiMessage (0x80, notes[(size_t) i], 0));

    clear();
}

void HeldNoteList::removeAt (int index) noexcept
{
    --counts[notes[(size_t) index]];

    for (int i = index + 1; i < numNotes; ++i)
        notes[(size_t) i - 1] = notes[(size_t) i];

    --numNotes;
}
