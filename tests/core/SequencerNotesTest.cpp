// Notes from steps: chords, note arrays, transformers, velocity, strum, trigger types,
// chord changes, the late-note window and the note bookkeeping.
#include "core/SequencerTestSupport.h"

#include "harmony/InputTransformer.h"

using namespace seqtest;

namespace
{
// Keeps only the note-ons stamped exactly at the tick, in their original order, so note-offs and
// strummed notes at later ticks never count; an empty result means nothing started there.
std::vector<Event> onsAt (const std::vector<Event>& events, juce::int64 tick)
{
    std::vector<Event> r;
    for (auto& e : events)
        if (e.on && e.tick == tick)
            r.push_back (e);
    return r;
}

// Reduces events to their pitches in order, so cases can compare notes without caring about tick,
// velocity or channel.
std::vector<int> notesOf (const std::vector<Event>& events)
{
    std::vector<int> notes;
    for (auto& e : events)
        notes.push_back (e.note);
    return notes;
}
}

// Each case plays only tick 0 of a two-step full-chord pattern; a positive inversion raises the
// lowest note an octave that many times, so "1" turns 60 64 67 into 64 67 72. Going by the
// expectations, "-3" and "0B(-1)" both land on 48 52 55, the whole chord an octave down.
TEST (SequencerNotes, FullChordInversions)
{
    struct Case { const char* step; std::vector<int> notes; };
    const Case cases[] = {
        { "0", { 60, 64, 67 } },
        { "1", { 64, 67, 72 } },
        { "-1", { 55, 60, 64 } },
        { "4", { 76, 79, 84 } },   // the lowest note rises twice
        { "-3", { 48, 52, 55 } },
        { "0B(-1)", { 48, 52, 55 } },
    };

    for (auto& c : cases)
    {
        Fixture f;
        f.setPattern (0, juce::String ("MODE_FULL_CHORD ") + c.step + "|-");
        f.start (1, { 60, 64, 67 });

        EXPECT_EQ (notesOf (onsAt (f.run (0, 0), 0)), c.notes) << c.step;
    }
}

TEST (SequencerNotes, StrumSpreadsTheChordOverHalfASecond)
{
    // 120 bpm: a strum of 10 spreads over 96 ticks; 5 over 96 x 0.5^3.4 = 9.09 ticks.
    struct Case { const char* strum; std::vector<Event> ons; };
    // The waits are truncated to whole ticks: with S(5) the spread is 9.09 ticks, so the middle
    // note falls at 4.5, giving 4, and the top at 9. A negative strum plays from the top note
    // down.
    const Case cases[] = {
        { "S(10)", { on (0, 60), on (48, 64), on (96, 67) } },
        { "S(-10)", { on (0, 67), on (48, 64), on (96, 60) } },
        { "S(5)", { on (0, 60), on (4, 64), on (9, 67) } },
        { "S(1)", { on (0, 60), on (1, 64), on (1, 67) } },   // waits of 0 come one tick later
    };

    for (auto& c : cases)
    {
        Fixture f;
        // Eight steps of 24 ticks span the whole run to tick 150, so the first step is the only
        // one with a note and each later note-on comes from the strum.
        f.setPattern (0, juce::String ("MODE_FULL_CHORD 0") + c.strum + "|-|-|-|-|-|-|-");
        f.start (1, { 60, 64, 67 });
        EXPECT_EQ (Fixture::onsOnly (f.run (0, 150)), c.ons) << c.strum;
    }
}

TEST (SequencerNotes, StrumFollowsTheModelTempo)
{
    Fixture f;
    // At 60 bpm the strum of 10 spans 48 ticks instead of the 96 it spans at 120 bpm, so each wait
    // is halved.
    f.hostPlays (true, 60.0);
    f.setPattern (0, "MODE_FULL_CHORD 0S(10)|-|-|-|-|-|-|-");
    f.start (1, { 60, 64, 67 });

    // At 60 bpm half a second is 48 ticks.
    EXPECT_EQ (Fixture::onsOnly (f.run (0, 100)), (std::vector<Event> { on (0, 60), on (24, 64), on (48, 67) }));
}

