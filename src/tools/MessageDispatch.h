#pragma once

#include <functional>

// Runs the calling (message) thread's message loop until a condition holds, waiting in
// the system for the next message in between instead of sleeping in steps: the caller
// wakes as soon as a message arrives. For tools that drive the loop themselves.
class MessageDispatch
{
public:
    MessageDispatch() = delete;

    // Dispatches messages until done() holds; done is looked at first and after each batch
    // of messages, so it must turn true only by what a message does.
    static void runUntil (const std::function<bool()>& done);

    // Dispatches messages until everything posted before the call has been delivered.
    static void deliverPosted();
};
