#include "tools/InternetTools.h"

#include "tools/TextInput.h"
#include "tools/FileBytes.h"

namespace
{
// Reads the rest of the stream into out; false on a read error or when more than
// maxBytes arrive.
bool readAllCapped (juce::InputStream& in, juce::MemoryOutputStream& out, int maxBytes)
{
    juce::HeapBlock<char> buffer (16384);

    while (! in.isExhausted())
    {
        const int n = in.read (buffer, 16384);

        if (n < 0)
            return false;

        if (n == 0)
            break;

        if ((juce::int64) out.getDataSize() + n > maxBytes)
            return false;

        out.write (buffer, (size_t) n);
    }

    return true;
}

juce::String decode (const juce::MemoryOutputStream& data)
{
    return TextInput::fromUtf8OrUtf16 (data.getData(), data.getDataSize());
}
}

juce::String InternetTools::readURLContent (const juce::String& urlText)
{
    const juce::URL url (urlText);

    if (url.isLocalFile())
    {
        const auto file = url.getLocalFile();

        juce::MemoryBlock bytes;

        if (! FileBytes::read (file, bytes, maxContentBytes))
            return {};

        juce::MemoryOutputStream data;
        data.write (bytes.getData(), bytes.getSize());
        return decode (data);
    }

    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (connectionTimeoutMs)
          .withNumRedirectsToFollow (maxRedirects);

    if (! stream.connect (nullptr) || stream.isError())
        return {};

    const auto announcedLength = stream.getTotalLength();

    if (announcedLength > maxContentBytes)
        return {};

    juce::MemoryOutputStream data;

    if (! readAllCapped (stream, data, maxContentBytes) || stream.isError())
        return {};

    return decode (data);
}
