#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "bench/AllocationCounter.h"
#include "harmony/NoteArray.h"
#include "harmony/ScaleModel.h"
#include "HarmonyTestSupport.h"

using namespace harmonytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
NoteArray build (int triggerType, const ScaleModel& scale, std::initializer_list<int> chord, int mode, int arpType)
{
    NoteArray result;
    NoteArray::calculate (triggerType, scale, arr (chord), mode, arpType, result);
    return result;
}

// Every note 0..127 whose pitch class is one of pcs, ascending.
std::vector<int> notesWithPitchClasses (std::initializer_list<int> pcs)
{
    std::vector<int> out;
    for (int n = 0; n < 128; ++n)
        for (auto pc : pcs)
            if (n % 12 == pc)
                out.push_back (n);
    return out;
}

int indexOf (const NoteArray& a, int note) { return a.notes.indexOf (note); }

struct CMajorScale : ScaleModel
{
    CMajorScale() { setFromScaleString ("C Major"); }
};
}

TEST (NoteArray, ChordModeSpreadsTheVoicingByItsPeriod)
{
    CMajorScale cMajorScale;
    const auto a = build (1, cMajorScale, { 48, 55, 64 }, 1, 0);
    EXPECT_THAT (vec (a.notes), ElementsAre (0, 7, 16, 24, 31, 40, 48, 55, 64, 72, 79, 88, 96, 103, 112, 120, 127));
    EXPECT_EQ (a.offset, 6);
}

TEST (NoteArray, ArpTypeOneRepeatsTheVoicingByOctaves)
{
    CMajorScale cMajorScale;
    const auto a = build (1, cMajorScale, { 48, 55, 64 }, 1, 1);
    EXPECT_THAT (vec (a.notes), ElementsAre (4, 0, 7, 16, 12, 19, 28, 24, 31, 40, 36, 43, 52,
                                             48, 55, 64, 60, 67, 76, 72, 79, 88, 84, 91, 100, 96, 103, 112,
                                             108, 115, 124, 120, 127));
    EXPECT_EQ (a.offset, 13);
}

TEST (NoteArray, ChordNotesAroundMiddleC)
{
    CMajorScale cMajorScale;
    const auto a = build (2, cMajorScale, { 60, 64, 67 }, 1, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 4, 7 }));
    ASSERT_EQ (a.notes[a.offset], 60);
    EXPECT_EQ (a.notes[a.offset + 2], 67);
    EXPECT_EQ (a.notes[a.offset + 3], 72);
    EXPECT_EQ (a.notes[a.offset - 1], 55);

    // Mode 2 and unknown modes use the chord notes too.
    EXPECT_EQ (vec (build (1, cMajorScale, { 60, 64, 67 }, 2, 0).notes), notesWithPitchClasses ({ 0, 4, 7 }));
    EXPECT_EQ (vec (build (1, cMajorScale, { 60, 64, 67 }, 99, 0).notes), notesWithPitchClasses ({ 0, 4, 7 }));
}

TEST (NoteArray, ScaleModes)
{
    CMajorScale cMajorScale;
    // Mode 3: the scale; the earlier of two equally near notes wins.
    auto a = build (1, cMajorScale, { 61, 65, 68 }, 3, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (a.notes[a.offset], 60);

    // Mode 4: F and B are a semitone from E and from C.
    a = build (1, cMajorScale, { 60, 64, 67 }, 4, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 4, 7, 9 }));
    EXPECT_EQ (a.notes[a.offset], 60);

    // Mode 5: scale plus the chord's pitch classes.
    a = build (1, cMajorScale, { 61 }, 5, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 1, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (a.notes[a.offset], 61);

    // Mode 6 on D minor: E and B lie a semitone from chord or root and go.
    a = build (1, cMajorScale, { 62, 65, 69 }, 6, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 5, 7, 9 }));
    EXPECT_EQ (a.notes[a.offset], 62);

    // Mode 7: scale plus the first note's pitch class.
    a = build (1, cMajorScale, { 66, 70 }, 7, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 4, 5, 6, 7, 9, 11 }));
    EXPECT_EQ (a.notes[a.offset], 66);

    // Mode 8 from B: start at B, keep C (root), drop F (next to E).
    a = build (1, cMajorScale, { 71 }, 8, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 4, 7, 9, 11 }));
    EXPECT_EQ (a.notes[a.offset], 71);
}

TEST (NoteArray, SafeFilterDropsTheLastNoteNextToTheFirst)
{
    // Degrees 0 2 5 7 9 11 around root 5; walking from C, B ends next to C and goes.
    ScaleModel scale;
    scale.setRootNote (5);
    scale.setScaleNoteJumpArray (arr ({ -5, 2, 3, 2, 2, 2 }));
    const auto a = build (1, scale, { 65 }, 6, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 5, 7, 9 }));
}

