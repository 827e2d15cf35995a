#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "chords/ChordGenerationState.h"
#include "harmony/ScaleModel.h"
#include "../harmony/HarmonyTestSupport.h"

namespace chordtest
{
// A generation state over its own scale, filled by hand in each test.
struct ChordStateFixture
{
    explicit ChordStateFixture (const juce::String& scaleName = "Major", int root = 0, juce::int64 seed = 1)
        : state (scale, seed, false)
    {
        scale.setRootNote (root);
        scale.setScaleNameFromString (scaleName);
        state.scaleNotes = scale.getInitialArray();
        state.rootBassNote = 36 + root;
    }

    ScaleModel scale;
    ChordGenerationState state;
};

// Seeds spread over the random source's 48 bits: small seeds give nearly equal first
// draws, so loops over seeds use these.
inline juce::int64 testSeed (int i) { return (juce::int64) i * 0x9E3779B97F4ALL + 0x2545F491LL; }

using Notes = std::vector<int>;
using NoteLists = std::vector<Notes>;

using harmonytest::vec;
inline juce::Array<int> arr (const Notes& v) { return juce::Array<int> (v.data(), (int) v.size()); }

inline NoteLists lists (const juce::Array<juce::Array<int>>& a)
{
    NoteLists out;
    for (auto& x : a)
        out.push_back (vec (x));
    return out;
}

inline juce::Array<juce::Array<int>> arrays (const NoteLists& v)
{
    juce::Array<juce::Array<int>> out;
    for (auto& x : v)
        out.add (arr (x));
    return out;
}

inline Notes sorted (Notes v)
{
    std::sort (v.begin(), v.end());
    return v;
}
}
