/*
 * Runs one bounded HTTP GET for a news text with this object's time, size and redirect limits. It
 * then copies status and failure into the answer, and the text only for a clean 200 response.
 */
#include "library/NewsHttpRequests.h"

#include "tools/HttpGet.h"
#include "tools/TextInput.h"

NewsRequests::Answer NewsHttpRequests::get (const juce::String& url, const std::function<bool()>& shouldStop)
{
    HttpGet::Limits limits;
    limits.totalMs = limit;
    limits.connectMs = connectionTimeoutMs;
    limits.maxBytes = maxContentBytes;
    limits.maxRedirects = maxRedirects;

    const auto result = HttpGet::get (url, limits, shouldStop);

    Answer answer;
    answer.status = result.status;
    answer.failure = result.failure;

    // Only the whole body of a 200 answer is news.
    if (result.failure.isEmpty() && result.status == 200)
        answer.text = TextInput::fromUtf8OrUtf16 (result.body.getData(), result.body.getSize());

    return answer;
}