TEST (NoteArray, OneSequencerPerNoteWalksTheScaleFromThePlayedNote)
{
    CMajorScale cMajorScale;
    ScaleModel fMajor;
    fMajor.setFromScaleString ("F Major");

    // Degrees 12, 14, 16 fold down below C + 12; the played note joins the scale.
    auto a = build (0, fMajor, { 60 }, 1, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 4, 5, 7, 9, 10 }));
    EXPECT_EQ (a.notes[a.offset], 60);

    // From C#, 12 stays above the fold; the base starts at 1, so the downward
    // extension stops before note 0.
    auto withoutZero = [] (std::vector<int> v) { v.erase (v.begin()); return v; };
    a = build (0, fMajor, { 61 }, 1, 0);
    EXPECT_EQ (vec (a.notes), withoutZero (notesWithPitchClasses ({ 0, 1, 2, 4, 5, 7, 9, 10 })));
    EXPECT_EQ (a.notes[a.offset], 61);

    // Modes 3 and 4 leave the played note out.
    a = build (0, fMajor, { 61 }, 3, 0);
    EXPECT_EQ (vec (a.notes), withoutZero (notesWithPitchClasses ({ 0, 2, 4, 5, 7, 9, 10 })));
    a = build (0, cMajorScale, { 61 }, 4, 0);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 4, 7, 9 }));

    // Modes 6 and 8: safe around the root and the played note (F next to E, B next to C).
    for (int mode : { 6, 8 })
    {
        a = build (0, cMajorScale, { 64 }, mode, 0);
        EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 2, 4, 7, 9 })) << mode;
        EXPECT_EQ (a.notes[a.offset], 64) << mode;
    }
}

TEST (NoteArray, NotesAboveTheMidiRangeStayOutOfTheArray)
{
    CMajorScale cMajorScale;
    // A transformed chord can lie above 127; the array still holds only playable notes.
    const auto a = build (1, cMajorScale, { 150 }, 1, 1);
    EXPECT_THAT (vec (a.notes), ElementsAre (6, 18, 30, 42, 54, 66, 78, 90, 102, 114, 126));
    EXPECT_EQ (a.offset, 10);

    const auto b = build (1, cMajorScale, { 150 }, 1, 0);
    EXPECT_THAT (vec (b.notes), ElementsAre (6, 18, 30, 42, 54, 66, 78, 90, 102, 114, 126));
    EXPECT_EQ (b.offset, 10);

    // A root below 0 shifts the scale; nothing negative reaches the array.
    ScaleModel low;
    low.setScaleNumber (0);
    low.setRootNote (-5);
    const auto c = build (1, low, { 60 }, 3, 0);
    EXPECT_EQ (vec (c.notes), notesWithPitchClasses ({ 7, 9, 11, 0, 2, 4, 6 }) );
}

TEST (NoteArray, EmptyScaleGivesAnEmptyArrayAndIsNotCached)
{
    CMajorScale cMajorScale;
    NoteArray::noteArrays.clear();
    ScaleModel empty;
    empty.setScaleNoteJumpArrayFromString ("");
    NoteArray result;
    result.notes = arr ({ 1, 2, 3 });
    result.offset = 2;
    NoteArray::calculate (1, empty, arr ({ 60, 64, 67 }), 3, 0, result);
    EXPECT_THAT (vec (result.notes), IsEmpty());
    EXPECT_EQ (result.offset, 0);
    EXPECT_EQ (NoteArray::noteArrays.size(), 0);

    // An empty chord in chord mode: nothing to walk.
    NoteArray::calculate (1, cMajorScale, {}, 1, 0, result);
    EXPECT_THAT (vec (result.notes), IsEmpty());
}

TEST (NoteArray, SameInputsAreServedFromTheCache)
{
    CMajorScale cMajorScale;
    NoteArray::noteArrays.clear();
    const auto first = build (1, cMajorScale, { 60, 64, 67 }, 3, 0);
    EXPECT_EQ (NoteArray::noteArrays.size(), 1);
    const auto second = build (1, cMajorScale, { 60, 64, 67 }, 3, 0);
    EXPECT_EQ (NoteArray::noteArrays.size(), 1);
    EXPECT_EQ (vec (first.notes), vec (second.notes));
    EXPECT_EQ (first.offset, second.offset);

    // Anything that changes the result makes a new entry.
    build (1, cMajorScale, { 60, 64, 67 }, 3, 1);
    build (1, cMajorScale, { 60, 64, 67 }, 4, 0);
    build (0, cMajorScale, { 60, 64, 67 }, 3, 0);
    build (1, cMajorScale, { 60, 64 }, 3, 0);
    ScaleModel dMajor;
    dMajor.setFromScaleString ("D Major");
    build (1, dMajor, { 60, 64, 67 }, 3, 0);
    EXPECT_EQ (NoteArray::noteArrays.size(), 6);

    // Chords that would write the same digits without separators stay apart.
    const auto x = build (1, cMajorScale, { 6, 12 }, 1, 0);
    const auto y = build (1, cMajorScale, { 61, 2 }, 1, 0);
    EXPECT_NE (vec (x.notes), vec (y.notes));
}

