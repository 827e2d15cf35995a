#include <gtest/gtest.h>

#include "support/MessageRecorder.h"
#include "tools/WaitForOwner.h"

using testenv::MessageRecorder;

namespace
{
struct Outcome
{
    int shown = 0, givenUp = 0;
};

using testenv::pumpUntil;
}

// Headless, no component is ever on screen: what happens when the owner never shows.
TEST (WaitForOwner, AnOwnerThatGoesEndsTheWaitWithAnAnswer)
{
    Outcome outcome;
    auto owner = std::make_unique<juce::Component>();
    WaitForOwner::start (*owner, [&] { ++outcome.shown; }, [&] { ++outcome.givenUp; });

    MessageRecorder::pump (120);   // a fixed time: the wait goes on
    EXPECT_EQ (outcome.givenUp, 0) << "still waiting while the owner is there";

    owner.reset();
    EXPECT_TRUE (pumpUntil ([&] { return outcome.givenUp > 0; }));
    MessageRecorder::pump (120);   // a fixed time: no second answer

    EXPECT_EQ (outcome.shown, 0);
    EXPECT_EQ (outcome.givenUp, 1);
}

TEST (WaitForOwner, AnOwnerThatNeverShowsEndsTheWaitAfterItsTries)
{
    Outcome outcome;
    juce::Component owner;
    WaitForOwner::start (owner, [&] { ++outcome.shown; }, [&] { ++outcome.givenUp; }, 3);

    EXPECT_TRUE (pumpUntil ([&] { return outcome.givenUp > 0; }));
    MessageRecorder::pump (120);   // a fixed time: no second answer

    EXPECT_EQ (outcome.shown, 0);
    EXPECT_EQ (outcome.givenUp, 1);
}
