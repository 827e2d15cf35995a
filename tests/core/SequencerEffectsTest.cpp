// Step effects: "n", "v", "o", "s", "m", "a", "r", "#", "-" and "p".
#include "core/SequencerTestSupport.h"

#include <cmath>
#include <map>
#include <set>

using namespace seqtest;

namespace
{
// Every note-on at tick 0 of a fresh sequencer, C major page, chord 60 64 67.
struct FirstTick
{
    explicit FirstTick (const juce::String& pattern)
    {
        f.setCMajor();
        f.setPattern (0, pattern);
    }

    std::vector<Event> operator() (std::initializer_list<int> chord = { 60, 64, 67 }, int trigger = 1)
    {
        f.start (trigger, chord);
        return Fixture::onsOnly (f.run (0, 0));
    }

    Fixture f;
};

std::vector<Event> firstTick (const juce::String& pattern, std::initializer_list<int> chord = { 60, 64, 67 },
                              int trigger = 1)
{
    return FirstTick (pattern) (chord, trigger);
}

// The notes of tick 0 over many sequencer runs (each with its own random draws).
std::set<int> noteOutcomes (const juce::String& pattern, int runs = 120)
{
    FirstTick play (pattern);
    std::set<int> notes;
    for (int r = 0; r < runs; ++r)
        for (auto& e : play())
            notes.insert (e.note);
    return notes;
}

std::set<int> velocityOutcomes (const juce::String& pattern, int runs = 300)
{
    FirstTick play (pattern);
    std::set<int> velocities;
    for (int r = 0; r < runs; ++r)
        for (auto& e : play())
            velocities.insert (e.velocity);
    return velocities;
}

std::vector<int> notesOf (const std::vector<Event>& events)
{
    std::vector<int> r;
    for (auto& e : events)
        r.push_back (e.note);
    return r;
}
}

