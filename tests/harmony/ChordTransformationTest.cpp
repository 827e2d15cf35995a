/*
 * Tests InputTransformer, which turns an incoming chord into new notes by running the steps named
 * in its chain text, some of them guided by a ScaleModel. A table sends one chain at a time
 * through a fresh transformer. Further tests cover inputs with too few notes, steps run without a
 * scale, and the memory of the first and previous input and output chords that some steps read.
 * Because every transformChord call updates that memory, progression tests feed their chords in
 * order to one transformer. The last tests cover the static cache of results shared between
 * transformers, including use from two threads while the chain changes.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "HarmonyTestSupport.h"

#include <atomic>
#include <thread>

using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// One table row: the chain text passed to setValuesFromString, the chord fed in and the notes
// expected back.
struct TransformRow
{
    const char* chain;           // data string
    std::vector<int> input;
    std::vector<int> expected;
    const char* scale;           // scale text, or nullptr for no scale
};

// A new transformer and scale are built on every call, so no memory carries from one row to the
// next.
std::vector<int> transformOnce (const char* chain, const std::vector<int>& input, const char* scaleText)
{
    InputTransformer t;
    t.setValuesFromString (chain);
    ScaleModel scale;
    if (scaleText != nullptr)
        scale.setFromScaleString (scaleText);
    juce::Array<int> in;
    for (auto n : input)
        in.add (n);
    // The scale pointer is passed only when a scale name was given; that null pointer is how rows
    // test steps without a scale.
    return vec (t.transformChord (in, scaleText != nullptr ? &scale : nullptr));
}

// A fresh transformer per row, C major unless said otherwise.
const TransformRow stepTable[] = {
    { "0_", { 60, 64, 67 }, { 60, 64, 67 }, "C Major" },
    { "1_", { 60, 64, 67 }, { 64, 67 }, "C Major" },
    { "2_", { 60, 64, 67 }, { 60, 67, 76 }, "C Major" },
    { "2_", { 48, 60, 64, 67 }, { 48, 60, 67, 76 }, "C Major" },
    { "2_", { 40, 60 }, { 40, 72 }, "C Major" },
    { "2_", { 110, 116 }, { 110, 116 }, "C Major" },
    { "3_", { 60, 64, 67 }, { 60 }, "C Major" },
    { "4_", { 60, 64, 67 }, { 48, 52, 55 }, "C Major" },
    { "4_", { 64, 67, 72 }, { 52, 55, 60 }, "C Major" },
    { "5_", { 64, 67, 72 }, { 52, 55, 60 }, "C Major" },
    { "5_", { 60, 64, 67 }, { 60, 64, 67 }, "G Major" },   // pitch class 0 below tonic 7: octave base 60
    { "5_", { 67, 71, 74 }, { 55, 59, 62 }, "G Major" },
    { "6_", { 64, 67, 72 }, { 48, 52, 55 }, "C Major" },
    { "6_", { 60, 61, 62 }, { 60, 61, 62 }, "C Major" },   // unknown set: unchanged
    { "7_", { 64, 67, 72 }, { 36, 64, 67, 72 }, nullptr },
    { "7_", { 60, 67 }, { 48, 60, 67 }, nullptr },          // two notes: the input's first note, separated
    { "8_", { 64, 67, 72 }, { 36, 64, 67, 72 }, "C Major" },
    { "8_", { 60, 61, 62 }, { 48, 60, 61, 62 }, "C Major" },
    { "9_", { 40, 52, 59, 64 }, { 52, 59 }, "C Major" },
    { "9_", { 60, 64, 67 }, { 48, 52, 55 }, "C Major" },
    { "10_", { 60, 64, 67 }, { 72, 76, 79 }, "C Major" },
    { "11_", { 52, 55, 60 }, { 40, 52, 55, 60 }, "C Major" },
    { "11_", { 48, 52, 55 }, { 36, 48, 52, 55 }, "C Major" },
    { "11_", { 60 }, { 60, 60 }, "C Major" },
    { "11_", { 2, 5 }, { 2, 5 }, "C Major" },               // the bass falls below 0 and is removed
    { "12_", { 48, 60, 64, 67 }, { 60, 64, 67 }, "C Major" },
    { "12_", { 60, 64, 67 }, { 60, 64, 67 }, "C Major" },
    { "13_", { 60, 64, 67 }, { 36, 64, 67 }, "C Major" },
    { "13_", { 66, 70, 73 }, { 30, 70, 73 }, "C Major" },
    { "13_", { 65, 69, 72 }, { 41, 69, 72 }, "C Major" },
    { "13_", { 60, 64, 67 }, { 48, 64, 67 }, "F# Major" },
    { "14_", { 60, 64, 67 }, { 36, 64, 67 }, "C Major" },
    { "15_", { 67, 60, 64 }, { 67, 60, 64 }, "C Major" },   // no previous chord: nothing happens
    { "16_", { 36, 60, 64, 67 }, { 48, 60, 64, 67 }, "C Major" },
    { "17_", { 48, 60, 64, 79 }, { 48, 52, 55, 60 }, "C Major" },
    { "18_", { 60, 64, 67 }, { 36, 60, 64, 67 }, "C Major" },
    { "18_", { 60, 67 }, { 48, 60, 67 }, "C Major" },       // two notes: the input's first note
    { "19_", { 60, 64, 67 }, { 36, 60, 64, 67 }, "C Major" },   // adds 8, then 13
    { "19_", { 48, 64, 67, 72 }, { 36, 64, 67, 72 }, "C Major" }, // bass apart: only 13
    { "21,19_", { 48, 64, 67, 72 }, { 36, 48, 48, 52, 55 }, "C Major" }, // adds 11, then 13
    { "20_", { 60, 64, 67 }, { 36, 60, 64, 67 }, "C Major" },
    { "21_", { 48, 64, 67, 72 }, { 48, 48, 52, 55 }, "C Major" },
    { "22_", { 48, 60, 64, 67 }, { 48, 67 }, "C Major" },
    { "23_", { 11, 64 }, { 11, 64 }, "C Major" },
    { "23_", { 12, 64 }, { 0, 12, 64 }, "C Major" },
    { "24_", { 60, 64, 67 }, { 60, 62, 64, 65, 67, 69, 71 }, "C Major" },
    { "25_", { 60, 64 }, { 60, 64, 67 }, "C Major" },
    { "26_", { 60 }, { 60, 62, 65, 69 }, "C Major" },
    { "9,20,2_", { 60, 64, 67 }, { 36, 48, 55, 64 }, "C Major" },
    // ids without effect
    { "27_", { 64, 60, 67 }, { 64, 60, 67 }, "C Major" },
    { "-3_", { 60, 64, 67 }, { 60, 64, 67 }, "C Major" },
    { "1000_", { 60, 64, 67 }, { 60, 64, 67 }, "C Major" },
};
}

// All rows share one EXPECT_EQ. For example, "2_" on 60 64 67 must give 60 67 76, with the 64
// raised an octave.
TEST (ChordTransformation, EveryStepId)
{
    for (auto& row : stepTable)
    {
        // Tags each failure with its chain and scale, since the line number alone cannot tell the
        // rows apart.
        SCOPED_TRACE (juce::String (row.chain) + " " + (row.scale != nullptr ? row.scale : "no scale"));
        EXPECT_EQ (transformOnce (row.chain, row.input, row.scale), row.expected);
    }
}

// Each chain listed needs more than one note; a lone 60 must come back as it went in.
TEST (ChordTransformation, SingleNoteStaysForStepsThatNeedMoreNotes)
{
    for (auto chain : { "1_", "2_", "12_", "16_", "17_", "21_", "22_" })
        EXPECT_EQ (transformOnce (chain, { 60 }, "C Major"), std::vector<int> { 60 }) << chain;
}

// Each chain listed needs a scale; with nullptr the chord 64 67 72 must come back unchanged.
TEST (ChordTransformation, StepsThatNeedAScaleDoNothingWithoutOne)
{
    for (auto chain : { "4_", "5_", "6_", "8_", "9_", "13_", "14_", "18_", "19_", "20_", "24_" })
        EXPECT_EQ (transformOnce (chain, { 64, 67, 72 }, nullptr), (std::vector<int> { 64, 67, 72 })) << chain;

    // Stacking works from the chord's own pitch classes when they are enough.
    EXPECT_EQ (transformOnce ("25_", { 60, 64, 67 }, nullptr), (std::vector<int> { 60, 64, 67 }));
    // On five notes, "26_" keeps 60 64 67 70; the 72, which repeats 60's pitch class, is not in
    // the result.
    EXPECT_EQ (transformOnce ("26_", { 60, 64, 67, 70, 72 }, nullptr), (std::vector<int> { 60, 64, 67, 70 }));
    // Two pitch classes are not enough for "25_" to stack from, so 64 60 come back in their given
    // order.
    EXPECT_EQ (transformOnce ("25_", { 64, 60 }, nullptr), (std::vector<int> { 64, 60 }));
}

TEST (ChordTransformation, ScaleThatCannotSupplyPitchClasses)
{
    // "User defined" has the root only: nothing to add to C, E.
    EXPECT_EQ (transformOnce ("25_", { 60, 64 }, "C User defined"), (std::vector<int> { 60, 64 }));

    // A scale without degrees has nothing to replace the chord with.
    InputTransformer t;
    t.setValuesFromString ("24_");
    ScaleModel empty;
    empty.setScaleNoteJumpArrayFromString ("");
    EXPECT_THAT (vec (t.transformChord (arr ({ 60, 64, 67 }), &empty)), ElementsAre (60, 64, 67));
}

// An empty chord gives an empty result, and a fresh transformer's previousInputChord must still be
// empty after it.
TEST (ChordTransformation, EmptyInputGivesEmptyResultAndKeepsMemory)
{
    InputTransformer t;
    t.setValuesFromString ("11_");
    ScaleModel scale;
    // The scale is default-constructed, with no scale string set.
    EXPECT_THAT (vec (t.transformChord ({}, &scale)), IsEmpty());
    EXPECT_THAT (vec (t.previousInputChord), IsEmpty());
}

namespace
{
// A chain and the result expected for each chord of cfg, in order.
struct Progression
{
    const char* chain;
    std::vector<std::vector<int>> results;
};

// One transformer handles every chord, so each call sees the memory left by the one before;
// results keep the call order.
std::vector<std::vector<int>> runProgression (InputTransformer& t, const ScaleModel& scale,
                                              const std::vector<std::vector<int>>& chords)
{
    std::vector<std::vector<int>> out;
    for (auto& c : chords)
    {
        juce::Array<int> in;
        for (auto n : c)
            in.add (n);
        out.push_back (vec (t.transformChord (in, &scale)));
    }
    return out;
}

// The root-position triads C, F and G: I, IV and V of C major.
const std::vector<std::vector<int>> cfg { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 } };
}

// Each row gets a new transformer for its three chords. "13_" puts G's bass at 31 after F's 41,
// while "14_" puts it at 43. "15_" moves F and G close to C's 60 64 67, giving 60 65 69 and 59 62
// 67.
TEST (ChordTransformation, StepsThatFollowThePreviousChord)
{
    const Progression rows[] = {
        { "13_", { { 36, 64, 67 }, { 41, 69, 72 }, { 31, 71, 74 } } },
        { "14_", { { 36, 64, 67 }, { 41, 69, 72 }, { 43, 71, 74 } } },
        { "18_", { { 36, 60, 64, 67 }, { 36, 65, 69, 72 }, { 38, 67, 71, 74 } } },
        { "15_", { { 60, 64, 67 }, { 60, 65, 69 }, { 59, 62, 67 } } },
    };
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    for (auto& row : rows)
    {
        InputTransformer t;
        t.setValuesFromString (row.chain);
        EXPECT_EQ (runProgression (t, scale, cfg), row.results) << row.chain;
    }
}

// The repeated F gives 41 69 72 again. Memory then ends at G, and the first chords stay the C
// chord and its result.
TEST (ChordTransformation, RepeatedInputReturnsTheLastResultWithoutMovingTheMemory)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    InputTransformer t;
    t.setValuesFromString ("14_");

    const auto results = runProgression (t, scale, { cfg[0], cfg[1], cfg[1], cfg[2] });
    EXPECT_EQ (results, (std::vector<std::vector<int>> { { 36, 64, 67 }, { 41, 69, 72 }, { 41, 69, 72 }, { 43, 71, 74 } }));
    EXPECT_THAT (vec (t.firstInputChord), ElementsAre (60, 64, 67));
    EXPECT_THAT (vec (t.firstOutputChord), ElementsAre (36, 64, 67));
    EXPECT_THAT (vec (t.previousInputChord), ElementsAre (67, 71, 74));
    EXPECT_THAT (vec (t.previousOutputChord), ElementsAre (43, 71, 74));

    // Once the memory is cleared, G is placed from the tonic alone.
    t.clearPreviousChord();
    // With the memory cleared, G's bass goes to 31 rather than the 43 it took when following F.
    EXPECT_THAT (vec (t.transformChord (arr ({ 67, 71, 74 }), &scale)), ElementsAre (31, 71, 74));
}

TEST (ChordTransformation, Step15KeepsABassApart)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    InputTransformer t;
    t.setValuesFromString ("15_");
    // First: 36 60 64 67 stays. Then F with a bass: the bass is kept aside, the upper
    // notes move close to 60 64 67.
    const auto results = runProgression (t, scale, { { 36, 60, 64, 67 }, { 41, 65, 69, 72 } });
    EXPECT_EQ (results[0], (std::vector<int> { 36, 60, 64, 67 }));
    // F's bass 41 stays aside, while the 72 drops an octave to 60 so the upper notes sit near 60
    // 64 67.
    EXPECT_EQ (results[1], (std::vector<int> { 41, 60, 65, 69 }));
}

TEST (ChordTransformation, Step18WithNoCandidateNearEnoughUsesTheRootNearTheTonic)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    InputTransformer t;
    t.setValuesFromString ("18_");
    // The memory is set by hand to a G chord with a bass of 47. The first chords are set to match,
    // as if one earlier call had happened.
    t.previousInputChord = arr ({ 59, 62, 67 });
    t.previousOutputChord = arr ({ 47, 59, 62, 67 });
    t.firstInputChord = t.previousInputChord;
    t.firstOutputChord = t.previousOutputChord;
    // Previous bass 47: neither the fifth (C) nor the root (F) of F major is accepted.
    EXPECT_THAT (vec (t.transformChord (arr ({ 65, 69, 72 }), &scale)), ElementsAre (41, 65, 69, 72));
}

// Each step must return a fixed, expected result even for notes billions of semitones outside 0 to
// 127.
TEST (ChordTransformation, NotesFarOutsideTheMidiRangeGiveDefinedResults)
{
    // Step 9 folds everything into one octave above the tonic, however far away.
    EXPECT_EQ (transformOnce ("9_", { -1000000, 5000000 }, "C Major"), std::vector<int> { 56 });
    // An unknown cluster far up: its first note is lowered one octave under it.
    EXPECT_EQ (transformOnce ("7_", { 5000000, 5000001, 5000002 }, nullptr),
               (std::vector<int> { 4999988, 5000000, 5000001, 5000002 }));
    // "16_" lifts -1200 to 48, an octave under the 60.
    EXPECT_EQ (transformOnce ("16_", { -1200, 60 }, nullptr), (std::vector<int> { 48, 60 }));
    // "17_" brings 1200 down to 12, an octave over the 0.
    EXPECT_EQ (transformOnce ("17_", { 0, 1200 }, nullptr), (std::vector<int> { 0, 12 }));
    // "10_" raises a chord an octave, as in the table. At the int maximum the note must come back
    // unchanged, since 12 more cannot be held.
    const int big = std::numeric_limits<int>::max();
    EXPECT_EQ (transformOnce ("10_", { big }, nullptr), std::vector<int> { big });
}

// The cache is static and shared by every transformer, so it is emptied first and counts start
// from zero.
TEST (ChordTransformationCache, ChainsWithTheSameTextShareResults)
{
    InputTransformer::alreadyPrecalculatedTransformations.clear();
    ScaleModel scale;
    scale.setFromScaleString ("C Major");

    InputTransformer a, b;
    a.setValuesFromString ("4,2_");
    b.setValuesFromString ("4,2_1000");   // the action is not part of the key
    a.transformChord (arr ({ 61, 65, 68 }), &scale);
    // The first transform stores exactly one entry.
    EXPECT_EQ (InputTransformer::alreadyPrecalculatedTransformations.size(), 1);
    // b reads a's stored result: same notes, and no second entry.
    EXPECT_THAT (vec (b.transformChord (arr ({ 61, 65, 68 }), &scale)), ElementsAre (49, 56, 65));
    EXPECT_EQ (InputTransformer::alreadyPrecalculatedTransformations.size(), 1);
    // A hit still updates the memory.
    EXPECT_THAT (vec (b.previousOutputChord), ElementsAre (49, 56, 65));

    // Chains that read the memory are never stored.
    InputTransformer c;
    c.setValuesFromString ("14_");
    c.transformChord (arr ({ 60, 64, 67 }), &scale);
    // "14_" reads the memory, so its result is not added and the count stays 1.
    EXPECT_EQ (InputTransformer::alreadyPrecalculatedTransformations.size(), 1);
}

TEST (ChordTransformationCache, ScalesWithLookAlikeIdsDoNotShareResults)
{
    // Root 1 with jumps 0221222 and root 10 with jumps 221222 both write "10221222".
    ScaleModel cSharpMajor, odd;
    cSharpMajor.setFromScaleString ("C# Major");
    odd.setRootNote (10);
    odd.setScaleNoteJumpArrayFromString ("221222");
    // The test is only meaningful if both scales really produce the same stringID.
    ASSERT_EQ (cSharpMajor.stringID, odd.stringID);

    InputTransformer a, b;
    a.setValuesFromString ("4_");
    b.setValuesFromString ("4_");
    EXPECT_THAT (vec (a.transformChord (arr ({ 60, 64, 67 }), &cSharpMajor)), ElementsAre (48, 52, 55));
    // The look-alike scale must give its own result rather than the C# major one stored by a, so
    // the cache key needs more than stringID.
    EXPECT_THAT (vec (b.transformChord (arr ({ 60, 64, 67 }), &odd)), ElementsAre (60, 64, 67));
}

TEST (ChordTransformationCache, ConcurrentUseGivesOnlyValidResults)
{
    ScaleModel scale;
    scale.setFromScaleString ("C Major");
    // One transformer is shared by the two worker threads and the main thread, which keeps
    // replacing its chain.
    InputTransformer shared;
    shared.setValuesFromString ("1_");

    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    auto worker = [&] (int offset)
    {
        juce::Array<int> result;
        int i = 0;
        while (! stop.load())
        {
            // The base note cycles through 48 to 59. The offset of 5 starts the second thread on a
            // different chord from the first.
            const int base = 48 + ((i++ + offset) % 12);
            juce::Array<int> chord { base, base + 4, base + 7 };
            shared.transformChord (chord, &scale, result);
            // These three outcomes match the chains the main thread sets: "1_" drops the bass,
            // "4_" keeps the triad's shape, and the third chain leaves the chord unchanged.
            const bool removedBass = result == juce::Array<int> { base + 4, base + 7 };
            // A result counts as the same triad shape only if its second and third notes sit 4 and
            // 7 above its first.
            const bool closeToTonic = result.size() == 3 && result[1] - result[0] == 4 && result[2] - result[0] == 7;
            const bool unchanged = result == chord;
            if (! (removedBass || closeToTonic || unchanged))
                ++bad;
        }
    };

    std::thread t1 (worker, 0), t2 (worker, 5);
    for (int i = 0; i < 300; ++i)
        shared.setValuesFromString (i % 3 == 0 ? "1_" : (i % 3 == 1 ? "4_" : ""));
    stop = true;
    t1.join();
    t2.join();
    EXPECT_EQ (bad.load(), 0);
}
