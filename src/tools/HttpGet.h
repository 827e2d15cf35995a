#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// One HTTP GET over http or https, blocking, with one deadline that covers connecting,
// redirects, the head and the body alike: a server that answers a little at a time holds
// the caller no longer than the deadline, and a stop request no longer than a few
// milliseconds. Call it off the message thread.
class HttpGet
{
public:
    HttpGet() = delete;

    struct Limits
    {
        int totalMs = 10000;
        int connectMs = 5000;
        int maxBytes = 2 * 1024 * 1024;
        int maxRedirects = 5;
        bool keepErrorBodies = false;   // keep the body of an answer other than 200
    };

    struct Result
    {
        int status = 0;                 // the last HTTP status; 0 when none came
        juce::MemoryBlock body;         // the whole body, when failure is empty
        juce::String failure;           // why no whole answer came; "" when one did
    };

    static bool isWebAddress (const juce::String& url);

    // An answer of a status other than 200 ends the transfer with an empty body and no
    // failure unless keepErrorBodies; anything but http and https is refused.
    static Result get (const juce::String& url, const Limits& limits, const std::function<bool()>& shouldStop);
};
