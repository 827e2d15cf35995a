#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// How the host reads XML. The framework's reader loops for ever on a processing
// instruction followed by text inside an element, recurses once per nesting level, takes
// entities from a document type and reads past the end of a cut-off character reference;
// its single-line writer follows a null pointer when an element with children comes
// after text. The host checks a document before reading it: an optional leading
// declaration, then one element of attributes with quoted values, text, comments, CDATA
// and the usual references, at most maxDepth deep. Anything else is refused with a reason.
class PlainXml
{
public:
    PlainXml() = delete;

    static constexpr int maxDepth = 256;

    static std::unique_ptr<juce::XmlElement> parse (const void* utf8, size_t size, juce::String& error);

    // The layout of juce::AudioProcessor::copyXmlToBinary, read and written.
    static std::unique_ptr<juce::XmlElement> fromBinary (const juce::MemoryBlock& block, juce::String& error);
    static juce::MemoryBlock toBinary (const juce::XmlElement& xml);
};
