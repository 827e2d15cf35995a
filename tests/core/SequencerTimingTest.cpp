// The sequencer's life, its choice of patterns and the timing of steps.
#include "core/SequencerTestSupport.h"
#include "core/SequencerPool.h"

#include "generator/GeneratorModel.h"
#include "model/StepData.h"

#include <malloc.h>
#include <set>

using namespace seqtest;

TEST (SequencerTiming, PlaysTheFirstPagePatternOverCMajor)
{
    Fixture f;
    f.setPattern (0, "0|-|1|-|2|-");
    f.start (1, { 60, 64, 67 });

    // Note steps at 0, 48 and 96, the cycle again at 144; each note ends one tick
    // before the next note step (note-offs carry the lead minus 1).
    const std::vector<Event> expected { on (0, 60), off (47, 60), on (48, 64), off (95, 64), on (96, 67),
                                        off (143, 67), on (144, 60) };
    const auto events = f.run (0, 150);

    EXPECT_EQ (events, expected);
    for (auto& e : events)
        EXPECT_DOUBLE_EQ (e.lead, e.on ? 0.0 : -1.0) << e;

    // Chosen again at the cycle boundary without a restart: the step index runs on.
    EXPECT_EQ (f.sequencer.getLastStepIndex (f.idOf (0)), 6);
}

TEST (SequencerTiming, SwingDelaysOddSixteenths)
{
    Fixture f;
    f.setPattern (0, "0|1|2|3|4");
    f.page->swing = 0.66;
    f.start (1, { 60, 64, 67 });

    // trunc(0.66 x 48) = 31: steps at 0, 31, 48, 79, 96; decision ticks one before.
    const std::vector<Event> expected { on (0, 60),  off (30, 60), on (31, 64), off (47, 64), on (48, 67),
                                        off (78, 67), on (79, 72), off (95, 72), on (96, 76) };
    EXPECT_EQ (f.run (0, 100), expected);
}

TEST (SequencerTiming, SwingTypeDecidesWhichStepLengthSwings)
{
    struct Case { int swingType; int noteLength; juce::int64 secondStep; };
    const Case cases[] = {
        { 16, 48, 48 },   // eighths with a sixteenth grid play straight
        { 8, 48, 63 },    // eighth swing: trunc(0.66 x 96)
        { 16, 64, 64 },   // triplet lengths never swing
    };

    for (auto c : cases)
    {
        Fixture f;
        f.setPattern (0, "0|1|2|3")->noteLength = c.noteLength;
        f.page->swing = 0.66;
        f.page->swingType = c.swingType;
        f.start (1, { 60, 64, 67 });

        const auto ons = Fixture::onsOnly (f.run (0, c.secondStep + 1));
        ASSERT_EQ (ons.size(), 2u) << c.swingType << "/" << c.noteLength;
        EXPECT_EQ (ons[1], on (c.secondStep, 64)) << c.swingType << "/" << c.noteLength;
    }
}

TEST (SequencerTiming, ShortStepsDivideTheSwungGrid)
{
    Fixture f;
    f.setPattern (0, "0|-|-|-|-|-|-|-")->noteLength = 12;
    f.page->swing = 0.66;
    f.start (1, { 60 });

    // Grid points 0, 31, 48, 79, 96: each interval is split in two.
    std::vector<juce::int64> stepTicks;
    for (juce::int64 t = 0; t < 96; ++t)
    {
        const int before = f.sequencer.getLastStepIndex (f.idOf (0));
        f.run (t, t);
        if (f.sequencer.getLastStepIndex (f.idOf (0)) != before)
            stepTicks.push_back (t);
    }

    EXPECT_EQ (stepTicks, (std::vector<juce::int64> { 0, 15, 31, 39, 48, 63, 79, 87 }));
}

TEST (SequencerTiming, DoubleSpeedHalvesTheStepLength)
{
    Fixture f;
    f.setPattern (0, "0|1|2|3");
    f.page->speedModificator = 2.0;
    f.start (1, { 60, 64, 67 });

    // 12 ticks a step, straight grid: steps at 0, 12, 24, 36.
    const std::vector<Event> expected { on (0, 60), off (11, 60), on (12, 64), off (23, 64), on (24, 67),
                                        off (35, 67), on (36, 72) };
    EXPECT_EQ (f.run (0, 40), expected);
}