TEST (SequencerNotes, StopDuringAStrumEndsOnlyWhatSounds)
{
    Fixture f;
    f.setPattern (0, "MODE_FULL_CHORD 0S(10)|#|-|-|-|-|-|-");
    f.start (1, { 60, 64, 67 });

    // The "#" step at tick 24 ends only 60, the one note then sounding; the strum's delayed 64 and
    // 67 still start at 48 and 96, and they get no note-off within this run.
    const std::vector<Event> expected { on (0, 60), off (24, 60), on (48, 64), on (96, 67) };
    EXPECT_EQ (f.run (0, 150), expected);
}

TEST (SequencerNotes, ANoteThatSoundsCancelsTheSameDelayedNote)
{
    Fixture f;
    f.setPattern (0, "MODE_FULL_CHORD 0S(10)|-|-|-|-|-|-|-");
    // The child's 64 starts at tick 24, and the expectations show that the strum's own 64, due at
    // 48, is then not played.
    f.setPattern (1, "-|1|-|-|-|-|-|-", -1);   // a child on the same channel plays 64 at 24
    f.start (1, { 60, 64, 67 });

    EXPECT_EQ (Fixture::onsOnly (f.run (0, 150)), (std::vector<Event> { on (0, 60), on (24, 64), on (96, 67) }));
}

TEST (SequencerNotes, VelocityScalesTheSequencerVelocity)
{
    struct Case { const char* step; int sequencerVelocity; int expected; };
    // The step velocity scales the sequencer velocity; the result is capped at 127 and raised to
    // at least 1. For example, "0V1" gives 100 × 14/127 = 11.02, truncated to 11.
    const Case cases[] = {
        { "0", 100, 100 },
        { "0V(50)", 100, 50 },
        { "0V1", 100, 11 },      // 14/127 of 100
        { "0V(150)", 100, 127 }, // capped
        { "0V(0)", 100, 1 },     // a note-on never has velocity 0
        { "0V(300)", 100, 127 }, // far above full stays at the top
        { "0V(256)", 100, 127 },
    };

    for (auto& c : cases)
    {
        Fixture f;
        f.setPattern (0, juce::String (c.step) + "|-");
        f.start (1, { 60, 64, 67 }, c.sequencerVelocity);
        const auto ons = onsAt (f.run (0, 0), 0);
        ASSERT_EQ (ons.size(), 1u) << c.step;
        EXPECT_EQ (ons[0].velocity, c.expected) << c.step;
    }
}

TEST (SequencerNotes, TriggerTypeZeroWalksTheScaleFromThePlayedNote)
{
    Fixture f;
    f.setCMajor();
    // Tick 0 would rise an octave if this chain applied; the walk staying at 64 shows it is
    // ignored for single notes.
    f.page->inputTransformer.setValuesFromString ("10,0,0,0,0,0,0_");   // not used for single notes
    f.setPattern (0, "0|-|1|-|2|-|-1|-");
    f.start (0, { 64 });

    // Each step counts degrees of C major from the played E: +1 gives F 65, +2 gives G 67, and -1
    // gives D 62.
    EXPECT_EQ (Fixture::onsOnly (f.run (0, 150)),
               (std::vector<Event> { on (0, 64), on (48, 65), on (96, 67), on (144, 62) }));
}

TEST (SequencerNotes, TriggerTypesDecideHowStepsMakeNotes)
{
    struct Case { int trigger; const char* pattern; std::vector<int> notes; };
    const Case cases[] = {
        { 0, "MODE_FULL_CHORD 0|-", { 60 } },          // one note: the note array of the played note
        { 1, "MODE_FULL_CHORD 0|-", { 60, 64, 67 } },  // the whole chord
        { 2, "MODE_FULL_CHORD 0|-", { 60, 64, 67 } },
        { 1, "2|-", { 67 } },
        { 3, "0|-", {} },                              // no such trigger type: nothing
    };

    for (auto& c : cases)
    {
        Fixture f;
        f.setPattern (0, c.pattern);
        // Trigger type 0 is fed the single note 60 and every other type the full chord, matching
        // what each case expects to hear.
        f.start (c.trigger, c.trigger == 0 ? std::initializer_list<int> { 60 } : std::initializer_list<int> { 60, 64, 67 });

        EXPECT_EQ (notesOf (onsAt (f.run (0, 0), 0)), c.notes) << c.trigger << " " << c.pattern;
    }
}

