#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The one way text becomes XML. The framework's reader loops for ever on a processing
// instruction followed by text inside an element, recurses once per nesting level,
// expands entities from a document type declaration and reads past the end of the text
// on a cut-off character reference. So every document is first checked in one linear
// pass and refused (null) unless it is a plain element tree: an optional leading XML
// declaration, then one element with attributes, text, comments and CDATA sections,
// only the five named entities and character references to real characters, nesting
// at most maxDepth deep, at most maxTextBytes long. Safe on any thread.
class XmlInput
{
public:
    XmlInput() = delete;

    // Our deepest documents (plug-in states) nest five levels.
    static constexpr int maxDepth = 256;
    static constexpr size_t maxTextBytes = 64 * 1024 * 1024;

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The file read as UTF-8 through TextInput, then parsed.
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    // A block exactly as juce::AudioProcessor::copyXmlToBinary writes it: the magic
    // number, the text's length, the UTF-8 text and one zero byte. Anything else is
    // refused, and refusal (when given) says what the block is instead: "is empty", "is
    // cut short: ...".
    static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, size_t numBytes,
                                                              juce::String* refusal = nullptr);
};