TEST (SequencerTiming, StartDelayWaitsForTheRestOfTheChord)
{
    struct Case { double tempo; int delay; };

    for (auto c : { Case { 120.0, 12 }, Case { 80.0, 8 } })
    {
        Fixture f;
        f.hostPlays (false, c.tempo);
        f.setPattern (0, "0|1|2|3");
        f.start (1, { 60 });

        const auto events = f.run (0, c.delay, [&] (juce::int64 t)
        {
            if (t == 3)
                f.sequencer.addInputNote (64, 127);
        });

        // Nothing during the wait; then the whole wait at once, each tick with its lead.
        ASSERT_EQ (events.size(), 1u) << c.tempo;
        EXPECT_EQ (events[0], on (c.delay, 60));
        EXPECT_DOUBLE_EQ (events[0].lead, c.delay);

        // The note that came during the wait is part of the chord: note value 1 is 64.
        const auto later = f.run (c.delay + 1, 24);
        EXPECT_EQ (later.back(), on (24, 64)) << c.tempo;
    }
}

TEST (SequencerTiming, StartDelayEndsWhenTheClockJumpsPastIt)
{
    Fixture f;
    f.hostPlays (false);
    f.setPattern (0, "0|1");
    f.start (1, { 60 });

    EXPECT_TRUE (f.run (0, 0).empty());
    const auto events = f.run (40, 40);

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0], on (40, 60));
    EXPECT_DOUBLE_EQ (events[0].lead, 12.0);
}

TEST (SequencerTiming, NoStartDelayForSingleNoteSequencers)
{
    Fixture f;
    f.hostPlays (false);
    f.setPattern (0, "0|1");
    f.start (0, { 64 });

    EXPECT_EQ (f.run (0, 0), (std::vector<Event> { on (0, 64) }));
}

TEST (SequencerTiming, PageWithoutPatternsRetriesEveryTick)
{
    Fixture f;
    f.start (1, { 60 });

    EXPECT_TRUE (f.run (0, 5).empty());
    EXPECT_TRUE (f.sequencer.choosePatternPending);

    f.setPattern (0, "0|-");
    EXPECT_EQ (f.run (6, 6), (std::vector<Event> { on (6, 60) }));
}

TEST (SequencerChoice, WeightZeroIsNeverChosen)
{
    for (int run = 0; run < 20; ++run)
    {
        Fixture f;
        f.setPattern (0, "0|-")->weight = 0;
        f.setPattern (1, "1|-");
        f.start (1, { 60, 64, 67 });

        // Repeat 0: a new choice after every cycle of two steps.
        const auto ons = Fixture::onsOnly (f.run (0, 200));
        ASSERT_FALSE (ons.empty());
        for (auto& e : ons)
            EXPECT_EQ (e.note, 64);
    }
}

TEST (SequencerChoice, ZeroWeightsChooseEitherPattern)
{
    std::set<int> chosen;

    for (int run = 0; run < 40; ++run)
    {
        Fixture f;
        f.setPattern (0, "0|-")->weight = 0;
        f.setPattern (1, "1|-")->weight = 0;
        f.start (1, { 60, 64, 67 });
        f.run (0, 0);
        chosen.insert (f.sequencer.currentPatternId == f.idOf (0) ? 0 : 1);
    }

    EXPECT_EQ (chosen, (std::set<int> { 0, 1 }));
}

TEST (SequencerChoice, DeterministicFactorRepeatsTheChoice)
{
    // x = (d x lowest x 9337) mod S, or mod n without weights (never negative).
    struct Case { int factor; int lowest; int weightA; int weightB; int expectedSlot; };
    const Case cases[] = {
        { 1234, 60, 10, 10, 0 },   // 691311480 mod 20 = 0
        { 1, 61, 10, 10, 1 },      // 569557 mod 20 = 17
        { 1, 61, 0, 0, 1 },        // 569557 mod 2 = 1
        { -5, 61, 10, 10, 0 },     // -2847785 mod 20 = -5: below the first weight
        { -5, 61, 0, 0, 1 },       // -2847785 taken as 1 of 0 .. 1
        { -5, 60, 0, 0, 0 },       // -2801100 taken as 0
    };

    for (auto c : cases)
    {
        for (int run = 0; run < 5; ++run)
        {
            Fixture f;
            f.setPattern (0, "0|-")->weight = c.weightA;
            f.setPattern (1, "1|-")->weight = c.weightB;
            f.page->deterministicFactor = c.factor;
            f.start (1, { c.lowest, 72 });
            f.run (0, 0);
            EXPECT_EQ (f.sequencer.currentPatternId, f.idOf (c.expectedSlot)) << c.factor << " " << c.lowest;
        }
    }
}