namespace
{
// A scale of as many jumps as a scale keeps: four chromatic octaves above the root.
struct LongestScale : ScaleModel
{
    LongestScale() { setScaleNoteJumpArrayFromString (juce::String::repeatedString ("1", ScaleModel::maxJumps)); }
};

juce::Array<int> everyMidiNote()
{
    juce::Array<int> notes;
    for (int n = 0; n < 128; ++n)
        notes.add (n);
    return notes;
}
}

// A note array that is not cached yet is made without a heap call when the result has room
// for the most notes an array holds: for every trigger type, mode and arpeggio type, with
// the longest scale and the largest chords.
TEST (NoteArray, AnArrayMadeAfreshMakesNoHeapCall)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    CMajorScale cMajorScale;
    LongestScale longest;
    ASSERT_EQ (longest.scaleNoteJumpArray.size(), ScaleModel::maxJumps);
    const ScaleModel* scales[] = { &cMajorScale, &longest };

    juce::Array<int> wide;
    for (int n = -200; n < 400; n += 3)
        wide.add (n);
    const juce::Array<int> chords[] = { arr ({ 61 }), arr ({ 62, 65, 69, 72 }), everyMidiNote(), wide };

    NoteArray result;
    result.notes.ensureStorageAllocated (NoteArray::maxNotes);
    int largest = 0;

    for (const auto* scale : scales)
        for (const auto& chord : chords)
            for (int triggerType = 0; triggerType < 3; ++triggerType)
                for (int mode = 1; mode <= 8; ++mode)
                    for (int arpType = 0; arpType < 2; ++arpType)
                    {
                        NoteArray::noteArrays.clear();
                        allocations::startCounting();
                        NoteArray::calculate (triggerType, *scale, chord, mode, arpType, result);
                        const auto allocated = allocations::stopCounting();
                        const auto freed = allocations::countedFrees();
                        largest = juce::jmax (largest, result.notes.size());

                        SCOPED_TRACE (testing::Message() << "chord of " << chord.size() << ", trigger type " << triggerType
                                                         << ", mode " << mode << ", arpeggio type " << arpType);
                        EXPECT_FALSE (result.notes.isEmpty());
                        EXPECT_EQ (allocated, 0u);
                        EXPECT_EQ (freed, 0u);
                    }

    EXPECT_LE (largest, NoteArray::maxNotes);
}

// The longest scale with every MIDI note: all of them in chord mode, the scale's four
// octaves from C# up in scale mode.
TEST (NoteArray, TheLongestScaleAndTheLargestChordKeepEveryNote)
{
    LongestScale longest;
    NoteArray a;
    NoteArray::calculate (1, longest, everyMidiNote(), 1, 0, a);
    EXPECT_EQ (vec (a.notes), notesWithPitchClasses ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_EQ (a.offset, 0);

    NoteArray::calculate (1, longest, everyMidiNote(), 3, 0, a);
    ASSERT_EQ (a.notes.size(), 127);
    EXPECT_EQ (a.notes.getFirst(), 1);
    EXPECT_EQ (a.notes.getLast(), 127);
}

// A chord of more distinct notes than a voicing holds is read as its first ones, the same
// way every time, whatever lies beyond.
TEST (NoteArray, AChordPastTheLargestVoicingIsReadAsItsFirstNotes)
{
    CMajorScale cMajorScale;
    juce::Array<int> first;
    for (int i = 0; i < NoteArray::maxBaseNotes; ++i)
        first.add (i);

    auto longer = first;
    longer.addArray (arr ({ -7, -3, 60, 2000 }));

    for (int arpType : { 0, 1 })
    {
        NoteArray::noteArrays.clear();
        NoteArray expected, past, again;
        NoteArray::calculate (1, cMajorScale, first, 1, arpType, expected);
        NoteArray::calculate (1, cMajorScale, longer, 1, arpType, past);
        NoteArray::calculate (1, cMajorScale, longer, 1, arpType, again);

        EXPECT_FALSE (expected.notes.isEmpty()) << arpType;
        EXPECT_EQ (vec (past.notes), vec (expected.notes)) << arpType;
        EXPECT_EQ (past.offset, expected.offset) << arpType;
        EXPECT_EQ (vec (again.notes), vec (past.notes)) << arpType;
    }
}
