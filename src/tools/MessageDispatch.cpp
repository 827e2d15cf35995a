#include "tools/MessageDispatch.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

#if JUCE_LINUX
namespace juce
{
// The framework's own step of its message loop: dispatches what is pending or, when
// nothing is, waits in poll() for the next message (or other event of the loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

void MessageDispatch::runUntil (const std::function<bool()>& done)
{
    JUCE_ASSERT_MESSAGE_THREAD

    while (! done())
    {
       #if JUCE_LINUX
        juce::dispatchNextMessageOnSystemQueue (false);
       #else
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
       #endif
    }
}

void MessageDispatch::deliverPosted()
{
    // The queue is first in, first out: a marker posted now arrives after what came before.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    runUntil ([&] { return delivered->load(); });
}
