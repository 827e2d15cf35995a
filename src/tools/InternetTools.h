#pragma once

#include <juce_core/juce_core.h>

// Reads the whole text behind a URL in one blocking call (a "file:" URL from disk,
// anything else with an HTTP GET). Call it off the message thread.
class InternetTools
{
public:
    InternetTools() = delete;

    // Connecting may take this long, and the whole request (connecting, redirects and the
    // body) limitMs: a server that sends a little at a time cannot hold the caller longer.
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int requestLimitMs = 10000;

    static constexpr int maxRedirects = 5;

    // Contents larger than this are refused: the texts read here are small, and a
    // broken or hostile server must not fill the memory.
    static constexpr int maxContentBytes = 2 * 1024 * 1024;

    // The content decoded as UTF-8 (UTF-16 when it starts with a UTF-16 byte-order mark),
    // with U+FFFD for what is not valid; "" on any failure: malformed URL, a scheme other
    // than "file", "http" and "https", missing file, no connection, no whole answer within
    // limitMs, more than maxRedirects redirects, a stream error or more than
    // maxContentBytes. The HTTP status is not looked at: an error page gives its body.
    static juce::String readURLContent (const juce::String& url, int limitMs = requestLimitMs);
};
