#pragma once

#include "library/NewsRequests.h"

// Fetches news texts over http and https only. Every request ends within requestLimitMs
// (connecting and reading, the stream's own time-outs included), so a thread that waits for
// one never waits long.
class NewsHttpRequests : public NewsRequests
{
public:
    static constexpr int connectionTimeoutMs = 2000;
    static constexpr int requestLimitMs = 6000;
    static constexpr int maxContentBytes = 256 * 1024;

    static bool isWebAddress (const juce::String& url);

    Answer get (const juce::String& url, const std::function<bool()>& shouldStop) override;
};
