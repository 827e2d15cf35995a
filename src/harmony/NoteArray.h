#pragma once

#include <juce_core/juce_core.h>

#include "harmony/ResultCache.h"

class ScaleModel;

// The notes that a step's note value indexes: MIDI notes over the range 0..127 built
// from the (transformed) chord, the pattern's mode and the page's scale, with the index
// at which note value 0 lands.
struct NoteArray
{
    juce::Array<int> notes;
    int offset = 0;

    // Builds the note array for a chord (already transformed by the caller), using the
    // process-wide cache. patternTriggerType: the page's trigger type (0, 1, 2); mode: the
    // pattern's mode (1..8); arpType: the page's arpeggio type. `result` keeps its storage
    // between calls, so a steady-state call does not allocate once it has grown.
    // An empty base set (a scale without degrees in a scale mode) gives an empty array
    // with offset 0, and nothing is cached.
    static void calculate (int patternTriggerType, const ScaleModel& scale, const juce::Array<int>& chord,
                           int mode, int arpType, NoteArray& result);

    // The computation without the cache.
    static void compute (int patternTriggerType, int rootNote, const juce::Array<int>& degrees,
                         const juce::Array<int>& chord, int mode, int arpType, NoteArray& result);

    // Process-wide cache, shared by every sequencer of every instance; bounded and
    // never blocking (see ResultCache).
    using Cache = ResultCache<96, 256, 512>;
    static Cache noteArrays;
};
