#include "library/NewsHttpRequests.h"

#include "tools/TextInput.h"

bool NewsHttpRequests::isWebAddress (const juce::String& url)
{
    return (url.startsWithIgnoreCase ("http://") && url.length() > 7)
        || (url.startsWithIgnoreCase ("https://") && url.length() > 8);
}

NewsRequests::Answer NewsHttpRequests::get (const juce::String& urlText, const std::function<bool()>& shouldStop)
{
    Answer answer;

    // A "file:" or any other scheme would read from the disc or elsewhere: never.
    if (! isWebAddress (urlText) || shouldStop())
        return answer;

    const auto start = juce::Time::getMillisecondCounter();
    int status = 0;
    auto stream = juce::URL (urlText).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                             .withConnectionTimeoutMs (connectionTimeoutMs)
                                                             .withNumRedirectsToFollow (3)
                                                             .withStatusCode (&status));
    answer.status = status;

    if (stream == nullptr || status != 200)
        return answer;

    juce::MemoryOutputStream data;
    char buffer[8192];

    while (! stream->isExhausted())
    {
        if (shouldStop() || juce::Time::getMillisecondCounter() - start > (juce::uint32) requestLimitMs)
            return answer;

        const int n = stream->read (buffer, (int) sizeof (buffer));

        if (n < 0)
            return answer;

        if (n == 0)
            break;

        if ((int) data.getDataSize() + n > maxContentBytes)
            return answer;

        data.write (buffer, (size_t) n);
    }

    answer.text = TextInput::fromUtf8OrUtf16 (data.getData(), data.getDataSize());
    return answer;
}
