#pragma once

#include <juce_events/juce_events.h>
#include <functional>

#include "support/PumpUntil.h"

namespace testenv
{
// Collects the messages a broadcaster sends; waitFor() runs the message loop until they
// arrive, pump() runs it for a fixed time.
struct MessageRecorder : juce::ActionListener
{
    explicit MessageRecorder (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~MessageRecorder() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    static void pump (int ms = 40) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // Runs the message loop until three rounds of it in a row (each delivers what was posted
    // before it and runs long enough for the models' timers to fire) change nothing that
    // activity counts; false when that has not happened within giveUpMs.
    static bool pumpUntilQuiet (const std::function<int()>& activity)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + giveUpMs;

        for (int quietRounds = 0, last = activity(); quietRounds < 3;)
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline || ! deliverPostedMessages())
                return false;

            pump (15);
            const int now = activity();
            quietRounds = now == last ? quietRounds + 1 : 0;
            last = now;
        }

        return true;
    }

    // True once the message has come at least n times; false after testenv::giveUpMs.
    bool waitFor (const juce::String& message, int n = 1) const
    {
        return pumpUntil ([&] { return count (message) >= n; });
    }

    int count (const juce::String& message) const
    {
        int n = 0;
        for (auto& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }

    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};
}
