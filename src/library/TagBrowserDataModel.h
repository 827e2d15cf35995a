#pragma once

#include <juce_events/juce_events.h>
#include <atomic>

#include "tools/UserInteraction.h"

class LoadSave;
class TagGenerator;

// One preset tag: a category and a value, written "category:value".
struct TagInfo
{
    juce::String category, value;

    // Splits at ":" (quotes protect a colon); anything but two pieces gives an empty tag.
    static TagInfo fromString (const juce::String& text);

    bool operator== (const TagInfo& other) const { return category == other.category && value == other.value; }
    bool operator!= (const TagInfo& other) const { return ! operator== (other); }
};

// The database entry of one preset file.
struct FileInfo
{
    juce::String hashData;
    juce::Array<TagInfo> tags;
};

// The tagged preset database of the presets folder ("fileData.xml") with the search
// state of the preset browser.
//
// Threads: message thread, except a scan that the plug-in model runs on the thread of a
// progress task; while it runs, the model starts no other scan.
class TagBrowserDataModel : public juce::ActionBroadcaster
{
public:
    // Sent after the scan of the editor's first opening or of the first visit of the
    // presets page, so that the browser builds its lists again.
    static constexpr const char* rescanPackageBrowserMessage = "rescanPackageBrowser";
    static constexpr const char* tagDataChangeMessage = "tagDataChange";
    static constexpr const char* searchTagChangeMessage = "searchTagChange";
    static constexpr const char* searchStringChangeMessage = "searchStringChange";

    TagBrowserDataModel (const juce::File& presetsDirectory, const juce::String& filePattern,
                         const juce::String& selectionMessage, LoadSave* loadSave);

    // Reads the database file of the presets folder into memory.
    void initFilesFromDatabase();
    // Rescans the preset files on the calling thread and writes the database file. When the
    // reporter (null allowed) asks to exit, the database file is left as it was.
    void scanBaseDirectoryNonThreaded (UserInteraction::ProgressReporter* progress);

    juce::File getDatabaseFile() const { return directory.getChildFile ("fileData.xml"); }

    // The path without the presets folder's path and one leading separator.
    juce::String getStringWithoutBaseDirectory (const juce::String& path) const;
    // Removes the tag when it is active, else appends it; then "searchTagChange".
    void addOrRemoveSearchTag (const TagInfo& tag);
    juce::Array<TagInfo> getActiveSearchTagsForCategory (const juce::String& category) const;

    juce::File directory;
    juce::File baseDirectory;
    juce::String filePattern;
    juce::String selectionMessage;
    LoadSave* loadSave = nullptr;
    TagGenerator* tagGenerator = nullptr;

    juce::HashMap<juce::String, FileInfo> files; // by path relative to the presets folder
    juce::StringArray categories;
    juce::HashMap<juce::String, juce::StringArray> valuesByCategory;
    std::atomic<bool> isScanning { false };
    juce::String searchString;
    juce::Array<TagInfo> activeSearchTags;
    juce::StringArray filteredFiles;   // full paths
    juce::String selectedFile;         // full path
    bool hasBeenScanned = false;
};
