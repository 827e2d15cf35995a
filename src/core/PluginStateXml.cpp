#include "core/PluginStateXml.h"

#include "core/PluginModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"

PluginStateXml::PluginStateXml (PluginModel& m)
    : model (m)
{
}

PluginStateXml::~PluginStateXml()
{
    deleteCachedXml();
}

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
    auto* general = xml->createNewChildElement ("general");
    auto& loadSave = *model.loadSave;

    general->setAttribute ("version", loadSave.version);
    general->setAttribute ("numberOfPages", numberOfPages);
    general->setAttribute ("currentPageNumber", model.currentPageNumber);
    general->setAttribute ("internalChangeNumber", model.internalChangeNumber);

    auto* synth = model.synthAudioSource.get();
    general->setAttribute ("soundNumber", synth != nullptr ? synth->soundMode.load() : 0);
    general->setAttribute ("soundName", synth != nullptr ? synth->soundName : juce::String());

    for (int i = 0; i < numberOfPages && i < model.pages.size(); ++i)
        xml->addChildElement (loadSave.getXmlForPageModel (model.pages[i], i, true).release());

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
