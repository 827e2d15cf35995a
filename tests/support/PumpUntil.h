#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Waiting for what the message loop or another thread does: a test waits for the condition
// it needs, never for a fixed time, and gives up only after a time that a small, busy
// machine never needs (so the limit says nothing about speed).
namespace testenv
{
constexpr int giveUpMs = 30000;

// Calls step until the condition holds or the time is up; returns the condition.
template <typename Condition, typename Step>
bool stepUntil (Condition&& condition, Step&& step, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();

        step();
    }

    return true;
}

// Runs the message loop until the condition holds or the time is up; returns the condition.
template <typename Condition>
bool pumpUntil (Condition&& condition, int timeoutMs = giveUpMs)
{
    return stepUntil (condition, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (2); }, timeoutMs);
}

// The same for a condition that another thread makes true without the message loop.
template <typename Condition>
bool waitUntil (Condition&& condition, int timeoutMs = giveUpMs)
{
    return stepUntil (condition, [] { juce::Thread::sleep (1); }, timeoutMs);
}

// Runs the message loop until every message posted before the call has been delivered
// (the queue is first in, first out: a marker posted now arrives after them); rounds > 1
// also delivers what those messages post in turn, one generation per round.
inline bool deliverPostedMessages (int rounds = 1)
{
    for (int i = 0; i < rounds; ++i)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        if (! pumpUntil ([&] { return delivered->load(); }))
            return false;
    }

    return true;
}
}
