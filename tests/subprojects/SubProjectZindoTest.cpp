// The rhythm sub-project: its parameters and the rhythm rules.
#include "subprojects/SubProjectTestSupport.h"

#include <juce_cryptography/juce_cryptography.h>
#include <set>

using subtest::activePatterns;
using subtest::notesIn;
using subtest::stepsOf;
using subtest::velocitiesOf;

namespace
{
struct SubProjectZindoPage : ::testing::Test
{
    PluginModel model { BuildConfig { "Zindo", "1" } };
    SubProjectZindo& sub = *dynamic_cast<SubProjectZindo*> (model.subProject.get());
    PageModel& page = *model.pages[0];

    std::set<int> lengthsOnPage() const
    {
        std::set<int> lengths;
        for (auto* p : activePatterns (page))
            lengths.insert (p->length);
        return lengths;
    }
};
}

TEST (SubProjectZindoRules, HitsAreSpreadEvenlyAndStartTheRhythm)
{
    // Each case is steps, hits and the expected rhythm, with "0" for a hit and "-" for a rest. In
    // every case the first hit sits on step 0. For 8 steps and 3 hits the hits land on steps 0, 3
    // and 5, which leaves gaps of 3, 2 and 3.
    const std::tuple<int, int, const char*> cases[] = {
        { 8, 3, "0|-|-|0|-|0|-|-" }, { 4, 1, "0|-|-|-" }, { 4, 2, "0|-|0|-" }, { 3, 2, "0|0|-" },
        { 5, 2, "0|-|0|-|-" }, { 1, 1, "0" }, { 6, 5, "0|0|0|0|0|-" } };

    for (const auto& [steps, hits, expected] : cases)
        EXPECT_EQ (SubProjectZindo::spreadHits (steps, hits), juce::String (expected)) << steps << " " << hits;
}

TEST (SubProjectZindoRules, StepCountsOfTheLengthOptions)
{
    // Each case is length type, note type, maxLength, the drawn length and the step count
    // expected. "Only even" rounds an odd length up, so 5 gives 6, and 3 gives 4 even above a
    // maxLength of 3. Under four to the floor the same length 5 gives 4, 8 or 16 for maxLength 7,
    // 12 or 16. Triplet notes give 3, 6 or 12 instead.
    const std::tuple<const char*, const char*, int, int, int> cases[] = {
        { "All", "1/16", 12, 7, 7 },
        { "Only even", "1/16", 12, 5, 6 }, { "Only even", "1/16", 12, 6, 6 }, { "Only even", "1/16", 3, 3, 4 },
        { "Only four to the floor", "1/16", 7, 5, 4 },
        { "Only four to the floor", "1/16", 12, 4, 4 }, { "Only four to the floor", "1/16", 12, 5, 8 },
        { "Only four to the floor", "1/16", 16, 3, 4 }, { "Only four to the floor", "1/16", 16, 4, 8 },
        { "Only four to the floor", "1/16", 16, 5, 16 },
        { "Only four to the floor", "1/8 T", 12, 3, 3 }, { "Only four to the floor", "1/8 T", 12, 4, 6 },
        { "Only four to the floor", "1/8 T", 12, 6, 6 }, { "Only four to the floor", "1/8 T", 12, 7, 12 },
        { "Only four to the floor", "1/32 T", 16, 16, 12 } };

    for (const auto& [type, noteType, maxLength, length, expected] : cases)
        EXPECT_EQ (SubProjectZindo::getStepCount (type, noteType, maxLength, length), expected)
            << type << " " << noteType << " M=" << maxLength << " L=" << length;
}

TEST (SubProjectZindoRules, NoteTypes)
{
    // Each case is a note type, its ticks per step and its off-beat shift in steps. The unknown
    // name "quarter" gets the same values as "1/16".
    const std::tuple<const char*, int, int> cases[] = {
        { "1/8", 48, 1 }, { "1/8 T", 32, 1 }, { "1/16", 24, 2 }, { "1/16 T", 16, 2 },
        { "1/32", 12, 4 }, { "1/32 T", 8, 4 }, { "quarter", 24, 2 } };

    for (const auto& [type, ticks, shift] : cases)
    {
        EXPECT_EQ (SubProjectZindo::getTicksForNoteType (type), ticks) << type;
        EXPECT_EQ (SubProjectZindo::getOffBeatShiftForNoteType (type), shift) << type;
    }
}

