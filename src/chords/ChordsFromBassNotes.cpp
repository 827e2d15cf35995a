/*
 * Builds one chord for each bass note of a ChordGenerationState, in bass-note order. For each bass
 * it finds the scale degree and draws a chord shape at random from the tiers of a named ChordSet,
 * falling back to a minor triad above the bass when no shape is found. "houseminor7" instead
 * stacks a minor seventh chord an octave above each bass. From randomizeChordsFromBar on, or on a
 * repeated bass note, the choice is free: both tiers are pooled, and a chord already placed on
 * that bass note is avoided where a draw allows.
 */
#include "chords/ChordsFromBassNotes.h"

#include "chords/BassLineBuilder.h"
#include "chords/ChordNotes.h"
#include "chords/ChordSet.h"
#include "harmony/ScaleModel.h"

#include <map>

namespace
{
    using Chord = juce::Array<int>;
    using Shapes = juce::Array<juce::Array<int>>;

    Chord minorTriadAbove (int bass)
    {
        // Example: bass 48 gives 60, 63 and 67, then folded into the MIDI range.
        Chord chord { bass + 12, bass + 15, bass + 19 };
        ChordNotes::foldIntoMidiRange (chord);
        return chord;
    }

    Chord notesOf (const ScaleModel& scale, int degree, const juce::Array<int>& shape)
    {
        // Shape intervals are added to the degree's note raised by 60, and each note is folded
        // into the MIDI range separately.
        const int base = scale.getNoteForScaleIndex (degree) + 60;
        Chord chord;
        for (auto interval : shape)
            chord.add (ChordNotes::foldIntoMidiRange (base + interval));
        return chord;
    }

    Chord sorted (Chord chord)
    {
        chord.sort();
        return chord;
    }

    bool holdsSameNotes (const juce::Array<Chord>& placed, const Chord& chord)
    {
        const auto wanted = sorted (chord);
        for (auto& p : placed)
            if (sorted (p) == wanted)
                return true;
        return false;
    }

    Shapes firstTier (const ScaleModel& scale, const ChordSet& set, int degree)
    {
        // The root degree draws from rootChordTypes, always without inversions.
        if (degree == 0)
            return scale.getChordsForScaleIndex (degree, set.rootChordTypes, true, false);
        return scale.getChordsForScaleIndex (degree, set.degreeChordTypes, true, set.degreeInversions);
    }

    Shapes secondTier (const ScaleModel& scale, const ChordSet& set, int degree)
    {
        if (! set.fallbackChordTypes.isEmpty())
        {
            auto shapes = scale.getChordsForScaleIndex (degree, set.fallbackChordTypes, true, set.fallbackInversions);
            if (! shapes.isEmpty())
                return shapes;
        }
        // lastChordTypes is used with inversions on, whatever the set's flags say.
        return scale.getChordsForScaleIndex (degree, set.lastChordTypes, true, true);
    }

    // The bar of a tick, counted downwards for negative ticks.
    int barOf (int tick) noexcept
    {
        constexpr int bar = BassLineBuilder::ticksPerBar;
        // Example with T ticks per bar: tick -1 and tick -T both give bar -1, and tick -T-1 gives
        // bar -2. The 64-bit sum keeps the lowest int tick from overflowing.
        return tick >= 0 ? tick / bar : (int) -((bar - 1 - (juce::int64) tick) / bar);
    }

    Chord chooseChord (ChordGenerationState& state, const ChordSet& set, const juce::Array<Chord>& placedOnBass,
                       int bass, bool freeChoice)
    {
        const auto& scale = state.scaleModel;
        // A bass note outside the scale has no degree and gets the minor triad instead.
        const int degree = scale.getScaleIndexForNote (bass);
        if (degree < 0)
            return minorTriadAbove (bass);

        auto shapes = firstTier (scale, set, degree);

        if (! freeChoice)
        {
            // Without a free choice, the second tier is consulted only when the first tier has no
            // shapes at all.
            if (shapes.isEmpty())
                shapes = secondTier (scale, set, degree);
            if (shapes.isEmpty())
                return minorTriadAbove (bass);
            return notesOf (scale, degree, shapes[state.random.nextInt (shapes.size())]);
        }

        shapes.addArray (secondTier (scale, set, degree));
        if (shapes.isEmpty())
            return minorTriadAbove (bass);

        // Avoid a chord already placed on this bass note; the last draw is kept anyway.
        Chord chord;
        // At most 20 draws; if all of them repeat a placed chord, the last draw is used.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            chord = notesOf (scale, degree, shapes[state.random.nextInt (shapes.size())]);
            if (! holdsSameNotes (placedOnBass, chord))
                break;
        }
        return chord;
    }
}

void ChordsFromBassNotes::apply (ChordGenerationState& state, const juce::String& chordSetName)
{
    // Cleared first, so an empty bass line leaves no chords.
    state.chords.clear();
    const auto name = chordSetName.trim().toLowerCase();
    if (state.bassNotes.isEmpty())
        return;

    const auto set = ChordSet::forName (name);
    std::map<int, juce::Array<Chord>> usedChordsPerBassNote;

    for (int i = 0; i < state.bassNotes.size(); ++i)
    {
        const int bass = state.bassNotes.getUnchecked (i);
        // harmonicRhythm is read at the same index as the bass note, as the start tick of that
        // chord.
        const int start = state.harmonicRhythm[i];
        // operator[] creates an empty list the first time a bass note is seen.
        auto& placedOnBass = usedChordsPerBassNote[bass];

        Chord chord;
        if (name == "houseminor7")
        {
            chord = { bass + 12, bass + 15, bass + 19, bass + 22 };
            ChordNotes::foldIntoMidiRange (chord);
        }
        else
        {
            // Bars are compared counting from 1: with randomizeChordsFromBar 3, chords starting in
            // bar index 2 or later are chosen freely.
            const bool freeChoice = barOf (start) + 1 >= state.randomizeChordsFromBar
                                    || (i > 0 && state.bassNotes.getUnchecked (i - 1) == bass);
            chord = chooseChord (state, set, placedOnBass, bass, freeChoice);
        }

        state.chords.add (chord);
        // Stored once per exact note order; holdsSameNotes compares sorted notes, so a reordered
        // copy still counts as placed.
        if (! placedOnBass.contains (chord))
            placedOnBass.add (chord);
    }
}