TEST (SequencerChoice, StartHereWinsOnlyTheFirstChoice)
{
    Fixture f;
    f.setPattern (0, "0|-")->weight = 0;
    f.setPattern (1, "1|-")->weight = 0;
    auto* third = f.setPattern (2, "2|-");
    third->weight = 0;
    third->startHere = 1;
    f.start (1, { 60, 64, 67 });

    f.run (0, 0);
    EXPECT_EQ (f.sequencer.currentPatternId, f.idOf (2));

    // Later choices (every cycle, repeat 0) take all three: over many cycles each shows up.
    std::set<int> seen;
    for (auto& e : Fixture::onsOnly (f.run (1, 48 * 60)))
        seen.insert (e.note);
    EXPECT_EQ (seen, (std::set<int> { 60, 64, 67 }));
}

TEST (SequencerChoice, GroupTakesTheActiveChildrenUpToTheNextTopLevelPattern)
{
    Fixture f;
    f.setPattern (1, "0|-");
    f.setPattern (2, "1|-", -1);
    f.setPattern (3, "2|-", -1)->setActive (0, true);
    f.setPattern (4, "2|-", -1);
    f.setPattern (5, "0", 0)->setActive (0, true);
    f.setPattern (6, "0|-", -1);
    f.start (1, { 60, 64, 67 });

    f.run (0, 0);
    EXPECT_EQ (f.sequencer.activePatternIds, (juce::Array<int> { f.idOf (1), f.idOf (2), f.idOf (4) }));
}

TEST (SequencerChoice, ChildrenPlayWithTheirOwnStepsAndChannels)
{
    Fixture f;
    f.setPattern (0, "0|-|-|-");
    f.setPattern (1, "2|1", -1)->channel = 2;
    f.start (1, { 60, 64, 67 });

    const std::vector<Event> expected { on (0, 60), on (0, 67, 100, 2), off (23, 67, 2), on (24, 64, 100, 2),
                                        off (47, 64, 2), on (48, 67, 100, 2) };
    EXPECT_EQ (f.run (0, 48), expected);
}

TEST (SequencerRepeat, RepeatValuesDecideWhenToChooseAgain)
{
    // A (start here, weight 0) "0|-" with the given repeat; B "2|-" weight 10. On the first
    // tick A is chosen; any later choice gives B.
    struct Case { int repeat; juce::int64 firstB; };
    const Case cases[] = {
        { 0, 48 },     // one cycle of 48 ticks
        { 1, 96 },     // two cycles
        { 3, 192 },
        { -2, -1 },    // forever
    };

    for (auto c : cases)
    {
        Fixture f;
        auto* a = f.setPattern (0, "0|-");
        a->weight = 0;
        a->startHere = 1;
        a->repeat = c.repeat;
        f.setPattern (1, "2|-");
        f.start (1, { 60, 64, 67 });

        juce::int64 firstB = -1;
        for (auto& e : Fixture::onsOnly (f.run (0, 300)))
            if (e.note == 67 && firstB < 0)
                firstB = e.tick;

        EXPECT_EQ (firstB, c.firstB) << c.repeat;
    }
}

TEST (SequencerRepeat, PlayOnceStaysSilentAfterItsCycle)
{
    Fixture f;
    f.setPattern (0, "0|1|2|3")->repeat = -1;
    f.start (1, { 60, 64, 67 });

    const std::vector<Event> expected { on (0, 60), off (23, 60), on (24, 64), off (47, 64), on (48, 67),
                                        off (71, 67), on (72, 72) };
    EXPECT_EQ (f.run (0, 300), expected);
    EXPECT_EQ (f.sequencer.getLastStepIndex (f.idOf (0)), 3);
}

TEST (SequencerRepeat, ANewPatternEndsTheOldNotesAndStartsFromItsFirstStep)
{
    Fixture f;
    auto* a = f.setPattern (0, "-|0|-");
    a->weight = 0;
    a->startHere = 1;
    f.setPattern (1, "-|1|-")->weight = 10;
    f.start (1, { 60, 64, 67 });

    // A's next cycle starts with an empty step, so its 60 still sounds when B is chosen
    // at 72; B restarts there with its empty first step and has its note step at 96.
    const std::vector<Event> expected { on (24, 60), off (72, 60), on (96, 64) };
    EXPECT_EQ (f.run (0, 100), expected);
}

