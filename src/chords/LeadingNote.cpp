/*
 * Chooses one scale pitch class as the leading note, places it in the octave nearest the average
 * of all the progression's notes, and adds it to each chord that lacks it.
 */
#include "chords/LeadingNote.h"

#include "chords/ChordNotes.h"

#include <cstdlib>

void LeadingNote::add (ChordGenerationState& state)
{
    // Indexed by the unwrapped difference of two pitch classes, 0..11; a lower total means less
    // clash.
    static const int dissonance[12] = { 0, 9, 6, 1, 1, 3, 6, 1, 3, 2, 5, 8 };

    juce::int64 sum = 0;
    int count = 0;
    for (auto& chord : state.chords)
        for (auto n : chord)
        {
            sum += n;
            ++count;
        }
    if (count == 0)
        return;

    // On a tie the earlier scale note wins. With no scale notes, or with every total at 10000 or
    // more, leadingNotePitchClass keeps its old value.
    juce::int64 leastTotal = 10000;
    for (auto scaleNote : state.scaleNotes)
    {
        const int p = ChordNotes::pitchClass (scaleNote);
        juce::int64 total = 0;
        for (auto& chord : state.chords)
            for (auto n : chord)
                total += dissonance[std::abs (p - ChordNotes::pitchClass (n))];
        if (total < leastTotal)
        {
            leastTotal = total;
            state.leadingNotePitchClass = p;
        }
    }

    const auto average = (juce::int64) ((double) sum / count);
    int note = state.leadingNotePitchClass;
    // Tries each octave of the pitch class, and the lower octave wins a tie: pitch class 7 with an
    // average of 62 gives 67, which is 5 away, over 55.
    for (int k = 1; k < 12; ++k)
    {
        const int candidate = state.leadingNotePitchClass + 12 * k;
        if (std::abs (candidate - average) < std::abs (note - average))
            note = candidate;
    }
    note = ChordNotes::foldIntoMidiRange (note);

    for (auto& chord : state.chords)
        if (! chord.contains (note))
        {
            chord.add (note);
            ChordNotes::foldAndSort (chord);
        }
}
