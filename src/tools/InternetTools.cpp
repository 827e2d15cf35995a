/*
 * Reads a URL's content as text. A local file is read up to maxContentBytes; any other address is
 * fetched through HttpGet with these limits. Both are decoded as UTF-8 or UTF-16, and any failure
 * gives an empty string.
 */
#include "tools/InternetTools.h"

#include "tools/FileBytes.h"
#include "tools/HttpGet.h"
#include "tools/TextInput.h"

juce::String InternetTools::readURLContent (const juce::String& urlText, int limitMs)
{
    const juce::URL url (urlText);

    if (url.isLocalFile())
    {
        const auto file = url.getLocalFile();

        juce::MemoryBlock bytes;

        if (! FileBytes::read (file, bytes, maxContentBytes))
            return {};

        return TextInput::fromUtf8OrUtf16 (bytes.getData(), bytes.getSize());
    }

    HttpGet::Limits limits;
    limits.totalMs = limitMs;
    limits.connectMs = connectionTimeoutMs;
    limits.maxBytes = maxContentBytes;
    limits.maxRedirects = maxRedirects;
    // A non-200 page's body is kept and returned as text like any other.
    limits.keepErrorBodies = true;

    // Never asked to stop, so the call may wait until limitMs runs out.
    const auto result = HttpGet::get (urlText, limits, [] { return false; });

    if (result.failure.isNotEmpty())
        return {};

    return TextInput::fromUtf8OrUtf16 (result.body.getData(), result.body.getSize());
}
