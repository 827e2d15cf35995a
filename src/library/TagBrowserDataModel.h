#pragma once

#include <juce_events/juce_events.h>

#include "tools/UserInteraction.h"

class LoadSave;

// The tagged preset database of the presets folder ("fileData.xml").
//
// Threads: message thread, except a scan that the plug-in model runs on the thread of a
// progress task; while it runs, the model starts no other scan.
class TagBrowserDataModel : public juce::ActionBroadcaster
{
public:
    // Sent after the scan of the editor's first opening or of the first visit of the
    // presets page, so that the browser builds its lists again.
    static constexpr const char* rescanPackageBrowserMessage = "rescanPackageBrowser";

    TagBrowserDataModel (const juce::File& presetsDirectory, const juce::String& filePattern,
                         const juce::String& selectionMessage, LoadSave* loadSave);

    // Reads the database file of the presets folder into memory.
    void initFilesFromDatabase();
    // Rescans the preset files on the calling thread and writes the database file. When the
    // reporter (null allowed) asks to exit, the database file is left as it was.
    void scanBaseDirectoryNonThreaded (UserInteraction::ProgressReporter* progress);

    juce::File getDatabaseFile() const { return directory.getChildFile ("fileData.xml"); }

    juce::File directory;
    juce::String filePattern;
    juce::String selectionMessage;
    LoadSave* loadSave = nullptr;

    juce::String selectedFileName;
    bool hasBeenScanned = false;
    juce::StringArray files; // relative paths of the known preset files
};
