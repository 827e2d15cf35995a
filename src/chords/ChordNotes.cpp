/*
 * Range folding, list ends, pitch classes and the bar test used by the voicing steps.
 */
#include "chords/ChordNotes.h"

#include "chords/BassLineBuilder.h"

int ChordNotes::foldIntoMidiRange (int note) noexcept
{
    // Widened so 11 - n and n - 127 cannot overflow. The note lands in the octave nearest the
    // range: -1 gives 11, 128 gives 116, 139 gives 127.
    const auto n = (juce::int64) note;
    if (n < 0)
        return (int) (n + 12 * ((11 - n) / 12));
    if (n > 127)
        return (int) (n - 12 * ((n - 127 + 11) / 12));
    return note;
}

void ChordNotes::foldIntoMidiRange (juce::Array<int>& notes) noexcept
{
    for (auto& n : notes)
        n = foldIntoMidiRange (n);
}

void ChordNotes::foldAndSort (juce::Array<int>& notes)
{
    foldIntoMidiRange (notes);
    notes.sort();
}

int ChordNotes::top (const juce::Array<int>& notes) noexcept
{
    return notes.isEmpty() ? 0 : notes.getLast();
}

int ChordNotes::lowest (const juce::Array<int>& notes) noexcept
{
    return notes.isEmpty() ? 0 : notes.getFirst();
}

int ChordNotes::pitchClass (int note) noexcept
{
    // In C++, -1 % 12 is -1, so 12 is added before the second %, giving 11.
    return ((note % 12) + 12) % 12;
}

bool ChordNotes::opensResetBar (const juce::Array<int>& harmonicRhythm, int index, int everyBars) noexcept
{
    if (index <= 0 || index >= harmonicRhythm.size())
        return false;

    const int bar = harmonicRhythm.getUnchecked (index) / BassLineBuilder::ticksPerBar;
    const int previousBar = harmonicRhythm.getUnchecked (index - 1) / BassLineBuilder::ticksPerBar;
    // Example, everyBars 4, rhythm {0, 768, 1536}: index 2 opens bar 4 after bar 2 and counts;
    // index 1 opens bar 2 and does not.
    return bar != previousBar && bar != 0 && bar % juce::jmax (1, everyBars) == 0;
}
