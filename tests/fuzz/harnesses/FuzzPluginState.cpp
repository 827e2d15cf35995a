// The host's state block: setStateInformation of an instance of flavour "1".
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "tools/Tools.h"
#include "tools/XmlInput.h"

#include <set>

namespace
{
// The reader takes blocks of any size; a real project's state is a few hundred kB.
constexpr size_t maxInputBytes = 1 << 20;

// The state as text, less the change counter: once the quiet period after construction
// is over, every page that a restore changes counts as a change.
juce::String comparableText (const juce::XmlElement& state)
{
    juce::XmlElement copy (state);

    if (auto* general = copy.getChildByName ("general"))
        general->removeAttribute ("internalChangeNumber");

    return fuzzsupport::withEffectsSorted (copy.toString());
}

// The state with its "general" element and the given pages only: restoring it touches
// nothing else, and restoring all twelve pages for every input would be slow.
juce::MemoryBlock blockWith (const juce::XmlElement& state, const std::set<int>& pages)
{
    juce::XmlElement part (state.getTagName());

    for (auto* child : state.getChildIterator())
        if (child->hasTagName ("general") || pages.count (child->getIntAttribute ("index", -1)) > 0)
            part.addChildElement (new juce::XmlElement (*child));

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (part, block);
    return block;
}

// The sound font that the state's sound name picked lies in one of the sounds folders.
void checkSoundFont (ArdentixAudioProcessor& p)
{
    const auto font = p.pluginModel.synthAudioSource->soundfontSource.getFontFile();
    const auto& identity = p.pluginModel.productIdentity();
    const SoundFontFolders folders { Tools::getBaseDirectory (identity, false), Tools::getBaseDirectory (identity, true) };

    if (font != juce::File() && ! font.isAChildOf (folders.userSoundsFolder()) && ! font.isAChildOf (folders.sharedSoundsFolder()))
        fuzzsupport::fail ("pluginState", "sound font outside the sounds folders: " + font.getFullPathName());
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
    auto& state = p.pluginModel.stateXml;
    static const auto initialState = state.getXml();

    p.setStateInformation (data, (int) size);
    fuzzsupport::deliverMessages();
    checkSoundFont (p);

    // The pages that the block can have changed; a block the instance does not take
    // changes nothing. Read the way the instance reads it: the framework's own reader is
    // not safe on such input.
    const auto input = XmlInput::parseStateBlock (data, size);

    if (input == nullptr || ! input->getTagName().equalsIgnoreCase (PluginStateXml::rootTag))
        return 0;

    std::set<int> pages;

    for (auto* child : input->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("page"))
            pages.insert (child->getStringAttribute ("index").getIntValue());

    // What the instance saves after any input, it restores to the same state.
    const auto saved = state.getXml();
    restore (p, blockWith (*saved, pages));

    if (comparableText (*state.getXml()) != comparableText (*saved))
        fuzzsupport::fail ("pluginState", "the saved state does not restore to itself");

    restore (p, blockWith (*initialState, pages));
    return 0;
}
