#pragma once

#include <juce_core/juce_core.h>

#include "harmony/NoteList.h"

// The numbered steps of an input transformer chain, one function each, found by step id
// in a table. They run on the audio thread and the render threads: a lookup, no lock, and
// no heap call when the lists have room for the chord plus a note (or a scale's degrees).
class InputTransformerSteps
{
public:
    // Step ids 1..numSteps - 1 have an effect; 0 and every other id leave the chord as it is.
    static constexpr int numSteps = 27;

    // The chord a slot reshapes and what its steps may read.
    struct Work
    {
        const NoteList& input;                    // the chord as it came in
        const NoteList* degrees;                  // the scale's first-octave notes; null without a scale
        int tonic;
        NoteList& notes;                          // the chord being reshaped
        const juce::Array<int>& previousOutput;   // the last result, sorted
        const juce::Array<int>& firstOutput;      // the first result since the memory was cleared
        NoteList& scratch;                        // a step's own list, as long as notes may get

        // The slot's list of steps (room for 4): steps 19 and 20 insert further steps right
        // after the one at position.
        int* stepList;
        int& stepCount;
        int position;
    };

    static void apply (int stepId, Work& work);
};
