#include "tools/HttpGet.h"

#include <curl/curl.h>

namespace
{
// How often a running transfer looks whether it is asked to stop.
constexpr int stopCheckMs = 20;

struct Transfer
{
    CURL* easy = nullptr;
    const std::function<bool()>* shouldStop = nullptr;
    const HttpGet::Limits* limits = nullptr;
    juce::MemoryOutputStream body;
    bool tooLarge = false;
    bool notWanted = false;
};

// The body of the final answer is kept, no more of it than the cap, and of a status other
// than 200 only when asked for; anything else ends the transfer at once. Returning less
// than was given aborts it.
size_t writeBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto bytes = size * count;
    long status = 0;
    curl_easy_getinfo (transfer.easy, CURLINFO_RESPONSE_CODE, &status);

    if (status >= 300 && status < 400)
        return bytes;      // the body of a redirect that is followed

    if (status != 200 && ! transfer.limits->keepErrorBodies)
    {
        transfer.notWanted = true;
        return bytes == 0 ? 1 : 0;
    }

    if (transfer.body.getDataSize() + bytes > (size_t) transfer.limits->maxBytes)
    {
        transfer.tooLarge = true;
        return bytes == 0 ? 1 : 0;
    }

    transfer.body.write (data, bytes);
    return bytes;
}

int checkStop (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return (*static_cast<Transfer*> (user)->shouldStop)() ? 1 : 0;
}

bool curlIsReady()
{
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

juce::String failureOf (CURLcode result, const Transfer& transfer)
{
    if (result == CURLE_OPERATION_TIMEDOUT)
        return "no whole answer within " + juce::String (transfer.limits->totalMs) + " ms";

    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return "the answer is larger than " + juce::String (transfer.limits->maxBytes) + " bytes";

    if (result == CURLE_ABORTED_BY_CALLBACK)
        return "stopped";

    return curl_easy_strerror (result);
}
}

bool HttpGet::isWebAddress (const juce::String& url)
{
    return (url.startsWithIgnoreCase ("http://") && url.length() > 7)
        || (url.startsWithIgnoreCase ("https://") && url.length() > 8);
}

// One transfer of libcurl's, driven here in short steps: its own time limit covers the
// whole request, and between steps it looks whether it is asked to stop.
HttpGet::Result HttpGet::get (const juce::String& urlText, const Limits& limits, const std::function<bool()>& shouldStop)
{
    Result answer;

    // A "file:" or any other scheme would read from the disc or elsewhere: never.
    if (! isWebAddress (urlText))
    {
        answer.failure = "not an http or https address";
        return answer;
    }

    if (shouldStop())
    {
        answer.failure = "stopped";
        return answer;
    }

    if (! curlIsReady())
    {
        answer.failure = "no transfer library";
        return answer;
    }

    Transfer transfer;
    transfer.shouldStop = &shouldStop;
    transfer.limits = &limits;
    transfer.easy = curl_easy_init();
    CURLM* multi = curl_multi_init();

    if (transfer.easy == nullptr || multi == nullptr)
    {
        if (transfer.easy != nullptr)
            curl_easy_cleanup (transfer.easy);
        if (multi != nullptr)
            curl_multi_cleanup (multi);
        answer.failure = "no transfer library";
        return answer;
    }

    auto* easy = transfer.easy;
    const auto totalMs = juce::jmax (1, limits.totalMs);
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

    curl_easy_setopt (easy, CURLOPT_URL, urlText.toRawUTF8());
    curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, (long) limits.maxRedirects);
    curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jlimit (1, totalMs, limits.connectMs));
    curl_easy_setopt (easy, CURLOPT_TIMEOUT_MS, (long) totalMs);
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) limits.maxBytes);
    curl_easy_setopt (easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);    // packed bodies count as they come
    curl_easy_setopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8());
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt (easy, CURLOPT_XFERINFODATA, &transfer);

    curl_multi_add_handle (multi, easy);

    int running = 1;
    CURLcode result = CURLE_OK;
    bool stopped = false;

    for (;;)
    {
        if (curl_multi_perform (multi, &running) != CURLM_OK)
        {
            result = CURLE_FAILED_INIT;
            break;
        }

        if (running == 0)
        {
            int left = 0;
            while (auto* message = curl_multi_info_read (multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    result = message->data.result;
            break;
        }

        if (shouldStop())
        {
            stopped = true;
            break;
        }

        curl_multi_poll (multi, nullptr, 0, stopCheckMs, nullptr);
    }

    long status = 0;
    curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);
    answer.status = (int) status;

    curl_multi_remove_handle (multi, easy);
    curl_easy_cleanup (easy);
    curl_multi_cleanup (multi);

    if (stopped)
        answer.failure = "stopped";
    else if (transfer.notWanted || (result == CURLE_OK && answer.status != 200 && ! limits.keepErrorBodies))
        answer.failure = {};    // the status tells
    else if (result != CURLE_OK)
        answer.failure = failureOf (result, transfer);
    else
        answer.body = transfer.body.getMemoryBlock();

    return answer;
}
