#pragma once

#include <juce_core/juce_core.h>
#include <memory>

class PluginModel;

// The whole state of a plug-in instance as the host stores it: root "Embrosa" with a
// "general" element (version, page count, current page, change number, sound) and the
// twelve pages. While a frozen state is set, that state is handed out instead.
class PluginStateXml
{
public:
    static constexpr const char* rootTag = "Embrosa";
    static constexpr int numberOfPages = 12;

    explicit PluginStateXml (PluginModel& model);
    ~PluginStateXml();

    // The state; a copy of the frozen state while one is set. Safe to call from the host's
    // thread while the message thread sets or clears the frozen state.
    std::unique_ptr<juce::XmlElement> getXml();

    // The frozen state: the pattern page editor freezes the state so that the host never
    // stores a half-edited page.
    void setCachedXml (std::unique_ptr<juce::XmlElement> state);
    void deleteCachedXml();
    bool hasCachedXml() const;

private:
    std::unique_ptr<juce::XmlElement> buildStateXml();

    PluginModel& model;
    mutable juce::CriticalSection cachedXmlLock;
    std::unique_ptr<juce::XmlElement> cachedXml;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStateXml)
};
