/*
 * Shared helpers for the harmony tests: a listener that records broadcast messages, converters
 * from JUCE arrays to std::vector for gmock matchers, and a gtest printer that shows juce::String
 * values in quotes.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <vector>

#include "support/PumpUntil.h"

namespace harmonytest
{
// Records the messages of a broadcaster; messages arrive on the message thread, so
// take() lets the message loop run first.
struct MessageLog : juce::ActionListener
{
    // Registers on construction and unregisters on destruction, so the broadcaster must outlive
    // the log.
    explicit MessageLog (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~MessageLog() override { broadcaster.removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    juce::StringArray take()
    {
        // The check fails if the posted messages could not be delivered.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        auto result = messages;
        messages.clear();
        return result;
    }

    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};

inline std::vector<int> vec (const juce::Array<int>& a) { return std::vector<int> (a.begin(), a.end()); }
inline juce::Array<int> arr (std::initializer_list<int> values) { return juce::Array<int> (values.begin(), (int) values.size()); }
inline std::vector<juce::String> strings (const juce::StringArray& a) { return std::vector<juce::String> (a.begin(), a.end()); }
}

namespace juce
{
// Defined in namespace juce so that gtest finds it by argument-dependent lookup.
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
}
