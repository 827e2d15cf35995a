// A state file given to tonalyx-host with --state-in: the host's check of its container
// and base64 blocks, before the framework decodes them.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "host/HostState.h"
#include "host/PlainXml.h"

namespace
{
constexpr const char* harness = "hostStateFile";
// A real state file is a few hundred kB; the check is linear in it.
constexpr size_t maxInputBytes = 1 << 20;
}

int fuzzHostStateFile (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const juce::MemoryBlock state (data, size);
    const auto why = checkHostState (state);
    const bool saidEmpty = holdsEmptyPluginState (state);

    if (why.isNotEmpty())
        return 0;

    // What the check lets through the framework decodes as written.
    juce::String error;
    const auto container = PlainXml::fromBinary (state, error);

    if (container == nullptr)
        fuzzsupport::fail (harness, "an accepted state is no container: " + error);

    // The blocks the framework hands to the plug-in's component and controller.
    for (const auto* tag : { "IComponent", "IEditController" })
    {
        const auto* child = container->getChildByName (tag);

        if (child == nullptr)
            continue;

        const auto text = child->getAllSubText();
        juce::MemoryBlock block;

        if (! block.fromBase64Encoding (text))
            fuzzsupport::fail (harness, "an accepted block does not decode: " + juce::String (tag));

        // As many characters as its size takes: none missing, none written past the block.
        // The size may be spelled with leading zeros, as the framework reads it.
        const auto body = [] (const juce::String& t) { return t.fromFirstOccurrenceOf (".", false, false); };

        if (body (block.toBase64Encoding()).length() != body (text).length())
            fuzzsupport::fail (harness, "an accepted block holds another number of characters than its size takes: "
                                        + juce::String (tag));

        // A component block the plug-in is never handed (no bytes) is the one said to be empty.
        if (juce::String (tag) == "IComponent" && saidEmpty != block.isEmpty())
            fuzzsupport::fail (harness, "an empty state is not said as empty, or a state that holds bytes is");
    }

    // The plug-in's state read from it, wrapped again as the host saves it, passes the check.
    if (const auto plugin = pluginStateXml (state, error))
        if (const auto again = checkHostState (hostStateFromPluginXml (*plugin)); again.isNotEmpty())
            fuzzsupport::fail (harness, "the host's own wrapping of a read state is refused: " + again);

    return 0;
}
