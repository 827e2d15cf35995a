/*
 * Runs exactly one of show or giveUp from a timer, then stops the timer and deletes the object.
 */
#include "tools/WaitForOwner.h"

void WaitForOwner::start (juce::Component& owner, std::function<void()> show, std::function<void()> giveUp, int tries)
{
    new WaitForOwner (owner, std::move (show), std::move (giveUp), tries);   // deletes itself
}

WaitForOwner::WaitForOwner (juce::Component& o, std::function<void()> s, std::function<void()> g, int tries)
    : owner (&o), show (std::move (s)), giveUp (std::move (g)), triesLeft (tries)
{
    startTimer (50);
}

void WaitForOwner::timerCallback()
{
    // With tries 3, ticks one and two count down to 2 and 1 and wait, and tick three reaches 0 and
    // runs giveUp, about 150 ms after start.
    if (owner != nullptr && owner->isShowing())
        show();
    else if (owner != nullptr && --triesLeft > 0)
        return;
    else
        giveUp();

    stopTimer();
    // This is the last statement, so no member may be touched after it.
    delete this;
}
