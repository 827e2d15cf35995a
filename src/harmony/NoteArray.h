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

    // The most notes an array holds: up to 128 values on each side of the voicing (arpeggio
    // type 1 may repeat a note). A caller on the audio thread reserves this much in `notes`.
    static constexpr int maxNotes = 256;

    // The most distinct pitches a voicing is spread from: a chord's own notes, or a scale's
    // degrees (at most ScaleModel::maxJumps) with the chord's pitch classes and the first
    // note. Further distinct values are left out: through calculate() only a chord of more
    // distinct notes reaches this bound.
    static constexpr int maxBaseNotes = 256;

    // Builds the note array for a chord (already transformed by the caller), using the
    // process-wide cache. patternTriggerType: the page's trigger type (0, 1, 2); mode: the
    // pattern's mode (1..8); arpType: the page's arpeggio type. Makes no heap call when
    // `result.notes` has room for maxNotes.
    // An empty base set (a scale without degrees in a scale mode) gives an empty array
    // with offset 0, and nothing is cached.
    static void calculate (int patternTriggerType, const ScaleModel& scale, const juce::Array<int>& chord,
                           int mode, int arpType, NoteArray& result);

    // The computation without the cache.
    static void compute (int patternTriggerType, int rootNote, const int* degrees, int numDegrees,
                         const juce::Array<int>& chord, int mode, int arpType, NoteArray& result);
    static void compute (int patternTriggerType, int rootNote, const juce::Array<int>& degrees,
                         const juce::Array<int>& chord, int mode, int arpType, NoteArray& result);

    // Process-wide cache, shared by every sequencer of every instance; bounded and
    // never blocking (see ResultCache).
    using Cache = ResultCache<96, 256, 512>;
    static Cache noteArrays;
};