TEST (SequencerNotes, FirstTransformerWithAChainWins)
{
    // Chain "10": everything an octave up; chain "1": the lowest note removed.
    struct Case { const char* patternChain; const char* pageChain; const char* modelChain; int expected; };
    // The pattern's chain wins over the page's, and the page's over the model's. Chain "1" drops
    // 60 from the chord, so step "0" then plays 64.
    const Case cases[] = {
        { "", "", "", 60 },
        { "", "", "10,0,0,0,0,0,0_", 72 },
        { "", "1,0,0,0,0,0,0_", "10,0,0,0,0,0,0_", 64 },
        { "10,0,0,0,0,0,0_", "1,0,0,0,0,0,0_", "", 72 },
        { "", "_1000", "10,0,0,0,0,0,0_", 72 },   // an action alone is no chain
    };

    for (auto& c : cases)
    {
        Fixture f;
        auto* p = f.setPattern (0, "0|-");
        p->inputTransformer.setValuesFromString (c.patternChain);
        f.page->inputTransformer.setValuesFromString (c.pageChain);
        f.model.inputTransformer->setValuesFromString (c.modelChain);
        f.start (1, { 60, 64, 67 });

        const auto ons = onsAt (f.run (0, 0), 0);
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].note, c.expected) << c.patternChain << "|" << c.pageChain << "|" << c.modelChain;
    }
}

TEST (SequencerNotes, OctaveShiftsAddUp)
{
    Fixture f;
    f.page->octaveShift = 1;
    // The page adds 1 octave, B(-2) subtracts 2 and octShift adds 2, so 60 + 12 × 1 = 72.
    f.setPattern (0, "0B(-2)|-")->octShift = 2;
    f.start (1, { 60, 64, 67 });

    // 12 x (1 - 2 + 2)
    EXPECT_EQ (onsAt (f.run (0, 0), 0), (std::vector<Event> { on (0, 72) }));
}

TEST (SequencerNotes, ContinuousSequencerWithoutNotesLightsStepsButIsSilent)
{
    Fixture f;
    auto* p = f.setPattern (0, "0|-|1|-");
    f.page->patternTriggerType = 2;
    // This is a continuous page with no held notes at the start; the third argument is the
    // sequencer velocity.
    f.start (2, {}, 127);

    EXPECT_TRUE (f.run (0, 30).empty());
    // Step 1 starts at tick 24, inside the run to tick 30, so its light is on even though no note
    // was sent.
    EXPECT_EQ (p->steps[1]->activityLight.load(), 1);

    // A chord joins: its notes start at the next note step.
    f.sequencer.addInputNote (60, 90);
    f.sequencer.addInputNote (64, 90);
    f.sequencer.addInputNote (67, 90);
    EXPECT_EQ (Fixture::onsOnly (f.run (31, 48)), (std::vector<Event> { on (48, 64, 90) }));
}

TEST (SequencerNotes, ChordChangeActionsOnAContinuousPage)
{
    struct Case { int action; std::vector<Event> expected; };
    // With action 0, 60 sounds on until the pattern repeats at tick 96 and then plays 62. Actions
    // 1000 to 1002 end 60 at tick 23, and 1001 and 1002 also start 62 at tick 24.
    const Case cases[] = {
        { 0, { on (0, 60), off (95, 60), on (96, 62) } },
        { 1000, { on (0, 60), off (23, 60), on (96, 62) } },                              // stop all notes
        { 1001, { on (0, 60), off (23, 60), on (24, 62), off (95, 62), on (96, 62) } },   // trigger a '0'
        { 1002, { on (0, 60), off (23, 60), on (24, 62), off (95, 62), on (96, 62) } },   // repeat the last note
    };

    for (auto& c : cases)
    {
        Fixture f;
        f.setPattern (0, "0|-|-|-");
        f.page->inputTransformer.setChordChangeValue (c.action);
        f.start (2, { 60, 64, 67 });

        const auto events = f.run (0, 100, [&] (juce::int64 t)
        {
            if (t == 10)
            {
                // Swapping the held notes within one tick callback at tick 10 acts as a chord
                // change from C E G to D F A.
                f.sequencer.inputNotes.clearQuick();
                for (int n : { 62, 65, 69 })
                    f.sequencer.addInputNote (n, 100);
            }
        });

        EXPECT_EQ (events, c.expected) << c.action;
    }
}

