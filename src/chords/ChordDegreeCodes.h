#pragma once

#include "chords/ChordGenerationState.h"

// Eight-chord degree codes: each digit (0..5) is the scale degree of one chord's bass
// note, no two neighbours equal. rootStartCodes open on the root, rootEndCodes close on
// it (and do not open on it), freeCodes neither open nor close on it. The "from quenlow
// chordlist" bass line takes a window of them.
class ChordDegreeCodes
{
public:
    ChordDegreeCodes() = delete;

    static constexpr int codeLength = 8;
    static constexpr int rootStartCount = 62;
    static constexpr int rootEndCount = 58;
    static constexpr int freeCount = 238;
    static constexpr int freeWithRootInside = 180;

    static const juce::StringArray& rootStartCodes();
    static const juce::StringArray& rootEndCodes();
    static const juce::StringArray& freeCodes();

    // One text per broken property of the three lists (counts, digits, neighbours, the
    // place of 0, distinct codes within and across the lists); empty when all hold.
    static juce::StringArray findFaults (const juce::StringArray& rootStart, const juce::StringArray& rootEnd,
                                         const juce::StringArray& free);
    static juce::StringArray findFaultsInShippedLists();

    // "from quenlow chordlist": chordCount bass notes from a window of one code.
    static void applyBassNotes (ChordGenerationState& state);
};