TEST_F (SubProjectZindoPage, ConstructionGeneratesEveryPageWithTheDefaults)
{
    EXPECT_EQ (sub.getProjectName(), "zindo");
    EXPECT_EQ (sub.preferredEditorWidth, 900);
    EXPECT_EQ (sub.preferredEditorHeight, 465);
    ASSERT_EQ (sub.parameters.size(), 8);
    // The checksum text names all eight parameters in a fixed order, each with its default.
    EXPECT_EQ (sub.getChecksumText (-1),
               "velocity: 0; maxLength: 12; offBeatProbability: 0; lengthType: All; noteDuration: 2; "
               "deterministic: Always same output; noteLength: 1/16; dropOutFactor: 0; ");
    EXPECT_EQ (sub.getChecksumForParameters (-1), "64c15ad2b1f17bb58b612ca128c7a481");

    for (auto* p : model.pages)
    {
        EXPECT_TRUE (p->subProjectGeneratedDataBefore);
        EXPECT_EQ (activePatterns (*p).size(), 30);
        EXPECT_EQ (p->patternTriggerType, 0);
        EXPECT_EQ (p->deterministicFactor, 1234);
        // Each page records the checksum of the default parameters, so construction has already
        // generated every page with them.
        EXPECT_EQ (sub.getLastGenerateChecksum (p->index), "64c15ad2b1f17bb58b612ca128c7a481");
    }

    const auto patterns = activePatterns (page);
    EXPECT_EQ (patterns[0]->length, 12);   // the first rhythm is as long as the maximum

    for (auto* p : patterns)
    {
        EXPECT_GE (p->length, 3);
        EXPECT_LE (p->length, 12);
        EXPECT_EQ (p->repeat, -2);
        EXPECT_EQ (p->mode, 1);
        EXPECT_EQ (p->noteLength, 24);
        EXPECT_EQ (p->channel, 1);
        // Every rhythm has at least one hit and at least one rest.
        EXPECT_GE (notesIn (*p), 1);
        EXPECT_LT (notesIn (*p), p->length);
        EXPECT_TRUE (p->steps[0]->isNote) << stepsOf (*p);   // no off-beat shift by default

        // Note duration 2: a stop two steps after a note with two empty steps behind it.
        for (int i = 0; i + 2 < p->length; ++i)
            if (p->steps[i]->isNote && ! p->steps[i + 1]->isNote && ! p->steps[i + 2]->isNote)
                EXPECT_TRUE (p->steps[i + 1]->isEmpty && p->steps[i + 2]->isStop) << stepsOf (*p);

        // At the default velocity of 0, every note stays at full velocity.
        for (double v : velocitiesOf (*p))
            EXPECT_EQ (v, 1.0);
    }
}

TEST_F (SubProjectZindoPage, LengthOptionsAndNoteTypes)
{
    // allowed is the set of lengths a pattern may get, and ticks is the note length each pattern
    // must carry.
    struct Case { const char* type; const char* noteType; int maxLength; std::set<int> allowed; int ticks; };
    const Case cases[] = {
        { "All", "1/16", 3, { 3 }, 24 },
        { "Only even", "1/8", 12, { 4, 6, 8, 10, 12 }, 48 },
        { "Only four to the floor", "1/16", 12, { 4, 8 }, 24 },
        { "Only four to the floor", "1/32", 16, { 4, 8, 16 }, 12 },
        { "Only four to the floor", "1/8 T", 12, { 3, 6, 12 }, 32 } };

    for (const auto& c : cases)
    {
        // The last argument is false here, unlike the true in AParameterChangeRegeneratesThePage,
        // so the test calls generate itself.
        sub.lengthType.setValue (c.type, -1, false);
        sub.noteLength.setValue (c.noteType, -1, false);
        sub.maxLength.setValue (c.maxLength, -1, false);
        sub.generate();

        for (auto* p : activePatterns (page))
        {
            // Every length drawn must be one of the allowed ones, and the check runs for each
            // active pattern of the page.
            EXPECT_EQ (c.allowed.count (p->length), 1u) << c.type << " " << c.noteType << " length " << p->length;
            EXPECT_EQ (p->noteLength, c.ticks) << c.noteType;
        }
    }
}

TEST_F (SubProjectZindoPage, MaxLengthThreeGivesThreeStepsWithOneOrTwoHits)
{
    sub.maxLength.setValue (3, -1, false);
    sub.noteDuration.setValue (1, -1, false);
    sub.generate();

    for (auto* p : activePatterns (page))
    {
        EXPECT_EQ (p->length, 3);
        // With note duration 1, "#" is the stop written one step after a hit. One hit gives
        // "0|#|-" and two hits give "0|0|#".
        EXPECT_TRUE (stepsOf (*p) == "0|#|-" || stepsOf (*p) == "0|0|#") << stepsOf (*p);
    }
}

TEST_F (SubProjectZindoPage, ThinningLeavesOneOfTwoHitsAndSparesASingleOne)
{
    // With three steps a rhythm has one or two hits: 0.5 removes one of two, none of one.
    sub.maxLength.setValue (3, -1, false);
    sub.noteDuration.setValue (1, -1, false);
    sub.dropOutFactor.setValue (0.5, -1, false);
    sub.generate();

    for (auto* p : activePatterns (page))
    {
        EXPECT_EQ (notesIn (*p), 1) << stepsOf (*p);
        // The hit that survives is the one on step 0.
        EXPECT_TRUE (p->steps[0]->isNote) << stepsOf (*p);
    }
}

