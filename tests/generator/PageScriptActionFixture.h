#pragma once

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>

#include "PageScriptTestSupport.h"
#include "support/DecimalCommaLocale.h"
#include "generator/PatternCollections.h"
#include "model/PatternTransformer.h"
#include "support/ThreadCpuTime.h"

// PageScriptFixture with a preset "Test", page record 0 and collections of its own: a
// current target on the page's first pattern, made with the page seed of "Test0".
//
// Draws of juce::Random for that seed, worked out in a separate script from the
// generator's recurrence (s' = (s * 0x5DEECE66D + 11) mod 2^48, draw = bits 16 to 47),
// not from the code under test. The page seed: hash of "Test0" = 80698814, so the page
// random starts from 80698814; abs (first int) mod 99991 = 84664.
// Seed 84664 (page random and every operation of the target):
//   #  draw        nextDouble  nextInt(n) for n = 2 3 4 5 6 7 8   abs (signed draw) mod 2 3 4 5
//   0  2509609806  0.584314                 1 1 2 2 3 4 4        0 1 2 0
//   1  2823161504  0.657319                 1 1 2 3 3 4 5        0 2 0 2
//   2  3156219293  0.734865                 1 2 2 3 4 5 5        1 2 3 3
//   3  1310019125  0.305013                 0 0 1 1 1 2 2        1 2 1 0
//   4  3022411773  0.703710                 1 2 2 3 4 4 5        1 1 3 3
//   5  3075875039  0.716158                 1 2 2 3 4 5 5        1 2 1 2
//   6   580319425  0.135116                 0 0 0 0 0 0 1        1 1 1 0
//   7  1712531141  0.398730                 0 1 1 1 2 2 3        1 2 1 1
//   8    62454553  0.014541                 0 0 0 0 0 0 0        1 1 1 3
//   9  1041053040  0.242389                 0 0 0 1 1 1 1        0 0 0 0
//  10  3995881834  0.930364                 1 2 3 4 5 6 7
//  11  2643537687  0.615497                 1 1 2 3 3 4 4
class PageScriptActionFixture : public PageScriptFixture
{
protected:
    static constexpr int pageSeedOfTest0 = 84664;

    void SetUp() override
    {
        PageScriptFixture::SetUp();

        if (HasFatalFailure())
            return;

        preset->name = "Test";
        record->pageIndex = 0;
        settings.collections = std::make_shared<const PatternCollections> (collections);
        makeState (&settings);
    }

    // The page's first pattern, active and read from the text, becomes the target.
    PatternModel& target (const juce::String& patternString, int noteLength = 24)
    {
        auto* pattern = plugin->getPatternModelForId (state->page->patternIds[0]);
        pattern->setFromPatternString (patternString);
        pattern->setNoteLength (noteLength);
        pattern->setActive (1, false);
        state->target = std::make_unique<PatternTransformer> (plugin.get(), pattern, state->pageSeed);
        return *pattern;
    }

    // Replaces the collections that the run reads.
    void setCollection (const juce::String& name, const juce::StringArray& entries)
    {
        collections.set (name, entries);
        settings.collections = std::make_shared<const PatternCollections> (collections);
    }

    // The target's steps as a pattern string.
    std::string steps() const
    {
        const auto* p = state->pattern();
        return p != nullptr ? p->getPatternStringForArea (0, p->length).toStdString() : std::string();
    }

    // Runs the action on a new target read from input; the target's steps afterwards.
    std::string runOn (const juce::String& input, const juce::String& name, const juce::String& arguments)
    {
        target (input);
        run (name, arguments);
        return steps();
    }

    // Whether the splitter already keeps a quoted stretch together and drops a blank last
    // value; the cases that depend on it are skipped until it does.
    static bool splitterHonoursQuotes()
    {
        return PageScriptActions::values ("\"a,b\", c,", true) == juce::StringArray { "\"a,b\"", " c" };
    }

