#pragma once

#include <juce_events/juce_events.h>

// The news service: a thread of its own that fetches the maker's messages once per
// instance. Its settings are made by the plug-in model; fetching is switched off
// while the enabled flag is cleared.
class TvlUpdatesAndMessages : public juce::Thread,
                              public juce::ActionBroadcaster
{
public:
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
};
