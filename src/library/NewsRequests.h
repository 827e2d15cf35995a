#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// How the news service fetches a text: one GET per call, blocking, on the service's thread.
// Tests and the command-line tool put their own in front of the real one.
class NewsRequests
{
public:
    struct Answer
    {
        int status = 0;         // the HTTP status; 0 when nothing was received
        juce::String text;      // the body; "" on any failure
        juce::String failure;   // why the answer did not come whole; "" when it did
    };

    virtual ~NewsRequests() = default;

    // shouldStop is asked while waiting; when it says yes the request ends with an empty answer.
    virtual Answer get (const juce::String& url, const std::function<bool()>& shouldStop) = 0;
};
