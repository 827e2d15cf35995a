#pragma once

#include <juce_events/juce_events.h>

// Takes the messages of a broadcaster that stands in for another one (a copy that is being
// built aside before its content replaces the original's), so that the original can send
// them later. The texts are string literals.
class BroadcastSink
{
public:
    virtual ~BroadcastSink() = default;
    virtual void takeMessage (juce::ActionBroadcaster& sender, const char* message) = 0;
};
