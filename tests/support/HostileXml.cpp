/*
 * Builds hostile XML texts around a caller-chosen root and start tag, packs text into the binary
 * state layout, and runs code under a hang watchdog; documents() reuses startTag and both
 * builders.
 */
#include "support/HostileXml.h"
#include "support/HangWatchdog.h"

namespace hostilexml
{
namespace
{
juce::String startTag (const juce::String& root, const juce::String& attributes)
{
    // Root "state" with attributes v="1" gives <state v="1">; empty attributes give <state> with
    // no trailing space.
    return "<" + root + (attributes.isEmpty() ? juce::String() : " " + attributes) + ">";
}
}

juce::String processingInstructionThenText (const juce::String& root, const juce::String& attributes)
{
    return startTag (root, attributes) + "<?x?>b</" + root + ">";
}

juce::String deeplyNested (const juce::String& root, int levels, const juce::String& attributes)
{
    juce::MemoryOutputStream text;
    text << startTag (root, attributes);

    for (int i = 0; i < levels; ++i)
        text << "<a>";

    for (int i = 0; i < levels; ++i)
        text << "</a>";

    text << "</" << root << ">";
    return text.toString();
}

std::vector<Document> documents (const juce::String& root, const juce::String& attributes)
{
    const auto start = startTag (root, attributes);

    // The cut-off reference drops the start tag's closing >, so "<state>" becomes "<state b="&#x"
    // and the text ends inside an open attribute.
    return {
        { "processing instruction then text", processingInstructionThenText (root, attributes) },
        { "deep nesting", deeplyNested (root, 200000, attributes) },
        { "cut-off character reference", start.dropLastCharacters (1) + " b=\"&#x" },
        { "entity from a document type", "<!DOCTYPE " + root + " [<!ENTITY e \"<a/>\">]>" + start + "&e;</" + root + ">" },
    };
}

juce::MemoryBlock stateBlock (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // A fixed marker, then the UTF-8 byte count, the text and a closing zero: "<a/>" gives 4 + 4 +
    // 4 + 1 = 13 bytes.
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return block;
}

void endsWithoutHanging (const char* what, const std::function<void()>& fn)
{
    const testenv::HangWatchdog watchdog (what);
    fn();
}
}
