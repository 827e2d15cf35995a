#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/MessageRecorder.h"
#include "tools/MessageDispatch.h"

// Messages posted from another thread, one at a time after the loop began to wait, are
// delivered in order until the one that makes the condition hold; then the loop returns.
TEST (MessageDispatch, DeliversMessagesUntilTheConditionHolds)
{
    std::vector<int> delivered;
    bool done = false;
    juce::WaitableEvent next;

    std::thread poster ([&]
    {
        for (int i = 1; i <= 3; ++i)
        {
            next.wait();
            juce::MessageManager::callAsync ([&, i]
                                             {
                                                 delivered.push_back (i);
                                                 done = i == 3;
                                                 next.signal();   // the next one after this one
                                             });
        }
    });

    next.signal();
    MessageDispatch::runUntil ([&] { return done; });
    poster.join();

    EXPECT_EQ (delivered, (std::vector<int> { 1, 2, 3 }));
}

// A condition that holds already returns at once, leaving the messages for later.
TEST (MessageDispatch, ReturnsAtOnceWhenTheConditionHolds)
{
    int delivered = 0;
    juce::MessageManager::callAsync ([&] { ++delivered; });

    MessageDispatch::runUntil ([] { return true; });
    EXPECT_EQ (delivered, 0);

    MessageDispatch::runUntil ([&] { return delivered > 0; });
    EXPECT_EQ (delivered, 1);
}
