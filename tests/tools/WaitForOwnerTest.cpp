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

// Gives up after about half a minute, which a small, busy machine never needs.
void waitUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 1200 && ! done(); ++i)
        MessageRecorder::pump (25);
}
}

// Headless, no component is ever on screen: what happens when the owner never shows.
TEST (WaitForOwner, AnOwnerThatGoesEndsTheWaitWithAnAnswer)
{
    Outcome outcome;
    auto owner = std::make_unique<juce::Component>();
    WaitForOwner::start (*owner, [&] { ++outcome.shown; }, [&] { ++outcome.givenUp; });

    MessageRecorder::pump (120);
    EXPECT_EQ (outcome.givenUp, 0) << "still waiting while the owner is there";

    owner.reset();
    waitUntil ([&] { return outcome.givenUp > 0; });
    MessageRecorder::pump (120);

    EXPECT_EQ (outcome.shown, 0);
    EXPECT_EQ (outcome.givenUp, 1);
}

TEST (WaitForOwner, AnOwnerThatNeverShowsEndsTheWaitAfterItsTries)
{
    Outcome outcome;
    juce::Component owner;
    WaitForOwner::start (owner, [&] { ++outcome.shown; }, [&] { ++outcome.givenUp; }, 3);

    waitUntil ([&] { return outcome.givenUp > 0; });
    MessageRecorder::pump (120);

    EXPECT_EQ (outcome.shown, 0);
    EXPECT_EQ (outcome.givenUp, 1);
}
