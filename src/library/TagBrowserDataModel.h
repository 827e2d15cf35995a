#pragma once

#include <atomic>
#include <juce_events/juce_events.h>
#include <memory>

#include "library/FileInfo.h"
#include "library/TagInfo.h"
#include "storage/TagGenerator.h"
#include "tools/UserInteraction.h"

// The tagged preset database of the presets folder ("fileData.xml") together with the
// search state of the preset browser.
//
// Threads: message thread. A scan may run its middle part (runScan) on a worker thread:
// it reads the maps and builds new ones on the side, which finishScan swaps in on the
// message thread. Meanwhile the maps stay as they were and only the message thread
// changes the search state; initFilesFromDatabase does nothing while a scan runs.
class TagBrowserDataModel : public juce::ActionBroadcaster
{
public:
    static constexpr const char* databaseFileName = "fileData.xml";

    // After a scan that changed the database, right after the file was written.
    static constexpr const char* tagDataChangeMessage = "tagDataChange";
    // After every addOrRemoveSearchTag, and when the browser empties the search tags.
    static constexpr const char* searchTagChangeMessage = "searchTagChange";
    // Sent by the browser after it changed searchString.
    static constexpr const char* searchStringChangeMessage = "searchStringChange";
    // Sent after the scan of the editor's first opening, so that the browser builds its
    // package strip again.
    static constexpr const char* rescanPackageBrowserMessage = "rescanPackageBrowser";
    // Sent by the browser view when a preset is double-clicked; the plug-in model listens.
    static constexpr const char* doubleClickMessage = "tagBrowserDoubleclick";

    using FileMap = juce::HashMap<juce::String, FileInfo>;
    using ValueMap = juce::HashMap<juce::String, juce::StringArray>;

    // Reads the database file at once; does not scan. tagGenerator is not owned (null:
    // new files get no tags).
    TagBrowserDataModel (const juce::File& baseDirectory, const juce::String& fileWildcard,
                         const juce::String& selectionMessage, TagGenerator* tagGenerator);

    // "fileData.xml" in the presets folder.
    juce::File getDatabaseFile() const { return baseDirectory.getChildFile (databaseFileName); }

    // Reads the database file. A missing or broken file, or another root element, leaves
    // the files as they were.
    void initFilesFromDatabase();

    // The whole scan on the calling thread: new and changed files are tagged, vanished
    // ones dropped, the file written and "tagDataChange" sent when anything changed. The
    // window (null allowed) gets the progress; when it asks to exit, nothing changes.
    // Returns at once while another scan runs.
    void scanBaseDirectoryNonThreaded (UserInteraction::ProgressReporter* window);

    // The same in three parts, for a scan on a worker thread. beginScan (message thread)
    // is false while another scan runs; runScan (one thread, between the two) builds the
    // new maps on the side and writes the database file when something changed;
    // finishScan (message thread) swaps the new maps in, sends "tagDataChange" and ends
    // the scan, also one that was stopped. Does nothing without a begun scan.
    bool beginScan();
    void runScan (UserInteraction::ProgressReporter* window);
    void finishScan();

    // What the user is told when a scan could not list every folder ("%": the first folder
    // left out, below the presets folder), and that text for the scan that ended last
    // (empty when it listed every folder or was stopped).
    static constexpr const char* unfinishedScanText
        = "The preset database could not be updated completely: the folder \"%\" could not be read, or lies too deep "
          "below the presets folder. Presets in it are missing from the list.";
    juce::String getUnfinishedScanText() const { return unfinishedScan; }

    // The full path without the presets folder's path and one leading separator.
    juce::String getStringWithoutBaseDirectory (const juce::String& path) const;

    // Removes an active tag (every copy), or appends one that is not; then sends
    // "searchTagChange".
    void addOrRemoveSearchTag (const TagInfo& tag);
    // The active search tags of one category (letter case counts), in their order.
    juce::Array<TagInfo> getActiveSearchTagsForCategory (const juce::String& category) const;

    // The modification time text of a file: "7 Mar 2021 9:05:03", local time.
    static juce::String getHashData (const juce::Time& modificationTime);

    const juce::File baseDirectory;
    const juce::String fileWildcard;
    const juce::String selectionMessage;
    TagGenerator* const tagGenerator;
    FileMap files { 101 };                  // relative path ("Pack/a.pge") -> entry
    juce::StringArray categories;           // sorted
    ValueMap valuesByCategory;              // category -> its sorted values
    std::atomic<bool> isScanning { false };
    juce::String searchString;
    juce::Array<TagInfo> activeSearchTags;  // in the order of activation
    juce::StringArray filteredFiles;        // full paths, written by the browser
    juce::String selectedFile;              // full path of the preset chosen last
    bool wasScannedInThisInstance = false;

private:
    // What one scan works with and builds.
    struct Scan
    {
        std::unique_ptr<TagGenerator::Scratch> scratch;
        FileMap files { 101 };
        juce::StringArray categories;
        ValueMap valuesByCategory;
        bool changed = false;
        bool stopped = false;
        juce::File unlisted;   // the first folder that the listing could not list
    };

    std::unique_ptr<Scan> scan;   // from beginScan to finishScan
    juce::String unfinishedScan;

    static void writeDatabase (const juce::File& target, const FileMap& entries);

    JUCE_DECLARE_NON_COPYABLE (TagBrowserDataModel)
};
