#pragma once

#include "library/NewsRequests.h"

// Fetches news texts over http and https only. Every request has one deadline, limitMs after
// it starts, that covers connecting, redirects and reading; and it gives up within a few
// milliseconds of being asked to stop. So a thread that waits for one never waits long, and
// a server that sends a byte now and then cannot hold it.
class NewsHttpRequests : public NewsRequests
{
public:
    static constexpr int connectionTimeoutMs = 2000;
    static constexpr int requestLimitMs = 6000;
    static constexpr int maxContentBytes = 256 * 1024;
    static constexpr int maxRedirects = 3;

    explicit NewsHttpRequests (int limitMs = requestLimitMs) : limit (juce::jmax (1, limitMs)) {}

    Answer get (const juce::String& url, const std::function<bool()>& shouldStop) override;

private:
    int limit;
};