TEST (SequencerEffects, NoteAndOctaveMoves)
{
    // Note value 1 is 64, 0 is 60; the chord's note array is ... 55 60 64 67 72 76 ...
    struct Case { const char* step; std::set<int> notes; };
    const Case cases[] = {
        { "1{n(100,0)}", { 67 } },          // exactly +1
        { "1{n(100,2)}", { 67, 72 } },      // +1 or +2
        { "1{n(100,-1)}", { 60 } },
        { "1{n(100,101)}", { 60, 67 } },    // +/- 1
        { "1{n(100)}", { 64 } },            // no value: not read
        { "1{n(0,2)}", { 64 } },            // no chance: not stored
        { "0{o(100,1)}", { 72 } },
        { "0{o(100,-2)}", { 36, 48 } },
        { "0{o(100,102)}", { 36, 48, 72, 84 } },
        { "0{o(100,0)}", { 72 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (noteOutcomes (c.step), c.notes) << c.step;
}

TEST (SequencerEffects, ChanceDecidesHowOftenAnEffectFires)
{
    FirstTick play ("0{o(50,1)}");
    int moved = 0;
    const int runs = 400;

    for (int r = 0; r < runs; ++r)
        if (play()[0].note == 72)
            ++moved;

    EXPECT_GT (moved, runs / 4);
    EXPECT_LT (moved, runs * 3 / 4);
}

TEST (SequencerEffects, VelocityMoves)
{
    // Sequencer velocity 100: the note velocity is trunc(100 x step velocity).
    struct Case { const char* step; int low; int high; bool bothWays; };
    const Case cases[] = {
        { "0{v(100,1)}", 100, 100, false },         // full stays full
        { "0V(50){v(100,1)}", 50, 62, false },      // up by 0.001 .. 0.120
        { "0V(50){v(100,-5)}", 1, 49, false },      // down by up to 0.960, never below 0.01
        { "0V(50){v(100,105)}", 2, 98, true },      // up or down by up to 0.480
        { "0V(50){v(100,7)}", 50, 50, false },      // unknown size: 0.001
    };

    for (auto& c : cases)
    {
        const auto v = velocityOutcomes (c.step);
        EXPECT_GE (*v.begin(), c.low) << c.step;
        EXPECT_LE (*v.rbegin(), c.high) << c.step;
        if (c.bothWays)
        {
            EXPECT_LT (*v.begin(), 50) << c.step;
            EXPECT_GT (*v.rbegin(), 50) << c.step;
        }
    }

    EXPECT_TRUE (velocityOutcomes ("0V(50){v(100,-5)}").count (1) > 0);   // 0.5 - 0.96 gives 0.01
}

TEST (SequencerEffects, StrumMoves)
{
    // Strum 10 lowered by 1 or 2: strum 9 waits 33 and 67 ticks, strum 8 waits 22 and 44.
    std::set<std::vector<juce::int64>> timings;

    Fixture strummed;
    strummed.setPattern (0, "MODE_FULL_CHORD 0S(10){s(100,-1)}|-|-|-|-|-|-|-");

    for (int r = 0; r < 60; ++r)
    {
        auto& f = strummed;
        f.start (1, { 60, 64, 67 });
        std::vector<juce::int64> ticks;
        for (auto& e : Fixture::onsOnly (f.run (0, 100)))
            ticks.push_back (e.tick);
        timings.insert (ticks);
    }

    EXPECT_EQ (timings, (std::set<std::vector<juce::int64>> { { 0, 22, 44 }, { 0, 33, 67 } }));

    // Strum is limited to 10.
    Fixture f;
    f.setPattern (0, "MODE_FULL_CHORD 0S(10){s(100,5)}|-|-|-|-|-|-|-");
    f.start (1, { 60, 64, 67 });
    EXPECT_EQ (Fixture::onsOnly (f.run (0, 100)), (std::vector<Event> { on (0, 60), on (48, 64), on (96, 67) }));
}

TEST (SequencerEffects, NoteMoves)
{
    struct Case { const char* step; std::initializer_list<int> chord; int expected; };
    const Case cases[] = {
        { "1{m(100,1)}", { 60, 64, 67 }, 65 },
        { "1{m(100,2)}", { 60, 64, 67 }, 63 },
        { "1{m(100,3)}", { 60, 64, 67 }, 66 },
        { "1{m(100,4)}", { 60, 64, 67 }, 62 },
        { "1{m(100,30)}", { 60, 64, 67 }, 60 },   // close chord bass: 60, 72, 48
        { "1{m(100,60)}", { 60, 64, 67 }, 72 },   // next or equal chord bass
        { "1{m(100,31)}", { 60, 64, 67 }, 60 },   // close tonic
        { "1{m(100,61)}", { 60, 64, 67 }, 72 },   // next or equal tonic
        { "1{m(100,32)}", { 60, 64, 67 }, 67 },   // close fifth (G)
        { "1{m(100,33)}", { 60, 64, 67 }, 67 },   // tonic 60 (4 away) or fifth 67 (3 away)
        { "1{m(100,36)}", { 60, 64, 67 }, 64 },   // close chord note: itself
        { "1{m(100,64)}", { 60, 64, 67 }, 64 },   // next or equal chord note: itself
        { "0{m(100,35)}", { 60, 64, 67 }, 59 },   // most dissonant degree (B): 71, 83, 59
        { "1{m(100,34)}", { 60, 64, 67 }, 64 },   // most consonant degree: E itself
        { "1{m(100,65)}", { 60, 64, 67 }, 67 },   // E, G, C groups, strictly above 64
        { "1{m(100,66)}", { 60, 64, 67 }, 65 },   // F and D groups, next or equal
        { "1{m(100,67)}", { 60, 64, 67 }, 65 },   // scale +1
        { "1{m(100,70)}", { 60, 64, 67 }, 71 },   // scale +4: F G A B
        { "1{m(100,77)}", { 60, 64, 67 }, 62 },   // scale -1
        { "1{m(100,80)}", { 60, 64, 67 }, 57 },   // scale -4: D C B A
        { "0{m(100,67)}", { 61, 65, 68 }, 62 },   // off the scale: the nearest degree above
        { "0{m(100,67)}", { 62, 65, 69 }, 64 },
        { "0{m(100,77)}", { 61, 65, 68 }, 60 },   // off the scale: the nearest degree below
        { "1{m(100,99)}", { 60, 64, 67 }, 64 },   // unknown code
    };

    for (auto& c : cases)
    {
        const auto ons = firstTick (c.step, c.chord);
        ASSERT_EQ (ons.size(), 1u) << c.step;
        EXPECT_EQ (ons[0].note, c.expected) << c.step;
    }
}

TEST (SequencerEffects, NoteMoveOnlyForOneNotePatternsOfChordPages)
{
    EXPECT_EQ (notesOf (firstTick ("MODE_FULL_CHORD 0{m(100,1)}")), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (notesOf (firstTick ("0{m(100,1)}", { 64 }, 0)), (std::vector<int> { 64 }));
}

TEST (SequencerEffects, AddedNotes)
{
    struct Case { const char* step; std::vector<int> notes; };
    const Case cases[] = {
        { "0{a(100,40)}", { 60, 72 } },          // + octave
        { "0{a(100,2)}", { 60, 64 } },           // + 1
        { "0{a(100,8)}", { 60, 88 } },           // + 7 (not offered, still played)
        { "0{a(100,21)}", { 60, 55 } },          // - 1
        { "0{a(100,41)}", { 60, 76 } },          // + 1 (+ oct)
        { "0{a(100,61)}", { 60, 67 } },          // - 1 (+ oct)
        { "0{a(100,60)}", { 60, 72 } },
        { "0{a(100,99)}", { 60, 60 } },          // unknown code: the step's own array note
        { "0{m(100,1)a(100,40)}", { 61, 72 } },  // from the array note before the move
        { "MODE_FULL_CHORD 0{a(100,40)}", { 60, 64, 67, 72 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (notesOf (firstTick (c.step)), c.notes) << c.step;

    // Single-note pages add nothing.
    EXPECT_EQ (notesOf (firstTick ("0{a(100,40)}", { 64 }, 0)), (std::vector<int> { 64 }));
}

TEST (SequencerEffects, ResumeKeepsNotesSounding)
{
    Fixture f;
    f.setPattern (0, "0|-|0{r(100)}|-");
    f.start (1, { 60, 64, 67 });

    // No note-off before the resumed step; the next ordinary note step ends both.
    const std::vector<Event> expected { on (0, 60), on (48, 60), off (95, 60), off (95, 60), on (96, 60) };
    EXPECT_EQ (f.run (0, 96), expected);
}

TEST (SequencerEffects, ResumeNeedsHeldNotes)
{
    Fixture f;
    f.setPattern (0, "0|-|0{r(100)}|-");
    f.start (1, { 60, 64, 67 });

    const auto events = f.run (0, 48, [&] (juce::int64 t)
    {
        if (t == 10)
            f.sequencer.inputNotes.clearQuick();
    });

    EXPECT_EQ (events, (std::vector<Event> { on (0, 60), off (47, 60) }));
}

TEST (SequencerEffects, StopAndEmptyEffectsAtFullChance)
{
    struct Case { const char* pattern; std::vector<Event> expected; };
    const Case cases[] = {
        // "#": the decision tick keeps the notes, the step ends them and starts nothing.
        { "0|-|1{#(100)}|-", { on (0, 60), off (48, 60), on (96, 60) } },
        // "-": nothing ends and nothing starts; the next note step ends the notes.
        { "0|-|1{-(100)}|-", { on (0, 60), off (95, 60), on (96, 60) } },
        // Both: "#" wins at the step.
        { "0|-|1{-(100)#(100)}|-", { on (0, 60), off (48, 60), on (96, 60) } },
        // "#" on an empty step stops it too.
        { "0|-|-{#(100)}|-", { on (0, 60), off (48, 60), on (96, 60) } },
    };

    for (auto& c : cases)
    {
        Fixture f;
        f.setPattern (0, c.pattern);
        f.start (1, { 60, 64, 67 });
        EXPECT_EQ (f.run (0, 96), c.expected) << c.pattern;
    }
}

TEST (SequencerEffects, DecisionTickAndStepAgreeOnAChancyEffect)
{
    // At 50 percent either the whole step is left out (no end at 47, no start at 48) or it
    // plays normally; a mix of both never happens.
    for (auto* effect : { "-", "#" })
    {
        std::set<int> outcomes;
        Fixture f;
        f.setPattern (0, juce::String ("0|-|1{") + effect + "(50)}|-");

        for (int r = 0; r < 60; ++r)
        {
            f.start (1, { 60, 64, 67 });
            const auto events = f.run (0, 48);

            const std::vector<Event> plays { on (0, 60), off (47, 60), on (48, 64) };
            const std::vector<Event> skipped = juce::String (effect) == "-"
                                                   ? std::vector<Event> { on (0, 60) }
                                                   : std::vector<Event> { on (0, 60), off (48, 60) };

            if (events == plays)
                outcomes.insert (1);
            else if (events == skipped)
                outcomes.insert (2);
            else
                ADD_FAILURE() << effect << ": mixed outcome, " << events.size() << " events";
        }

        EXPECT_EQ (outcomes, (std::set<int> { 1, 2 })) << effect;
    }
}

TEST (SequencerEffects, PitchBendStartsAJobOnThePatternChannel)
{
    Fixture f;
    auto* p = f.setPattern (0, "0{p(100,100,1,0,6)}|-|-|-");
    p->channel = 3;
    f.start (1, { 60, 64, 67 });
    f.run (0, 0);

    auto& jobs = f.model.ccTickManager->jobs;
    ASSERT_EQ (jobs.size(), 1);
    EXPECT_EQ (jobs[0]->channel, 3);
    EXPECT_EQ (jobs[0]->state, -1);
    EXPECT_DOUBLE_EQ (jobs[0]->amount, 1.0);
    EXPECT_DOUBLE_EQ (jobs[0]->increment, 1.0 / 24.0);
    EXPECT_EQ (jobs[0]->curve, 0);
    EXPECT_EQ (jobs[0]->direction, 6);
    EXPECT_DOUBLE_EQ (jobs[0]->progress, 0.0);
}

TEST (SequencerEffects, PitchBendRunsAlongItsCurve)
{
    Fixture f;
    auto* p = f.setPattern (0, "0{p(100,100,1,0,6)}|-|-|-");
    p->channel = 3;
    f.start (1, { 60, 64, 67 });

    // As in the block processing: the jobs of a tick run after the sequencers.
    std::map<juce::int64, int> bends;
    f.run (0, 30, [&] (juce::int64 t)
    {
        if (t == 0)
            return;
        juce::MidiBuffer out;
        f.model.ccTickManager->processTick (out, 0, nullptr, nullptr, 44100.0);
        for (const auto m : out)
        {
            const auto msg = m.getMessage();
            EXPECT_TRUE (msg.isPitchWheel());
            EXPECT_EQ (msg.getChannel(), 3);
            bends[t - 1] = msg.getPitchWheelValue();
        }
    });

    // Amount 100, one step of 24 ticks, up from the centre, linear:
    // trunc(4k/24 x 8191 x 0.25 + 8192) at its ticks 0 .. 23, the centre at tick 24.
    const std::map<juce::int64, int> expected { { 0, 8192 }, { 1, 8533 }, { 2, 8874 }, { 12, 12287 },
                                                { 22, 15700 }, { 23, 16041 }, { 24, 8192 } };
    for (auto& [tick, value] : expected)
        EXPECT_EQ (bends[tick], value) << tick;
    EXPECT_EQ (bends.size(), 25u);
    EXPECT_TRUE (f.model.ccTickManager->jobs.isEmpty());
}

TEST (SequencerEffects, PitchBendOnTheSameChannelRestartsTheJob)
{
    Fixture f;
    f.setPattern (0, "0{p(100,100,4,0,6)}|-|0{p(100,50,4,2,1)}|-");
    f.start (1, { 60, 64, 67 });

    f.run (0, 47, [&] (juce::int64 t)
    {
        if (t > 0)
        {
            juce::MidiBuffer out;
            f.model.ccTickManager->processTick (out, 0, nullptr, nullptr, 44100.0);
        }
    });
    auto& jobs = f.model.ccTickManager->jobs;
    ASSERT_EQ (jobs.size(), 1);
    EXPECT_NEAR (jobs[0]->progress, 47.0 / 96.0, 1e-9);

    f.run (48, 48);
    ASSERT_EQ (jobs.size(), 1);
    EXPECT_DOUBLE_EQ (jobs[0]->progress, 0.0);
    EXPECT_DOUBLE_EQ (jobs[0]->amount, 0.5);
    EXPECT_EQ (jobs[0]->curve, 2);
    EXPECT_EQ (jobs[0]->direction, 1);
}

TEST (SequencerEffects, PitchBendEdgeCases)
{
    struct Case { const char* step; int numJobs; bool infiniteIncrement; };
    const Case cases[] = {
        { "0{p(100,100,1,0)}", 0, false },     // fewer than five values: not read
        { "0{p(0,100,1,0,6)}", 0, false },     // no chance
        { "0{p(100,100,0,0,6)}", 1, true },    // no length: over at once
        { "0{p(100,100,-2,0,6)}", 1, true },   // a negative length too
        { "-{p(100,100,1,0,6)}", 1, false },   // any step kind
        { "#{p(100,100,1,0,6)}", 1, false },
    };

    for (auto& c : cases)
    {
        Fixture f;
        f.setPattern (0, juce::String (c.step) + "|-");
        f.start (1, { 60, 64, 67 });
        f.run (0, 0);

        auto& jobs = f.model.ccTickManager->jobs;
        ASSERT_EQ (jobs.size(), c.numJobs) << c.step;
        if (c.numJobs > 0)
            EXPECT_EQ (std::isinf (jobs[0]->increment), c.infiniteIncrement) << c.step;

        if (c.infiniteIncrement)
        {
            juce::MidiBuffer out;
            f.model.ccTickManager->processTick (out, 0, nullptr, nullptr, 44100.0);
            ASSERT_EQ (out.getNumEvents(), 1);
            EXPECT_EQ ((*out.begin()).getMessage().getPitchWheelValue(), 8192);
            EXPECT_TRUE (jobs.isEmpty());
        }
    }
}

TEST (SequencerEffects, PitchBendLengthFollowsThePageSpeed)
{
    Fixture f;
    f.setPattern (0, "0{p(100,100,2,0,6)}|-")->noteLength = 48;
    f.page->speedModificator = 0.5;   // 96-tick steps
    f.start (1, { 60, 64, 67 });
    f.run (0, 0);

    ASSERT_EQ (f.model.ccTickManager->jobs.size(), 1);
    EXPECT_DOUBLE_EQ (f.model.ccTickManager->jobs[0]->increment, 1.0 / 192.0);
}

TEST (SequencerEffects, RepeatableEffectsForTheOfflineIdentities)
{
    // With the identity seeds the same tick gives the same draws in every sequencer.
    std::set<int> notes;
    for (int r = 0; r < 20; ++r)
    {
        Fixture f;
        f.model.isOvidaneOrAlverine = true;
        f.setPattern (0, "0{n(100,107)o(100,102)}|-");
        f.start (1, { 60, 64, 67 });
        for (auto& e : Fixture::onsOnly (f.run (0, 0)))
            notes.insert (e.note);
    }
    EXPECT_EQ (notes.size(), 1u);
}
