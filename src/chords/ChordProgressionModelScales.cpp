/*
 * Suggests scales for a chord progression by grouping its note-ons into chords at each exact tick
 * and handing the chord positions and notes to the scale model. The automatic setter applies the
 * first suggestion to the owner's scale, and isScaleLocked reads the owner's lock setting.
 */
#include "chords/ChordProgressionModel.h"

#include "chords/ChordGrouping.h"
#include "harmony/ScaleModel.h"

juce::StringArray ChordProgressionModel::getSuggestedScaleNamesForChordProgression (const juce::MidiMessageSequence* sequence) const
{
    // Null means the model's original sequence.
    const auto& s = sequence != nullptr ? *sequence : originalSequence;

    // Chords by their exact tick, in the order the events are stored (no snapping, no sorting).
    const auto grouping = ChordGrouping::fromSequence (s, [] (double time) { return (int) juce::jlimit (-1.0e9, 1.0e9, time); });

    if (! grouping.sawNoteOn)
        return {};

    juce::Array<int> positions;
    juce::Array<juce::Array<int>> chordNotes;

    // Positions and chordNotes stay index-aligned: entry k of each belongs to the same tick.
    for (int tick : grouping.getTicksWithoutRepeats())
    {
        juce::Array<int> notes;
        for (int note : grouping.chords.at (tick))
            notes.add (note);

        positions.add (tick);
        chordNotes.add (notes);
    }

    if (generatorModel != nullptr)
        return generatorModel->getScaleModel().getSuggestedScalesForChords (positions, chordNotes, false);

    // Without an owner, a default-constructed ScaleModel makes the suggestions.
    return ScaleModel().getSuggestedScalesForChords (positions, chordNotes, false);
}

void ChordProgressionModel::setScaleForOriginalChordProgressionAutomatically()
{
    const auto suggestions = getSuggestedScaleNamesForChordProgression (nullptr);

    if (suggestions.isEmpty())
    {
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Warning",
                                                    "It was not possible to calculate a fitting scale. "
                                                    "Please choose a scale manually.",
                                                    "OK", generatorModel != nullptr ? generatorModel->getDialogParent() : nullptr);
        return;
    }

    // A separator line is no scale name: the scale then stays as it is.
    if (generatorModel != nullptr)
        generatorModel->getScaleModel().setFromScaleString (suggestions[0]);
}

bool ChordProgressionModel::isScaleLocked() const
{
    // Only the exact text "1" counts as locked; without an owner the scale is never locked.
    return generatorModel != nullptr && generatorModel->getStringVariable (lockScaleSetting, {}) == "1";
}
