/*
 * Tests that ChordFlow::apply picks the matching single step for a flow value, and that every step
 * leaves the state consistent. runOnProgression builds a fresh four-chord C major state, runs a
 * given step on it and copies the result into a Snapshot, so two runs can be compared by value.
 * The dispatch test runs ChordFlow next to a direct call of the expected step. The hostile test
 * fills states with seeded random values and checks array growth and note range after each of five
 * steps.
 */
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
// Plain vectors copied out of the state, so one equality check covers all four things a step can
// change.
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
    // Each call builds its own fixture, so no step ever sees another run's changes.
    ChordStateFixture f ("Major", 0, 99);
    // Four starts 384 ticks apart; the total of 1536 ends the fourth chord one span after its
    // start.
    f.state.harmonicRhythm = { 0, 384, 768, 1152 };
    f.state.totalLengthInTicks = 1536;
    f.state.chordCount = 4;
    f.state.bassNotes = { 36, 53, 43, 45 };
    f.state.chords = arrays ({ { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 69, 72, 76 } });
    // One passing-chord method is present, so "add passing chords" has something to apply;
    // PassingChordsNeedAMethod clears the list to reach the other case.
    f.state.passingChordAlgorithms = { "test" };
    step (f.state);
    return { vec (f.state.harmonicRhythm), vec (f.state.bassNotes), lists (f.state.chords), f.state.chordCount };
}
}

// The cases show that matching ignores case, because the direct calls receive the lowercased
// value, and that a parenthesised argument is passed through. Near-miss phrases and the empty
// string run no step at all.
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
    // Baseline with no step, used to prove that each named step changes something.
    const auto untouched = runOnProgression (nothing);
    for (auto& c : cases)
    {
        // Both runs start from identical states, so equal snapshots mean ChordFlow called that
        // step with that argument.
        const auto expected = runOnProgression (c.expected);
        EXPECT_EQ (runOnProgression ([&] (auto& s) { ChordFlow::apply (s, c.value); }), expected) << c.value;
        // Each named step leaves a trace here, so a wrong dispatch shows.
        EXPECT_EQ (expected == untouched, c.expected.target_type() == nothing.target_type()) << c.value;
    }
}

// With no passing-chord methods, "add passing chords" leaves the progression exactly as clearing
// alone leaves it. With the default "test" method, the four chords become 8.
TEST (ChordFlow, PassingChordsNeedAMethod)
{
    const auto withoutMethods = [] (const juce::String& value)
    {
        return runOnProgression ([&] (ChordGenerationState& s)
        {
            // The list is cleared inside the step, before apply, so the comparison run differs
            // from this one only by the apply call.
            s.passingChordAlgorithms.clear();
            ChordFlow::apply (s, value);
        });
    };
    EXPECT_EQ (withoutMethods ("add passing chords"), runOnProgression ([] (auto& s) { s.passingChordAlgorithms.clear(); }));
    EXPECT_EQ (runOnProgression ([] (auto& s) { ChordFlow::apply (s, "add passing chords"); }).chordCount, 8);
}

// Odd states and hostile values, as a careless algorithm could leave them: every step
// keeps notes and bass notes in the MIDI range and the three arrays growing together.
TEST (ChordFlow, HostileStatesStayInRange)
{
    // Every step appears, with extreme amounts such as 40 semitones and 1000 passing chords, and
    // with each variant of top and bass lead.
    const juce::StringArray values { "wrapped bass", "add passing chords", "add passing chords (1000)",
                                     "add passing chords (3)", "add leading note", "chord movement (up,40)",
                                     "chord movement (down,40)", "chord movement (up,2)", "open chords",
                                     "top and bass lead", "top and bass lead go up",
                                     "top and bass lead always ascending", "close notes" };
    const juce::StringArray methods { "inversion", "movetopnoteup", "movetopnotecloser", "sus", "bass", "test", "odd" };
    // Totals, reset intervals and passing lengths include zero, negative and very large values.
    const int totals[] = { 0, -5, 384, 1536, 24576 };
    const int resets[] = { -3, 0, 1, 2, 4000 };
    const double lengths[] = { 0.0, -2.0, 0.25, 1.0, 1.0e9 };

    // A fixed seed makes every failing round reproducible.
    juce::Random dice (20240611);
    for (int round = 0; round < 300; ++round)
    {
        ScaleModel scale;
        scale.setRootNote (dice.nextInt (12));
        scale.setScaleNumber (dice.nextInt (scale.scaleNames.size()));
        // Each round gets its own state seed and a random root and scale.
        ChordGenerationState state (scale, testSeed (round), false);
        state.scaleNotes = scale.getInitialArray();
        state.rootBassNote = 36 + scale.rootNote;
        state.totalLengthInTicks = totals[dice.nextInt (5)];
        state.resetCloseNotesAfterBars = resets[dice.nextInt (5)];
        state.passingChordLengthInQuarterNotes = lengths[dice.nextInt (5)];
        state.barCount = dice.nextInt (65);
        state.passingChordAlgorithms.clear();
        for (auto& m : methods)
            if (dice.nextBool())
                state.passingChordAlgorithms.add (m);

        // Up to 11 chords. The number of starts differs from the number of chords by -1, 0 or +1,
        // so steps meet a rhythm that is shorter or longer than the chord list.
        const int chords = dice.nextInt (12);
        // The first start may be negative. Each later start adds 0 to 899 ticks, so starts never
        // decrease but may repeat.
        int start = dice.nextInt (400) - 200;
        const int starts = chords + dice.nextInt (3) - 1;
        for (int i = 0; i < starts; ++i)
            state.harmonicRhythm.add (start += dice.nextInt (900));
        for (int i = 0; i < chords; ++i)
        {
            state.bassNotes.add (dice.nextInt (128));
            juce::Array<int> notes;
            // Zero to six notes per chord, so empty chords occur, with any note from 0 to 127.
            for (int k = dice.nextInt (7); --k >= 0;)
                notes.add (dice.nextInt (128));
            state.chords.add (notes);
        }

        for (int step = 0; step < 5; ++step)
        {
            const auto value = values[dice.nextInt (values.size())];
            // Holds minus the old size, so adding the new size after apply gives the growth
            // directly.
            const int grownBy = -state.harmonicRhythm.size();
            const int bassBefore = state.bassNotes.size(), chordsBefore = state.chords.size();
            ChordFlow::apply (state, value);

            const int grown = grownBy + state.harmonicRhythm.size();
            // A step must add or remove bass notes and chords in step with the starts. For
            // example, 5 starts before and 7 after (grown 2) require 2 more bass notes and 2 more
            // chords.
            EXPECT_EQ (state.bassNotes.size() - bassBefore, grown) << value;
            EXPECT_EQ (state.chords.size() - chordsBefore, grown) << value;
            // chordCount is checked only when a step added starts.
            if (grown > 0)
                EXPECT_EQ (state.chordCount, state.harmonicRhythm.size()) << value;
            // ASSERT ends the whole test at the first out-of-range note instead of flooding the
            // output.
            for (auto b : state.bassNotes)
                ASSERT_TRUE (juce::isPositiveAndBelow (b, 128)) << value << " bass " << b;
            for (auto& c : state.chords)
                for (auto n : c)
                    ASSERT_TRUE (juce::isPositiveAndBelow (n, 128)) << value << " note " << n;
        }
    }
}
