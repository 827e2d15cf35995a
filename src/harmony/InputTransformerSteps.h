#pragma once

#include <juce_core/juce_core.h>

// The numbered steps of an input transformer chain, one function each, found by step id
// in a table. They run on the audio thread and the render threads: a lookup, no lock.
class InputTransformerSteps
{
public:
    // Step ids 1..numSteps - 1 have an effect; 0 and every other id leave the chord as it is.
    static constexpr int numSteps = 27;

    // The chord a slot reshapes and what its steps may read.
    struct Work
    {
        const juce::Array<int>& input;            // the chord as it came in
        const juce::Array<int>* degrees;          // the scale's first-octave notes; null without a scale
        int tonic;
        juce::Array<int>& notes;                  // the chord being reshaped
        const juce::Array<int>& previousOutput;   // the last result, sorted
        const juce::Array<int>& firstOutput;      // the first result since the memory was cleared

        // The slot's list of steps (room for 4): steps 19 and 20 insert further steps right
        // after the one at position.
        int* stepList;
        int& stepCount;
        int position;
    };

    static void apply (int stepId, Work& work);
};
