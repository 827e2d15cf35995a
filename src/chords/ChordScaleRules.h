#pragma once

#include "chords/ChordGenerationState.h"

// The rules "key", "scale" and "modify", and the lock that keeps the current scale.
class ChordScaleRules
{
public:
    // Under the scale lock: rewrites state.rule to the one value of the current scale,
    // or, for a current scale that the chords cannot be built on directly (the
    // pentatonic, blues and chromatic scales), to its substitute, remembering the
    // current name in lockedScaleName. Without a current scale the rule stays.
    static void lockScaleRule (ChordGenerationState& state);

    // Root note by name ("C" ... "B", sharps, any case) unless the scale is locked; then
    // rootBassNote and scaleNotes follow the scale model.
    static void applyKey (ChordGenerationState& state, const juce::String& value);

    // A scale name as written; scaleNotes follow the scale model.
    static void applyScale (ChordGenerationState& state, const juce::String& value);

    // One option of the generation, the value lower-cased.
    static void applyModify (ChordGenerationState& state, const juce::String& value);

    // The scale the chords are built on while generating under a locked scale of this
    // name, empty when the name is used as it is.
    static juce::String getSubstituteScale (const juce::String& scaleName);
};
