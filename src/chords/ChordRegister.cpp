/*
 * Pulls generated chords back under highestChordNote by one common shift in whole octaves, then
 * lifts single notes that fall to or below their chord's bass.
 */
#include "chords/ChordRegister.h"

#include "chords/ChordNotes.h"

void ChordRegister::apply (ChordGenerationState& state)
{
    int highest = 0;
    for (auto& chord : state.chords)
        for (auto& note : chord)
        {
            note = ChordNotes::foldIntoMidiRange (note);
            highest = juce::jmax (highest, note);
        }

    if (highest <= highestChordNote)
        return;

    // The excess is rounded up to whole octaves: a highest note of 101 gives (5+11)/12 = 1, a
    // shift of 12; a highest note of 110 gives (14+11)/12 = 2, a shift of 24.
    const int shift = 12 * ((highest - highestChordNote + 11) / 12);

    for (int i = 0; i < state.chords.size(); ++i)
    {
        auto& chord = state.chords.getReference (i);
        // -1 when the chord has no bass note, so then only notes below 0 are raised.
        const int bass = i < state.bassNotes.size() ? ChordNotes::foldIntoMidiRange (state.bassNotes.getUnchecked (i)) : -1;

        for (auto& note : chord)
        {
            note -= shift;
            // A note is raised only while the raised note still stays within the register, so it
            // can end below the bass when no octave fits.
            while ((note <= bass || note < 0) && note + 12 <= highestChordNote)
                note += 12;
        }
    }
}