TEST (SequencerLifecycle, StepLightsFollowThePlayedStep)
{
    Fixture f;
    auto* p = f.setPattern (0, "0|-|1|-");
    f.start (1, { 60, 64, 67 });

    f.run (0, 24);
    EXPECT_EQ (p->steps[0]->activityLight.load(), 0);
    EXPECT_EQ (p->steps[1]->activityLight.load(), 1);
    EXPECT_EQ (f.sequencer.getLitStep (p), p->steps[1]);

    f.sequencer.release();
    EXPECT_EQ (p->steps[1]->activityLight.load(), 0);
}

// A pool made up front (the instance's) and pools that make their sequencers when first
// needed (a render context's) hand out the same: reset sequencers up to the capacity,
// released ones again before making new ones.
TEST (SequencerLifecycle, PoolHandsOutResetSequencersUntilEmpty)
{
    for (const int madeUpFront : { SequencerPool::capacity, 0, 3 })
    {
        SCOPED_TRACE (madeUpFront);
        Fixture f;
        SequencerPool pool (madeUpFront);
        EXPECT_EQ (pool.getNumMade(), madeUpFront);
        EXPECT_EQ (pool.getNumFree(), SequencerPool::capacity);
        std::vector<Sequencer*> taken;

        for (int i = 0; i < SequencerPool::capacity; ++i)
        {
            auto* s = pool.acquire (&f.model, f.page, 1, 7, 90);
            ASSERT_NE (s, nullptr);
            taken.push_back (s);
            EXPECT_EQ (pool.getNumMade(), juce::jmax (madeUpFront, i + 1));
        }

        EXPECT_EQ (std::set<Sequencer*> (taken.begin(), taken.end()).size(), taken.size());
        EXPECT_EQ (pool.acquire (&f.model, f.page, 1, 7, 90), nullptr);
        EXPECT_EQ (pool.getNumFree(), 0);

        auto* s = taken.back();
        s->addInputNote (60, 127);
        juce::Array<MidiMessageOwner> out;
        f.setPattern (0, "0|-");
        s->processNewTick (7, out);
        EXPECT_FALSE (s->isFirstTick);

        pool.release (s);
        pool.release (s);   // a second release is ignored
        EXPECT_EQ (pool.getNumFree(), 1);

        auto* again = pool.acquire (&f.model, f.page, 2, 11, 33);
        ASSERT_EQ (again, s);
        EXPECT_TRUE (again->inputNotes.isEmpty());
        EXPECT_TRUE (again->isFirstTick);
        EXPECT_TRUE (again->choosePatternPending);
        EXPECT_EQ (again->patternTriggerType, 2);
        EXPECT_EQ (again->startTick, 11);
        EXPECT_EQ ((int) again->velocity, 33);
        EXPECT_EQ (again->currentPatternId, -42);
        EXPECT_EQ (again->getNumPlayingNotes (f.idOf (0)), 0);
        EXPECT_FALSE (again->stopped);

        for (auto* t : taken)
            pool.release (t);
    }

    // A released sequencer is handed out again before a new one is made.
    Fixture f;
    SequencerPool lazy (0);
    auto* first = lazy.acquire (&f.model, f.page, 1, 0, 100);
    lazy.release (first);
    EXPECT_EQ (lazy.acquire (&f.model, f.page, 1, 0, 100), first);
    EXPECT_EQ (lazy.getNumMade(), 1);
}

TEST (SequencerLifecycle, InputNotesStaySortedAndContinuousVelocityFollowsTheNote)
{
    Fixture f;
    f.start (2, {});
    f.sequencer.addInputNote (67, 40);
    f.sequencer.addInputNote (60, 50);
    EXPECT_EQ (f.sequencer.inputNotes, (juce::Array<int> { 60, 67 }));
    EXPECT_EQ ((int) f.sequencer.velocity, 50);
    EXPECT_EQ (f.sequencer.inputNotesChanged, 1);

    f.start (1, {}, 90);
    f.sequencer.addInputNote (64, 127);
    EXPECT_EQ ((int) f.sequencer.velocity, 90);
}