TEST (SequencerNotes, LateNotesJoinTheFirstChord)
{
    struct Case { const char* firstStep; int first; int late; };

    for (auto c : { Case { "0", 60, 64 }, Case { "0B", 72, 76 } })
    {
        Fixture f;
        f.setPattern (0, juce::String ("MODE_FULL_CHORD ") + c.firstStep + "|-|-|-");
        f.start (1, { 60 });

        const auto events = f.run (0, 20, [&] (juce::int64 t)
        {
            // The note added at tick 3 starts at once, with the first step's octave shift, so it
            // is 76 after "0B". The note added at tick 13 is too late to join and is not played at
            // all before the run ends at tick 20.
            if (t == 3)
                f.sequencer.addInputNote (64, 127);
            if (t == 13)   // the window of 12 ticks is over
                f.sequencer.addInputNote (67, 127);
        });

        EXPECT_EQ (events, (std::vector<Event> { on (0, c.first), on (3, c.late) })) << c.firstStep;
        // The late note is attributed to the first pattern, so later note-offs for that pattern
        // cover it too.
        EXPECT_EQ (events[1].patternId, f.idOf (0));
    }
}

TEST (SequencerNotes, LateWindowClosesAfterTwelveTicks)
{
    Fixture f;
    f.setPattern (0, "MODE_FULL_CHORD 0|-|-|-");
    f.start (1, { 60 });

    // Tick 12 is the last tick at which a late note still joins, and the window counter reads 0
    // after it.
    const auto events = f.run (0, 12, [&] (juce::int64 t)
    {
        if (t == 12)
            f.sequencer.addInputNote (67, 127);
    });

    EXPECT_EQ (events, (std::vector<Event> { on (0, 60), on (12, 67) }));
    EXPECT_EQ (f.sequencer.lateInputNoteTicksLeft, 0);
}

TEST (SequencerNotes, StopAllNotesEndsEveryPatternAndDropsNothingSilently)
{
    Fixture f;
    f.setPattern (0, "0|-");
    // The second pattern plays 67, the chord's third note, on channel 5; the off for 67 must keep
    // that channel.
    f.setPattern (1, "2|-", -1)->channel = 5;
    f.start (1, { 60, 64, 67 });
    f.run (0, 0);

    f.output.clearQuick();
    f.sequencer.stopAllNotes (f.output, 3.0);
    std::vector<Event> ends;
    f.collect (9, ends);

    // The expectations require every note-off to carry a lead of 2.0 when stopAllNotes is given
    // 3.0.
    EXPECT_EQ (ends, (std::vector<Event> { off (9, 60), off (9, 67, 5) }));
    for (auto& e : ends)
        EXPECT_DOUBLE_EQ (e.lead, 2.0);
    EXPECT_EQ (f.sequencer.getNumPlayingNotes (f.idOf (0)), 0);
}

TEST (SequencerNotes, StopNonChordNotesKeepsChordNotesForLater)
{
    Fixture f;
    f.setPattern (0, "0|-");
    f.start (1, { 72 });
    const int id = f.idOf (0);

    f.sequencer.createNoteOnMessage (id, 60, 100, f.output, 0.0);
    f.sequencer.createNoteOnMessage (id, 62, 100, f.output, 0.0);

    f.output.clearQuick();
    // Passing true ends only notes outside the held chord's pitch classes: 62 ends, while 60,
    // which shares C with the held 72, is kept.
    f.sequencer.stopAllNotesForPatternId (id, f.output, 0.0, true);
    std::vector<Event> first;
    f.collect (1, first);
    EXPECT_EQ (first, (std::vector<Event> { off (1, 62) }));

    // 60 shares its pitch class with the held 72: it sounds on and still ends with the rest.
    f.output.clearQuick();
    f.sequencer.stopAllNotes (f.output, 0.0);
    std::vector<Event> second;
    f.collect (2, second);
    EXPECT_EQ (second, (std::vector<Event> { off (2, 60) }));
}

