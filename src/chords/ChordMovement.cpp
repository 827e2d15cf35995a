/*
 * Turns each chord through inversions in proportion to how late it starts, then folds it into the
 * MIDI range.
 */
#include "chords/ChordMovement.h"

#include "chords/BassLineBuilder.h"
#include "chords/ChordNotes.h"
#include "tools/StringTools.h"

void ChordMovement::apply (ChordGenerationState& state, const juce::String& value)
{
    if (! value.contains ("("))
        return;

    const auto items = StringTools::getStringArrayFromString (
        StringTools::getStringValueFromStringWithBraces (value, "(", ")"), ",", false);
    if (items.size() != 2)
        return;

    const auto& direction = items[0];
    const int amount = juce::jlimit (-maximumAmount, maximumAmount, BassLineBuilder::readLeadingInteger (items[1]));
    const double length = (double) state.totalLengthInTicks + 1.0;

    for (int i = 0; i < state.chords.size(); ++i)
    {
        auto& chord = state.chords.getReference (i);
        // Example: total 768, amount 2, a chord at tick 384 gives 384 / 769 * 3 ≈ 1.5, so one
        // step; tick 0 and any negative amount give none.
        const double position = length > 0.0 ? state.harmonicRhythm[i] / length * (amount + 1) : 0.0;
        const int steps = (int) juce::jlimit (0.0, (double) maximumAmount + 1.0, position);

        if (! chord.isEmpty() && (direction == "up" || direction == "down"))
            for (int s = 0; s < steps; ++s)
            {
                if (direction == "up")
                    chord.set (0, chord.getFirst() + 12);
                else
                    chord.set (chord.size() - 1, chord.getLast() - 12);
                // Re-sorting after each step makes the next step move the new lowest or top note.
                chord.sort();
            }
        // Runs for every chord, even when direction is neither word.
        ChordNotes::foldAndSort (chord);
    }
}