TEST (SequencerLifecycle, ZeroStepLengthPlaysEveryTickWithoutStalling)
{
    for (auto speed : { 4.0, 0.0 })
    {
        Fixture f;
        f.setPattern (0, "0|1")->noteLength = 2;
        f.page->speedModificator = speed;   // 2 / 4 truncates to 0 ticks; 0 is no speed at all
        f.start (1, { 60, 64, 67 });

        const auto ons = Fixture::onsOnly (f.run (0, 3));
        if (speed == 0.0)
        {
            // A speed of 0 counts as 1: 2-tick steps.
            EXPECT_EQ (ons, (std::vector<Event> { on (0, 60), on (2, 64) }));
        }
        else
        {
            EXPECT_EQ (ons, (std::vector<Event> { on (0, 60), on (1, 64), on (2, 60), on (3, 64) }));
        }
    }
}

TEST (SequencerRandom, PseudoRandomBytesComeTwiceThenFresh)
{
    Fixture f;
    f.start (1, { 60 });

    const auto first = f.sequencer.getPseudoRandomNumber (5, 1000, 424242);
    EXPECT_EQ (f.sequencer.getPseudoRandomNumber (5, 1000, 424242), first);
    // The key is the sum: another split of the same sum hits the same cache entry.
    const auto other = f.sequencer.getPseudoRandomNumber (6, 999, 424242);
    EXPECT_EQ (f.sequencer.getPseudoRandomNumber (5, 1000, 424242), other);

    // Many bytes asked once never make the cache grow without bound, and the newest
    // bytes are still there.
    for (int i = 0; i < 10000; ++i)
        f.sequencer.getPseudoRandomNumber (i, 0, 171717);
    const auto fresh = f.sequencer.getPseudoRandomNumber (50000, 0, 1);
    EXPECT_EQ (f.sequencer.getPseudoRandomNumber (50000, 0, 1), fresh);
}

TEST (SequencerRandom, RepeatableSeedsForTheOfflineIdentities)
{
    // seed = (9859 i + 9257 z + h) mod 99241 in 32 bits; the byte is the top of one step of
    // the 48-bit generator. Worked out: (0, 424242, 0) -> seed -71197 -> 159;
    // (3, 171717, 0) -> 70749 -> 86; (5, 424242, 777) -> -21125 -> 27.
    struct Case { int i; int salt; int h; int byte; };
    const Case cases[] = { { 0, 424242, 0, 159 }, { 3, 171717, 0, 86 }, { 5, 424242, 777, 27 } };

    for (auto c : cases)
    {
        Fixture f;
        f.model.isOvidaneOrAlverine = true;
        if (c.h != 0)
        {
            f.model.generatorModel = std::make_unique<GeneratorModel> (&f.model.getGeneratorOwner(), &f.model.getRenderModel());
            f.model.generatorModel->setHashCodeForChordsAndScale (c.h);
        }
        f.start (1, { 60 });

        EXPECT_EQ (f.sequencer.getGeneratorChecksum(), c.h);
        // The random id is part of the key only, not of the seed.
        EXPECT_EQ ((int) f.sequencer.getPseudoRandomNumber (c.i, f.sequencer.randomId, c.salt), c.byte) << c.i;
        EXPECT_EQ ((int) f.sequencer.getPseudoRandomNumber (c.i, 17, c.salt), c.byte) << c.i;
    }
}

TEST (SequencerRandom, WithoutGeneratorTheChecksumIsZero)
{
    Fixture f;
    f.start (1, {});
    EXPECT_EQ (f.model.generatorModel, nullptr);
    EXPECT_EQ (f.sequencer.getGeneratorChecksum(), 0);
}

TEST (SequencerLifecycle, StorageIsKeptWhenNotesAreRemoved)
{
    // The model removes input notes directly and strummed notes leave their queue; the
    // storage must stay for the next notes so that the audio thread does not allocate.
    // (A plain juce::Array gives memory back after removals.)
    Fixture f;
    f.setPattern (0, "MODE_FULL_CHORD 0S(10)|-|-|-|-|-|-|-");
    f.start (1, { 60, 64, 67 });

    f.run (0, 100);
    ASSERT_TRUE (f.sequencer.delayedNoteOns.isEmpty());

    for (int n : { 60, 64, 67 })
        f.sequencer.inputNotes.removeAllInstancesOf (n);
    ASSERT_TRUE (f.sequencer.inputNotes.isEmpty());

    EXPECT_GE (malloc_usable_size (f.sequencer.inputNotes.getRawDataPointer()),
               sizeof (int) * Sequencer::maxInputNotes);
    EXPECT_GE (malloc_usable_size (f.sequencer.delayedNoteOns.getRawDataPointer()),
               sizeof (Sequencer::DelayedNoteOn) * Sequencer::maxDelayedNoteOns);
}
