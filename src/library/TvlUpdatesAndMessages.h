#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>
#include <memory>

#include "library/NewsRequests.h"

// The news service of one instance: a thread of its own that makes one pass per instance
// (the editor starts it while passCounter is 0). A pass reads "settings.dat" of the news
// folder, asks the maker's server at most every 48 hours for the names of the general and
// the product message, downloads a message it does not have, and announces an unread one
// that passes the filter with showInformationMessage.
//
// The pass and the message thread share the text fields, the loaded message and the files
// of the folder: all of them only under `lock`. The two workWith switches and the flags
// are atomic, so views may flip them directly (then call storeSettingStates).
class TvlUpdatesAndMessages : public juce::Thread,
                              public juce::ActionBroadcaster
{
public:
    // Sent, on the message thread, when there is a message for the news banner to show.
    static constexpr const char* showInformationMessage = "weShouldShowTheCurrentInformation";

    static constexpr juce::int64 checkIntervalMs = 172800000;      // 48 hours
    static constexpr juce::int64 devCheckIntervalMs = 120000;
    static constexpr juce::int64 devIgnoreAheadMs = 300000;
    static constexpr juce::int64 freshContentMs = 86401000;        // a day and a second

    TvlUpdatesAndMessages();
    ~TvlUpdatesAndMessages() override;

    void run() override;

    // One pass; run() calls it once.
    void work();

    // The audience words: product name and version, "devMode" in developer mode, the platform.
    void setAudience (bool developerMode);

    // Clears `enabled` when the version marker of the installed factory content is missing,
    // is a folder or was modified less than freshContentMs before now.
    void decideWhetherEnabled (const juce::File& versionMarker);

    bool thisInformationWasReadAlready (const juce::String& name) const;
    void loadThisInformation (const juce::String& name);
    bool workingOnTheDataIsOK() const;
    void storeSettingStates();
    juce::String getInformationData (const juce::String& key, const juce::String& fallback) const;
    void flagThisInformationAsRead (const juce::String& name);

    // The name of the loaded message.
    juce::String getCurrentInformationName() const;

    // Replaces the real requests (set before the thread starts).
    void setRequests (std::unique_ptr<NewsRequests> newRequests);

    // Set at construction, before the thread starts; read only afterwards.
    juce::File folder;
    juce::File settingsFile;
    juce::String protocolVersion;
    juce::String baseAddress;
    juce::String productCode;
    juce::String productName;
    juce::String version;
    juce::StringArray tags;          // the audience words
    bool devMode = false;
    std::function<juce::int64()> currentTimeMs { [] { return juce::Time::currentTimeMillis(); } };

    std::atomic<bool> workWithGlobalInformation { true };
    std::atomic<bool> workWithProductInformation { true };
    std::atomic<bool> enabled { true };
    std::atomic<int> passCounter { 0 };
    std::atomic<bool> showInformation { false };   // a message was announced and not dismissed

    // Guarded by lock.
    juce::String showThisFileGlobal;
    juce::String showThisFileProduct;
    juce::String whenShouldWeCheckTheServerForInformationNextTime;

    juce::CriticalSection lock;

private:
    struct Outcome
    {
        bool answered = false;
        bool isNew = false;
    };

    bool shouldAskTheServer (const juce::String& nextCheck) const;
    juce::String fetch (const juce::String& url);
    // Asks the index (its name and the mode suffix) for the name of its message, downloads
    // a message that is not here yet and names an unread one in showThisFile (under lock).
    void askForMessage (const juce::String& index, const juce::String& query, juce::String& showThisFile, Outcome& outcome);
    bool downloadMessage (const juce::String& name, const juce::String& query);
    bool chooseCandidate (const juce::String& name);
    void writeSettings();

    juce::HashMap<juce::String, juce::String> informationMap { 101 };
    juce::String currentInformationName;
    std::unique_ptr<NewsRequests> requests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TvlUpdatesAndMessages)
};
