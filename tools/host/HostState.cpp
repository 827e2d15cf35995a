/*
 * Checks, builds and opens the host's saved state: a JUCE binary XML container whose component
 * child holds the plug-in's block as its size, a dot and base64 text. checkHostState vets a state
 * before restoring, holdsEmptyPluginState reads only the size the block declares,
 * hostStateFromPluginXml wraps a plug-in's XML into such a container and pluginStateXml unwraps
 * it; container and block are both read through PlainXml.
 */
#include "HostState.h"

#include "PlainXml.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <limits>

namespace
{
const char* const hostStateTag = "VST3PluginState";
const char* const componentStateTag = "IComponent";
const char* const controllerStateTag = "IEditController";

// A block as juce::MemoryBlock::toBase64Encoding writes it: the byte count, a dot and one
// character of its alphabet for every six bits.
bool isEncodedBlock (const juce::String& text)
{
    // Without a dot indexOfChar gives -1, which the dot < 1 test refuses; a dot at place 10 or
    // earlier keeps the count to ten digits before it is read as a number.
    const auto dot = text.indexOfChar ('.');
    const auto count = text.substring (0, dot);

    if (dot < 1 || dot > 10 || ! count.containsOnly ("0123456789") || count.getLargeIntValue() > std::numeric_limits<int>::max())
        return false;

    const auto characters = text.substring (dot + 1);
    // Six bits per character, rounded up: a count of 4 bytes is 32 bits, and (32 + 5) / 6 gives 6
    // characters.
    return characters.length() == (count.getLargeIntValue() * 8 + 5) / 6
        && characters.containsOnly (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");
}
}

juce::String checkHostState (const juce::MemoryBlock& state)
{
    juce::String error;
    const auto xml = PlainXml::fromBinary (state, error);

    if (xml == nullptr || ! xml->hasTagName (hostStateTag))
        return "not a plug-in state saved by this host";

    // Only the component block is required; a controller block is checked below only when it is
    // there.
    if (xml->getChildByName (componentStateTag) == nullptr)
        return "it holds no plug-in state (no " + juce::String (componentStateTag) + " element)";

    // The framework decodes these without a check: a wrong size or a character too many
    // would make it allocate or write past its block.
    for (const auto* tag : { componentStateTag, controllerStateTag })
        if (const auto* block = xml->getChildByName (tag); block != nullptr && ! isEncodedBlock (block->getAllSubText()))
            return "its " + juce::String (tag) + " block is broken: not its size, a dot and that many bytes in base64";

    return {};
}

bool holdsEmptyPluginState (const juce::MemoryBlock& state)
{
    juce::String error;
    const auto xml = PlainXml::fromBinary (state, error);
    const auto* component = xml != nullptr ? xml->getChildByName (componentStateTag) : nullptr;
    if (component == nullptr)
        return false;

    // By the size it gives, however it is spelled: "00." decodes as "0." does.
    const auto count = component->getAllSubText().upToFirstOccurrenceOf (".", false, false);
    return count.isNotEmpty() && count.containsOnly ("0123456789") && count.getLargeIntValue() == 0;
}

juce::MemoryBlock hostStateFromPluginXml (const juce::XmlElement& pluginState)
{
    const auto pluginBlock = PlainXml::toBinary (pluginState);

    juce::XmlElement container (hostStateTag);
    // Only the component block is written; with no controller child, checkHostState still accepts
    // the result.
    container.createNewChildElement (componentStateTag)->addTextElement (pluginBlock.toBase64Encoding());

    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary (container, hostBlock);
    return hostBlock;
}

std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& state, juce::String& error)
{
    const auto container = PlainXml::fromBinary (state, error);
    auto* component = container != nullptr ? container->getChildByName (componentStateTag) : nullptr;

    if (component == nullptr)
    {
        error = "the plug-in returned no state";
        return nullptr;
    }

    // The decoded bytes are read again as the plug-in's own binary XML; when that reading fails,
    // their size goes into the error text.
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (component->getAllSubText()))
    {
        error = "the plug-in's state block cannot be decoded";
        return nullptr;
    }

    juce::String why;
    auto xml = PlainXml::fromBinary (block, why);

    if (xml == nullptr)
        error = "the plug-in's state (" + juce::String ((int) block.getSize()) + " bytes) is " + why;

    return xml;
}
