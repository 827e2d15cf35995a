#pragma once

#include <juce_events/juce_events.h>
#include <atomic>

// The news service: a thread of its own that fetches the maker's messages once per
// instance. Its settings are made by the plug-in model; fetching is switched off
// while the enabled flag is cleared. The editor's frame starts the thread when the
// service has made no pass yet; a pass counts also when it fetched nothing.
class TvlUpdatesAndMessages : public juce::Thread,
                              public juce::ActionBroadcaster
{
public:
    // Sent when there is information for the news banner to show.
    static constexpr const char* showInformationMessage = "weShouldShowTheCurrentInformation";

    TvlUpdatesAndMessages();
    ~TvlUpdatesAndMessages() override;

    void run() override;

    void addTag (const juce::String& tag);

    // Fills the information from the message file of this name and makes it the current one.
    void loadThisInformation (const juce::String& name);
    // The trimmed value of the loaded message's key, or the fallback when it lacks the key.
    juce::String getInformationData (const juce::String& key, const juce::String& fallback) const;
    bool thisInformationWasReadAlready (const juce::String& name) const;
    // Writes the read marker and forgets the name as a waiting message.
    void flagThisInformationAsRead (const juce::String& name);
    // Rewrites settings.dat from the settings fields.
    void storeSettingStates();

    juce::File folder;
    juce::File settingsFile;
    juce::String protocolVersion;
    juce::String baseAddress;
    juce::String productCode;
    juce::String productName;
    juce::String version;
    juce::StringArray tags;
    bool workWithGlobalInformation = true;
    bool workWithProductInformation = true;
    juce::String whenShouldWeCheckTheServerForInformationNextTime;
    juce::String showThisFileGlobal;
    juce::String showThisFileProduct;
    juce::String currentInformationName;
    juce::StringPairArray information;
    bool devMode = false;
    bool enabled = true;
    std::atomic<int> passCounter { 0 };            // written by the service's thread
    std::atomic<bool> showInformation { false };   // there is information for the banner
};
