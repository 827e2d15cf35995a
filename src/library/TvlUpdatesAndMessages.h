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

    juce::File folder;
    juce::File settingsFile;
    juce::String protocolVersion;
    juce::String baseAddress;
    juce::String productCode;
    juce::String productName;
    juce::String version;
    juce::StringArray tags;
    bool devMode = false;
    bool enabled = true;
    std::atomic<int> passCounter { 0 };            // written by the service's thread
    std::atomic<bool> showInformation { false };   // there is information for the banner
};
