#pragma once

#include <juce_events/juce_events.h>

namespace testenv
{
// Collects the messages a broadcaster sends; pump() lets the message loop deliver them.
struct MessageRecorder : juce::ActionListener
{
    explicit MessageRecorder (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~MessageRecorder() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    static void pump (int ms = 40) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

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
