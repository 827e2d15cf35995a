#pragma once

#include "chords/ChordGenerationState.h"

// The register every generated progression ends in: chord notes at or below C7. The keys
// an algorithm picks keep its chords there, but a key locked by the user higher in the
// octave, and the flows that lift the voicing chord by chord, can take them above it.
class ChordRegister
{
public:
    ChordRegister() = delete;

    static constexpr int highestChordNote = 96;   // C7

    // When a chord note lies above highestChordNote, every chord goes down by the same
    // whole octaves, so that the voice leading the flows made stays as it was; a note that
    // lands at or below its chord's bass then goes up by octaves as far as the register
    // allows. Notes are first folded into 0..127, as the writer folds them. A progression
    // within the register is left as it is.
    static void apply (ChordGenerationState& state);
};
