#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Runs show once owner is on screen. A modal component that is not on screen is cancelled at
// once, so a box asked for before the host has shown the editor waits here: it checks every
// 50 ms and gives up after tries checks, or at once when owner is deleted; giveUp then runs,
// so that whoever waits for an answer still gets one. Message thread only.
class WaitForOwner : private juce::Timer
{
public:
    static void start (juce::Component& owner, std::function<void()> show, std::function<void()> giveUp, int tries = 200);

private:
    WaitForOwner (juce::Component& owner, std::function<void()> show, std::function<void()> giveUp, int tries);
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> owner;
    std::function<void()> show, giveUp;
    int triesLeft;
};