TEST_F (SubProjectZindoPage, OffBeatProbabilityOneShiftsEveryRhythm)
{
    // The shifts match the NoteTypes table: 2 for 1/16, 1 for 1/8 and 4 for 1/32 T.
    for (const auto& [noteType, shift] : { std::pair<const char*, int> { "1/16", 2 }, { "1/8", 1 }, { "1/32 T", 4 } })
    {
        sub.offBeatProbability.setValue (1.0, -1, false);
        sub.noteLength.setValue (noteType, -1, false);
        // At probability 1 every rhythm is shifted. The modulo wraps the shift for a rhythm
        // shorter than it.
        sub.generate();

        // The first hit, on step 0 before the shift, now sits shift steps later.
        for (auto* p : activePatterns (page))
            EXPECT_TRUE (p->steps[shift % p->length]->isNote) << noteType << " " << stepsOf (*p);
    }
}

TEST_F (SubProjectZindoPage, VelocityRangeKeepsTheLoudestNoteAtFullVelocity)
{
    // A velocity of 0.5 lets notes vary below full velocity.
    sub.velocity.setValue (0.5, -1, false);
    sub.generate();

    int varied = 0;

    for (auto* p : activePatterns (page))
    {
        const auto v = velocitiesOf (*p);
        ASSERT_FALSE (v.isEmpty());
        double loudest = 0.0;

        for (double x : v)
        {
            // 0.02 is the lowest velocity this range may produce.
            EXPECT_GE (x, 0.02);
            EXPECT_LE (x, 1.0);
            loudest = juce::jmax (loudest, x);
            varied += x < 1.0 ? 1 : 0;
        }

        // The loudest note of each rhythm stays at 1.0 whatever the range.
        EXPECT_DOUBLE_EQ (loudest, 1.0);
    }

    // Counted over the whole page, at least one note must fall below 1.0, which shows the range
    // took effect.
    EXPECT_GT (varied, 0);
}

TEST_F (SubProjectZindoPage, InputMappingSetsTheDeterministicFactor)
{
    // "Randomize output each time" maps to a deterministic factor of -1, and "Always same output"
    // maps to 1234.
    sub.deterministic.setValue ("Randomize output each time", -1, false);
    sub.generate();
    EXPECT_EQ (page.deterministicFactor, -1);

    sub.deterministic.setValue ("Always same output", -1, false);
    sub.generate();
    EXPECT_EQ (page.deterministicFactor, 1234);
}

TEST_F (SubProjectZindoPage, EveryGenerationDrawsFreshRhythms)
{
    // Joins the step strings of all active patterns, so any change in any rhythm changes the
    // result.
    auto rhythms = [this]
    {
        juce::StringArray all;
        for (auto* p : activePatterns (page))
            all.add (stepsOf (*p));
        return all.joinIntoString ("/");
    };

    sub.generate();
    const auto first = rhythms();
    sub.generateNewVariation();
    // A new variation must change at least one rhythm on the page.
    EXPECT_NE (rhythms(), first);
    EXPECT_EQ (sub.getSeedForPage (0), 42);   // the seeds are not used
}

TEST_F (SubProjectZindoPage, OutOfRangeValuesFromAPageFileStayWithinTheRanges)
{
    const std::tuple<const char*, const char*, int, int> cases[] = {
        // maxLength, other attribute, lowest and highest length
        { "1000", "dropOutFactor", 3, 16 },
        { "-5", "noteDuration", 3, 3 },
        { "abc", "velocity", 3, 3 } };

    for (const auto& [maxLength, other, lowest, highest] : cases)
    {
        auto xml = sub.getXmlForPage (0);
        // maxLength is written as raw text from a page file, so "abc" is not a number.
        xml->setAttribute ("maxLength", maxLength);
        // noteDuration gets "0" and the other attributes get "2.5", which lies past the ranges the
        // tests above use.
        xml->setAttribute (other, juce::String (other) == "noteDuration" ? "0" : "2.5");
        // Loading must succeed despite these values. The expected lengths show that 1000 ends at
        // 16, while -5 and "abc" end at 3.
        ASSERT_TRUE (sub.setFromXml (*xml, 0));
        sub.generate();

        for (auto* p : activePatterns (page))
        {
            EXPECT_GE (p->length, lowest) << maxLength;
            EXPECT_LE (p->length, highest) << maxLength;
            EXPECT_GE (notesIn (*p), 1) << maxLength;
        }
    }
}

TEST_F (SubProjectZindoPage, AParameterChangeRegeneratesThePage)
{
    // Settling first keeps messages from earlier generation out of the recorder.
    subtest::settle (sub);
    testenv::MessageRecorder messages (sub);

    // Passing true notifies, so the sub-project regenerates the page on its own without a call to
    // generate.
    sub.maxLength.setValue (3, -1, true);
    subtest::waitForRegenerationVerdict (messages);

    // The single change must raise exactly one changed-parameters message.
    EXPECT_EQ (messages.count (SubProject::changedParametersMessage), 1);
    EXPECT_EQ (lengthsOnPage(), std::set<int> { 3 });
    // After regeneration the page's last checksum matches its current parameters.
    EXPECT_EQ (sub.getLastGenerateChecksum (0), sub.getChecksumForParameters (0));
}
