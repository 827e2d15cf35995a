#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "support/MessageRecorder.h"
#include "support/TestEnvironment.h"

namespace subtest
{
inline void pump (int ms) { testenv::MessageRecorder::pump (ms); }

using testenv::pumpUntil;

// Delivers what was posted and lets a pending check of the sub-project's parameters run to
// its verdict, so that only what follows counts.
inline void settle (SubProject& sub)
{
    EXPECT_TRUE (testenv::deliverPostedMessages (2));
    EXPECT_TRUE (pumpUntil ([&] { return ! sub.isTimerRunning(); }));
    EXPECT_TRUE (testenv::deliverPostedMessages (2));
}

// Waits for the regeneration timer's verdict on a burst of changes (a busy machine may
// deliver the timer late), then a little longer so that a second verdict would show.
inline void waitForRegenerationVerdict (const testenv::MessageRecorder& messages)
{
    EXPECT_TRUE (pumpUntil ([&] { return messages.count (SubProject::changedParametersMessage)
                                      + messages.count (SubProject::noChangedParametersMessage) > 0; }));
    pump (300);   // a fixed time: no second verdict comes
}

// Points the chord-row sub-project's concept lookup at a folder for the life of the guard
// (tests/data/concepts unless told otherwise).
struct ConceptRootGuard
{
    explicit ConceptRootGuard (const juce::File& root = testenv::dataFolder().getChildFile ("concepts"))
        : previous (SubProjectTonalyx::conceptRoot())
    {
        SubProjectTonalyx::conceptRoot() = root;
    }

    ~ConceptRootGuard() { SubProjectTonalyx::conceptRoot() = previous; }

    juce::File previous;
};

inline PatternModel* patternInSlot (const PageModel& page, int slot)
{
    return page.owner->getPatternModelForId (page.patternIds[slot]);
}

// The patterns of a page that are active, in slot order.
inline juce::Array<PatternModel*> activePatterns (const PageModel& page)
{
    juce::Array<PatternModel*> result;
    for (auto* p : page.getPatternModels())
        if (p->active != 0)
            result.add (p);
    return result;
}

// Steps as "-", "#" or the note value, joined by "|" (velocities left out).
inline juce::String stepsOf (const PatternModel& pattern)
{
    juce::StringArray tokens;
    for (int i = 0; i < pattern.length; ++i)
    {
        const auto* s = pattern.steps[i];
        tokens.add (s->isNote ? juce::String (s->noteValue) : (s->isStop ? "#" : "-"));
    }
    return tokens.joinIntoString ("|");
}

inline juce::Array<double> velocitiesOf (const PatternModel& pattern)
{
    juce::Array<double> result;
    for (int i = 0; i < pattern.length; ++i)
        if (pattern.steps[i]->isNote)
            result.add (pattern.steps[i]->velocity);
    return result;
}

inline int notesIn (const PatternModel& pattern)
{
    int n = 0;
    for (int i = 0; i < pattern.length; ++i)
        n += pattern.steps[i]->isNote ? 1 : 0;
    return n;
}
}
