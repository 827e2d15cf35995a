#include "core/PluginStateXml.h"

#include "core/PluginModel.h"
#include "core/StateRestoreRefusals.h"
#include "generator/GeneratorModel.h"
#include "model/DetachedPageChanges.h"
#include "model/PageModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "tools/LeadingNumbers.h"

#include <array>

namespace
{
// The generator flavour stores the generator's state; the others the pages.
bool storesGeneratorState (const PluginModel& model)
{
    return model.isFlavour ("2");
}
}

PluginStateXml::PluginStateXml (PluginModel& m)
    : pluginModel (m)
{
}

PluginStateXml::~PluginStateXml()
{
    deleteCachedXml();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PluginStateXml::getHostState()
{
    if (storesGeneratorState (pluginModel))
    {
        auto* gen = pluginModel.generatorModel.get();
        if (gen == nullptr)
            return nullptr;

        return gen->createStateXml();
    }

    return getXml();
}

void PluginStateXml::restoreHostState (const juce::XmlElement& state)
{
    // The host's own act: what the restore changes is no change of the project.
    const StateRestoreQuiet::Scope quiet (pluginModel.restoreQuiet);
    const StateRestoreRefusals refusals (pluginModel.getDialogParent());

    // The generator checks its own root and says its own refusals.
    if (storesGeneratorState (pluginModel))
    {
        if (pluginModel.generatorModel != nullptr)
            pluginModel.generatorModel->setModelFromXml (state);
        return;
    }

    if (! state.getTagName().equalsIgnoreCase (rootTag))
    {
        StateRestoreRefusals::addForeignRoot (state.getTagName(), rootTag);
        return;
    }

    restoreState (state);
}

void PluginStateXml::refuseUnreadableHostState (const juce::String& why)
{
    const StateRestoreRefusals refusals (pluginModel.getDialogParent());
    StateRestoreRefusals::add ("The state " + why + "; nothing was restored.");
}

//==============================================================================
// Writing

std::unique_ptr<juce::XmlElement> PluginStateXml::getXml()
{
    {
        const juce::ScopedLock sl (cachedXmlLock);

        if (cachedXml != nullptr)
            return std::make_unique<juce::XmlElement> (*cachedXml);
    }

    return buildStateXml();
}

std::unique_ptr<juce::XmlElement> PluginStateXml::buildStateXml()
{
    auto xml = std::make_unique<juce::XmlElement> (rootTag);
    auto* general = xml->createNewChildElement (generalTag);
    auto& loadSave = *pluginModel.loadSave;

    general->setAttribute (versionKey, loadSave.version);
    general->setAttribute (numberOfPagesKey, PluginModel::numberOfPages);
    general->setAttribute (currentPageNumberKey, pluginModel.currentPageNumber);
    general->setAttribute (internalChangeNumberKey, pluginModel.internalChangeNumber);

    auto* synth = pluginModel.synthAudioSource.get();
    general->setAttribute (soundNumberKey, synth != nullptr ? synth->soundMode.load() : 0);
    general->setAttribute (soundNameKey, synth != nullptr ? synth->soundName : juce::String());

    for (int i = 0; i < PluginModel::numberOfPages && i < pluginModel.pages.size(); ++i)
        xml->addChildElement (loadSave.getXmlForPageModel (pluginModel.pages[i], i, true).release());

    return xml;
}

void PluginStateXml::setCachedXml (std::unique_ptr<juce::XmlElement> state)
{
    std::unique_ptr<juce::XmlElement> old;
    {
        const juce::ScopedLock sl (cachedXmlLock);
        old = std::move (cachedXml);
        cachedXml = std::move (state);
    }
}

void PluginStateXml::deleteCachedXml()
{
    setCachedXml (nullptr);
}

bool PluginStateXml::hasCachedXml() const
{
    const juce::ScopedLock sl (cachedXmlLock);
    return cachedXml != nullptr;
}

//==============================================================================
// Reading

namespace
{
// The index a "page" element of the state names; -1 for another element or an index
// outside the pages.
int pageIndexOf (const juce::XmlElement& child)
{
    if (! child.getTagName().equalsIgnoreCase (LoadSave::pageTag))
        return -1;

    const int index = LeadingNumbers::readInt (child.getStringAttribute (LoadSave::indexKey));
    return index >= 0 && index < PluginModel::numberOfPages ? index : -1;
}
}

void PluginStateXml::restoreState (const juce::XmlElement& state)
{
    // A page given more than once is read once, from its last element: a state costs in
    // proportion to its size, not to the pages read over one another and their messages.
    std::array<const juce::XmlElement*, PluginModel::numberOfPages> lastOfPage {};

    for (auto* child : state.getChildIterator())
        if (const int index = pageIndexOf (*child); index >= 0)
            lastOfPage[(size_t) index] = child;

    for (auto* child : state.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (generalTag))
        {
            restoreGeneral (*child);
        }
        else if (const int index = pageIndexOf (*child); index >= 0 && lastOfPage[(size_t) index] == child)
        {
            // Each page changes as a whole, and no block waits while it is read.
            if (! restorePage (index, *child))
                StateRestoreRefusals::add ("The page of index " + juce::String (index) + " was not restored: "
                                           + (pluginModel.loadSave != nullptr ? pluginModel.loadSave->errorText : juce::String()));
        }
    }

    pluginModel.sendActionMessage (PluginModel::repaintEverythingMessage);
}

void PluginStateXml::restoreGeneral (const juce::XmlElement& general)
{
    // A page number outside the pages would index past the page list.
    const int page = LeadingNumbers::readInt (general.getStringAttribute (currentPageNumberKey));
    if (page >= 0 && page < pluginModel.pages.size())
        pluginModel.setCurrentPageNumber (page, false);

    pluginModel.setInternalChangeNumber (LeadingNumbers::readInt (general.getStringAttribute (internalChangeNumberKey)));

    pluginModel.synthAudioSource->restoreSound (LeadingNumbers::readInt (general.getStringAttribute (soundNumberKey)),
                                                general.getStringAttribute (soundNameKey));

    if (auto* sub = pluginModel.subProject.get())
        sub->calculateGenerateButtonActiveState();
}

bool PluginStateXml::restorePage (int index, const juce::XmlElement& pageXml)
{
    if (! juce::isPositiveAndBelow (index, pluginModel.pages.size()) || pluginModel.loadSave == nullptr)
        return false;

    auto& live = *pluginModel.pages.getUnchecked (index);
    DetachedPageChanges changes;
    PageModel aside (&pluginModel, changes);
    aside.copyContentFrom (live);

    const auto swapIn = [&]
    {
        live.prepareToSwapWith (aside);

        if (pageReadAside)
            pageReadAside (live, aside);

        changes.tellContentListeners();
        {
            // Pointer and value exchanges only: the audio thread waits microseconds at most.
            const juce::ScopedLock sl (pluginModel.getCallbackLock());
            live.swapContentWith (aside);
            changes.releasePlayback (pluginModel);
        }
        changes.sendMessages (pluginModel);
        changes.clear();
    };

    const bool read = pluginModel.loadSave->setPageModelFromXml (&aside, &pageXml, true, true, [&] (const juce::XmlElement& subProjectXml)
    {
        // The sub-project works on the live page: what was read before it goes in first.
        swapIn();
        const bool taken = pluginModel.subProject->setFromXml (subProjectXml, index);
        aside.copyContentFrom (live);
        return taken;
    });

    swapIn();
    return read;
}
