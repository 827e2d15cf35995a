#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>

#include "chords/ChordFlow.h"
#include "chords/ChordMovement.h"
#include "chords/CloseNotes.h"
#include "chords/LeadingNote.h"
#include "chords/OpenChordsAndLead.h"
#include "chords/PassingChords.h"
#include "ChordStateFixture.h"

using namespace chordtest;

namespace
{
struct Snapshot
{
    Notes starts, bass;
    NoteLists chords;
    int chordCount;
    bool operator== (const Snapshot& o) const
    {
        return starts == o.starts && bass == o.bass && chords == o.chords && chordCount == o.chordCount;
    }
};

// Four chords over two bars in C major, each step leaving a visible trace.
Snapshot runOnProgression (const std::function<void (ChordGenerationState&)>& step)
{
    ChordStateFixture f ("Major", 0, 99);
    f.state.harmonicRhythm = { 0, 384, 768, 1152 };
    f.state.totalLengthInTicks = 1536;
    f.state.chordCount = 4;
    f.state.bassNotes = { 36, 53, 43, 45 };
    f.state.chords = arrays ({ { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 69, 72, 76 } });
    f.state.passingChordAlgorithms = { "test" };
    step (f.state);
    return { vec (f.state.harmonicRhythm), vec (f.state.bassNotes), lists (f.state.chords), f.state.chordCount };
}
}

TEST (ChordFlow, ValueSelectsOneStep)
{
    using Step = std::function<void (ChordGenerationState&)>;
    const Step nothing = [] (ChordGenerationState&) {};
    struct Case { const char* value; Step expected; };
    const Case cases[] = {
        { "wrapped bass", [] (auto& s) { PassingChords::wrapBass (s); } },
        { "Wrapped Bass", [] (auto& s) { PassingChords::wrapBass (s); } },
        { "add passing chords", [] (auto& s) { PassingChords::addPassingChords (s, "add passing chords"); } },
        { "Add Passing Chords (1)", [] (auto& s) { PassingChords::addPassingChords (s, "add passing chords (1)"); } },
        { "add leading note", [] (auto& s) { LeadingNote::add (s); } },
        { "chord movement (UP,2)", [] (auto& s) { ChordMovement::apply (s, "chord movement (up,2)"); } },
        { "open chords", [] (auto& s) { OpenChordsAndLead::openChords (s); } },
        { "top and bass lead Go Up", [] (auto& s) { OpenChordsAndLead::topAndBassLead (s, "top and bass lead go up"); } },
        { "close notes", [] (auto& s) { CloseNotes::apply (s); } },
        { "wrapped bass line", nothing },
        { "add passing chord", nothing },
        { "add leading notes", nothing },
        { "movement (up,2)", nothing },
        { "open chords now", nothing },
        { "bass and top lead", nothing },
        { "close", nothing },
        { "", nothing },
    };
    const auto untouched = runOnProgression (nothing);
    for (auto& c : cases)
    {
        const auto expected = runOnProgression (c.expected);
        EXPECT_EQ (runOnProgression ([&] (auto& s) { ChordFlow::apply (s, c.value); }), expected) << c.value;
        // Each named step leaves a trace here, so a wrong dispatch shows.
        EXPECT_EQ (expected == untouched, c.expected.target_type() == nothing.target_type()) << c.value;
    }
}

TEST (ChordFlow, PassingChordsNeedAMethod)
{
    const auto withoutMethods = [] (const juce::String& value)
    {
        return runOnProgression ([&] (ChordGenerationState& s)
        {
            s.passingChordAlgorithms.clear();
            ChordFlow::apply (s, value);
        });
    };
    EXPECT_EQ (withoutMethods ("add passing chords"), runOnProgression ([] (auto& s) { s.passingChordAlgorithms.clear(); }));
    EXPECT_EQ (runOnProgression ([] (auto& s) { ChordFlow::apply (s, "add passing chords"); }).chordCount, 8);
}
