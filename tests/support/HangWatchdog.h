#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace testenv
{
// Ends the test process with a message when the work done during the guard's life has
// not ended after `seconds`. A call that hangs cannot be stopped from outside, so this
// turns it into a failure instead of a suite that never ends. The limit tells a hang
// from slowness on a small, busy machine; it does not time the work.
class HangWatchdog
{
public:
    static constexpr int defaultSeconds = 120;

    explicit HangWatchdog (const juce::String& what, int seconds = defaultSeconds);
    ~HangWatchdog();

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (HangWatchdog)
};
}
