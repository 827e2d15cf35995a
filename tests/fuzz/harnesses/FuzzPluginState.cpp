// The host's state block: setStateInformation of an instance of flavour "1".
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// The reader takes blocks of any size; a real project's state is a few hundred kB.
constexpr size_t maxInputBytes = 1 << 20;

juce::MemoryBlock stateOf (ArdentixAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The state as text, less the change counter: once the quiet period after construction
// is over, every page that a restore changes counts as a change.
juce::String comparableText (const juce::MemoryBlock& state)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr)
        return {};

    if (auto* general = xml->getChildByName ("general"))
        general->removeAttribute ("internalChangeNumber");

    return fuzzsupport::withEffectsSorted (xml->toString());
}

void restore (ArdentixAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
    fuzzsupport::deliverMessages();
}
}

int fuzzPluginState (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& p = fuzzsupport::processor();
    static const auto initialState = stateOf (p);

    p.setStateInformation (data, (int) size);
    fuzzsupport::deliverMessages();

    // What the instance saves after any input, it restores to the same state.
    const auto saved = stateOf (p);
    restore (p, saved);

    if (comparableText (stateOf (p)) != comparableText (saved))
        fuzzsupport::fail ("pluginState", "the saved state does not restore to itself");

    restore (p, initialState);
    return 0;
}
