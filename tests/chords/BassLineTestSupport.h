#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "chords/ChordGenerationState.h"
#include "harmony/ScaleModel.h"
#include "../harmony/HarmonyTestSupport.h"

namespace basstest
{
// A generation state over a scale of the caller's, with the counts a bass line needs.
struct ScaledState
{
    ScaledState (int root, const juce::String& scaleName, juce::int64 seed, int chords)
    {
        scale.setRootNote (root);
        scale.setScaleNameFromString (scaleName);
        state = std::make_unique<ChordGenerationState> (scale, seed, false);
        state->scaleNotes = scale.getInitialArray();
        state->chordCount = chords;
    }

    // A copy of the generation's source as it stands: its draws are the ones the next
    // rule will make.
    juce::Random probe() const { return state->random; }

    std::vector<int> notes() const { return harmonytest::vec (state->bassNotes); }

    // The degree of each bass note made by the direct form (note 36 + scale note); -1 for
    // a note that is no such degree.
    std::vector<int> directDegrees() const
    {
        std::vector<int> degrees;
        for (int note : state->bassNotes)
            degrees.push_back (state->scaleNotes.indexOf (note - 36));
        return degrees;
    }

    juce::String directDigits() const
    {
        juce::String digits;
        for (int degree : directDegrees())
            digits << (degree < 0 ? juce::String ("?") : juce::String (degree));
        return digits;
    }

    ScaleModel scale;
    std::unique_ptr<ChordGenerationState> state;
};
}