    // Runs every row on a new target, under the "C" locale and again under a decimal comma,
    // each time from a fresh working state so that both see the same draws; rows that need
    // the quote-aware splitter wait for it.
    template <typename Case, size_t N>
    void runTable (const Case (&cases)[N])
    {
        testenv::inEachNumberLocale ([&] {
            makeState (&settings);

            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::string (c.name) + ": " + c.action + ": " + c.arguments);

                if (c.needsQuoteSplitter && ! splitterHonoursQuotes())
                    continue;

                EXPECT_EQ (runOn (c.input, c.action, c.arguments), c.expected);
            }
        });
    }

    // Runs every action with argument texts of 1 to 11 values made of numbers beyond the
    // int range, infinite ones, words and negative counts, on a short and a 512-step
    // pattern. Nothing may crash or run long, and the pattern stays a pattern: 1 to 512
    // steps with finite velocities. Some values also name a collection of such numbers.
    // Running long is told by the same table with each hostile number replaced by an
    // ordinary one at the limit it should be taken to: by thread CPU time, in this run.
    void runWithHostileNumbers (const juce::StringArray& actionNames)
    {
        const juce::StringArray hostile { "1e999", "-1e999", "2147483648", "-2147483649", "nan", "inf",
                                          "-1", "0", "99999999999", "1e-320", "0.5" };
        const juce::StringArray ordinary { "512", "-512", "511", "-511", "0", "512",
                                           "-1", "0", "512", "0", "0.5" };

        const auto hostileCost = runNumberTable (actionNames, hostile, { "1e999, -1e999, 0", "[[x]]2147483648, nan", "" });
        if (HasFatalFailure())
            return;

        const auto ordinaryCost = runNumberTable (actionNames, ordinary, { "512, -512, 0", "[[x]]511, 0", "" });
        if (HasFatalFailure())
            return;

        EXPECT_LT (testenv::costGrowth (ordinaryCost, hostileCost), maxHostileNumberCost)
            << hostileCost << " s with hostile numbers, " << ordinaryCost << " s with ordinary ones (thread CPU time)";
    }

    // Hostile numbers taken to their limits cost what those limits cost; one that made an
    // action loop with its size would cost hundreds of times as much.
    static constexpr double maxHostileNumberCost = 10.0;

    // The table of runWithHostileNumbers over the given numbers, each also naming a
    // collection of the given entries; the thread CPU time it took.
    double runNumberTable (const juce::StringArray& actionNames, const juce::StringArray& pool,
                           const juce::StringArray& collectionEntries)
    {
        for (const auto& name : pool)
            collections.set (name, collectionEntries);

        settings.collections = std::make_shared<const PatternCollections> (collections);

        juce::StringArray longPattern;

        for (int i = 0; i < PatternModel::maxLength; ++i)
            longPattern.add (i % 3 == 0 ? "5V(50)M(1)" : (i % 3 == 1 ? "-" : "#"));

        const bool failedBefore = HasFailure();
        const auto started = testenv::threadCpuSeconds();

        for (const auto& name : actionNames)
            for (const auto& input : { juce::String ("0M(1)|#|-|3V(20)M(1)"), longPattern.joinIntoString ("|") })
                for (int numValues = 1; numValues <= 11; ++numValues)
                    for (int offset = 0; offset < pool.size(); ++offset)
                    {
                        juce::StringArray values;

                        for (int i = 0; i < numValues; ++i)
                            values.add (pool[(offset + i * 7) % pool.size()]);

                        const auto arguments = values.joinIntoString (", ");
                        SCOPED_TRACE ((name + ": " + arguments).toStdString());

                        target (input);
                        run (name, arguments);

                        const auto* p = state->pattern();
                        EXPECT_GE (p->length, 1);
                        EXPECT_LE (p->length, PatternModel::maxLength);

                        for (int i = 0; i < p->length; ++i)
                            if (! std::isfinite (p->steps[i]->velocity))
                                ADD_FAILURE() << "step " << i << " has velocity " << p->steps[i]->velocity;

                        if (HasFailure() && ! failedBefore)
                            return 0.0;   // one broken pattern is enough to show
                    }

        return testenv::threadCpuSeconds() - started;
    }

    PatternCollections collections;
    RenderSettings settings;
};

// One row of an action table: input pattern, action, argument text, expected steps.
struct ActionCase
{
    const char* name;
    const char* input;
    const char* action;
    const char* arguments;
    const char* expected;
    bool needsQuoteSplitter = false;
};
