/*
 * Re-voices each chord after the first in state.chords so that its notes sit near a model chord,
 * which is normally the chord before it as already re-voiced. apply walks the chords in order and
 * hands each one to closeTo with that model. closeTo moves a chord of a fixed shape as a whole, by
 * octaves, and otherwise places each note on its own. The model falls back to the first chord at
 * reset bars, or when the top note has drifted too far from the first chord's top note.
 */
#include "chords/CloseNotes.h"

#include "chords/ChordNotes.h"

#include <cstdlib>

namespace
{
    using Notes = juce::Array<int>;

    // Open fifth-octave, add9 and major-seventh shapes keep their form and move by octaves.
    bool isFixedShape (const Notes& chord)
    {
        // Intervals above the chord's first note, compared in order, so 48, 55, 60 matches the
        // first shape but the same notes in another order do not.
        static const std::initializer_list<int> shapes[] = { { 0, 7, 12 }, { 0, 2, 7, 11 }, { 0, 2, 4, 7, 11 } };
        for (auto& shape : shapes)
        {
            if (chord.size() != (int) shape.size())
                continue;
            int i = 0;
            bool same = true;
            for (auto interval : shape)
                same = same && chord[i++] == chord.getFirst() + interval;
            if (same)
                return true;
        }
        return false;
    }

    // Rounds a distance in semitones to the nearest octave, capped at two octaves either way: 7
    // gives 12, 6 gives 0, -7 gives -12 and 30 gives 24.
    int octaveShiftFor (int distance)
    {
        if (distance >= 19)
            return 24;
        if (distance >= 7)
            return 12;
        if (distance >= -6)
            return 0;
        if (distance >= -18)
            return -12;
        return -24;
    }

    // Each note moved to the pitch class's place nearest a note of the model (not empty).
    Notes closeTo (const Notes& chord, const Notes& model)
    {
        Notes made;
        if (isFixedShape (chord))
        {
            const int shift = octaveShiftFor (ChordNotes::lowest (model) - chord.getFirst());
            for (auto n : chord)
                made.addIfNotAlreadyThere (n + shift);
            return made;
        }

        for (auto n : chord)
        {
            const int p = ChordNotes::pitchClass (n);
            int nearest = model.getFirst();
            // The distance starts at 12, above any pitch-class difference (0..11), so the first
            // model note always takes it; differences are not wrapped round the octave. Example: E
            // (64) against the model 60, 67 picks 67 at distance 3; 70 has the wrong pitch class,
            // so the note becomes 64.
            int distance = 12;
            for (auto m : model)
            {
                const int d = std::abs (ChordNotes::pitchClass (m) - p);
                if (d < distance)
                {
                    distance = d;
                    nearest = m;
                }
            }
            // Two notes that land on the same pitch keep only one.
            made.addIfNotAlreadyThere (ChordNotes::pitchClass (nearest + distance) == p ? nearest + distance
                                                                                         : nearest - distance);
        }
        return made;
    }
}

void CloseNotes::apply (ChordGenerationState& state)
{
    auto& chords = state.chords;
    if (chords.size() < 2)
        return;

    const auto anchor = chords.getFirst();
    Notes previous = anchor;

    for (int i = 1; i < chords.size(); ++i)
    {
        // With an empty first chord, or once a chord has come out empty, every later chord is left
        // as it stands.
        if (previous.isEmpty())
            continue;

        const bool reset = ChordNotes::opensResetBar (state.harmonicRhythm, i, state.resetCloseNotesAfterBars);
        // Drift is measured between top notes; 6 or more semitones sends the chord back to the
        // first chord's voicing.
        const bool drifted = std::abs (ChordNotes::top (previous) - ChordNotes::top (anchor)) >= 6;
        auto made = closeTo (chords.getReference (i), reset || drifted ? anchor : previous);

        ChordNotes::foldAndSort (made);
        chords.set (i, made);
        previous = made;
    }
}