TEST (SequencerNotes, MissingPatternSendsOnChannelOne)
{
    Fixture f;
    f.start (1, { 60 });
    // No pattern has id 987654, so the note goes out on channel 1 with pitch and velocity 200 both
    // reduced to 127.
    f.sequencer.createNoteOnMessage (987654, 200, 200, f.output, 0.0);

    std::vector<Event> events;
    f.collect (0, events);
    // Note and velocity are limited to the MIDI range.
    EXPECT_EQ (events, (std::vector<Event> { on (0, 127, 127, 1) }));
}

TEST (SequencerNotes, BadStepValuesGiveNotesInRange)
{
    struct Case { const char* pattern; std::vector<int> notes; };
    // Out-of-range step values and octave shifts are limited to notes 0 to 127 instead of wrapping
    // around or being dropped.
    const Case cases[] = {
        { "99999999999|-", { 127 } },              // far above the chord: the top of the note array
        { "-99999999999|-", { 0 } },
        { "2147483647|-", { 127 } },
        { "MODE_FULL_CHORD 99999999999|-", { 127 } },   // every note raised past the top
        { "MODE_FULL_CHORD -99999999999|-", { 0 } },
        { "0B(100)|-", { 127 } },
        { "0B(-100)|-", { 0 } },
    };

    for (auto& c : cases)
    {
        Fixture f;
        f.setPattern (0, c.pattern);
        f.start (1, { 60, 64, 67 });

        EXPECT_EQ (notesOf (onsAt (f.run (0, 0), 0)), c.notes) << c.pattern;
    }
}

TEST (SequencerNotes, ExtremeEffectCodesStillGiveOneNoteInRange)
{
    for (auto* step : { "0{n(100,2147483647)}", "0{n(100,-2147483648)}", "0{o(100,2147483647)}",
                        "0{o(100,-2147483648)}", "MODE_FULL_CHORD 0{n(100,-2147483648)}" })
    {
        // Twenty runs give the random note and octave draws several chances to reach their
        // extremes.
        for (int run = 0; run < 20; ++run)
        {
            Fixture f;
            f.setPattern (0, juce::String (step) + "|-");
            f.start (1, { 60, 64, 67 });

            const auto ons = onsAt (f.run (0, 0), 0);
            ASSERT_GE (ons.size(), 1u) << step;
            for (auto& e : ons)
            {
                EXPECT_GE (e.note, 0) << step;
                EXPECT_LE (e.note, 127) << step;
            }
        }
    }
}

TEST (SequencerNotes, EmptyNoteArrayPlaysTheOctaveOffset)
{
    Fixture f;
    f.page->scaleModel.setScaleNoteJumpArray ({});
    ASSERT_TRUE (f.page->scaleModel.getInitialArray().isEmpty());
    // With no scale degrees, "0B" gives only its octave offset, 12, and step "3" gives 0.
    f.setPattern (0, "0B|3|-")->mode = 3;   // scale notes of a scale without degrees
    f.start (1, { 60, 64, 67 });

    EXPECT_EQ (Fixture::onsOnly (f.run (0, 30)), (std::vector<Event> { on (0, 12), on (24, 0) }));
}

TEST (SequencerNotes, EmptyChordMakesNoNote)
{
    Fixture f;
    f.setPattern (0, "MODE_FULL_CHORD 0|1|-");
    f.start (1, {});
    EXPECT_TRUE (f.run (0, 50).empty());
}

TEST (SequencerNotes, RepeatedNotesThatNeverEndStayBounded)
{
    Fixture f;
    f.setPattern (0, "0{r(100)}");   // one step that keeps every previous note sounding
    f.start (1, { 60, 64, 67 });

    // One step every 24 ticks, from tick 0 to tick 9600, gives 401 note-ons.
    const auto events = f.run (0, 24 * 400);
    EXPECT_EQ (Fixture::onsOnly (events).size(), 401u);
    // Repeated steps never end a note, but the pattern's count of playing notes stays within
    // maxNotesPerPattern.
    EXPECT_LE (f.sequencer.getNumPlayingNotes (f.idOf (0)), Sequencer::maxNotesPerPattern);

    f.output.clearQuick();
    f.sequencer.stopAllNotes (f.output, 0.0);
    ASSERT_GE (f.output.size(), 1);
    // Every note-off that stopAllNotes sends is for 60, the only pitch this pattern plays.
    for (auto& m : f.output)
        EXPECT_TRUE (m.message.isNoteOff() && m.message.getNoteNumber() == 60);
}
