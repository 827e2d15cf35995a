#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

class PageModel;
class PluginModel;

// The state of a plug-in instance as the host stores it, written and read here alone.
// Root "Embrosa" with a "general" element (version, page count, current page, change
// number, sound) and the pages as the page XML writer makes them; the generator flavour
// stores the generator's own state instead. While a frozen state is set, that state is
// handed out instead of the live one.
class PluginStateXml
{
public:
    // The names of the state's elements and attributes; the pages' own are LoadSave's.
    static constexpr const char* rootTag = "Embrosa";
    static constexpr const char* generalTag = "general";
    static constexpr const char* versionKey = "version";
    static constexpr const char* numberOfPagesKey = "numberOfPages";
    static constexpr const char* currentPageNumberKey = "currentPageNumber";
    static constexpr const char* internalChangeNumberKey = "internalChangeNumber";
    static constexpr const char* soundNumberKey = "soundNumber";
    static constexpr const char* soundNameKey = "soundName";

    explicit PluginStateXml (PluginModel& model);
    ~PluginStateXml();

    //==============================================================================
    // What the host stores and gives back (message thread, or a host thread that holds the
    // message thread still). A state of another kind changes nothing; what a restore
    // refuses is logged and said in one box.
    std::unique_ptr<juce::XmlElement> getHostState();
    void restoreHostState (const juce::XmlElement& state);
    // A state block that could not be read at all is refused as a whole, as those are:
    // why completes "The state ..." ("is empty").
    void refuseUnreadableHostState (const juce::String& why);

    // The state; a copy of the frozen state while one is set. Safe to call from the host's
    // thread while the message thread sets or clears the frozen state.
    std::unique_ptr<juce::XmlElement> getXml();

    // The frozen state: the pattern page editor freezes the state so that the host never
    // stores a half-edited page.
    void setCachedXml (std::unique_ptr<juce::XmlElement> state);
    void deleteCachedXml();
    bool hasCachedXml() const;

    //==============================================================================
    // The parts of a restore.

    // Takes the "general" element: current page, change counter, sound, and the
    // sub-project's page header and button.
    void restoreGeneral (const juce::XmlElement& general);

    // Reads a "page" element of the state into page index as the page XML reader does
    // with page settings and channels, without making a block wait while it reads: the
    // page is read into a detached copy, which is swapped in under the callback lock (a
    // block sees the page before or after, never half restored); then the live page sends
    // the reading's messages and host notifications. A "subProject" child is read by the
    // sub-project once what comes before it has been swapped in. The old content goes with
    // the copy, here, after the lock. False when the reader refused the element (the
    // reason in loadSave's errorText).
    bool restorePage (int index, const juce::XmlElement& pageXml);
    // Called by restorePage when a page has been read aside, just before it is swapped in
    // (tests hold the restore there).
    std::function<void (PageModel& live, PageModel& readAside)> pageReadAside;

private:
    std::unique_ptr<juce::XmlElement> buildStateXml();
    void restoreState (const juce::XmlElement& state);

    PluginModel& pluginModel;
    mutable juce::CriticalSection cachedXmlLock;
    std::unique_ptr<juce::XmlElement> cachedXml;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStateXml)
};
