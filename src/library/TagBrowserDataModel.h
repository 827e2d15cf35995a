#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class LoadSave;

// The tagged preset database of the presets folder ("fileData.xml").
class TagBrowserDataModel : public juce::ActionBroadcaster
{
public:
    TagBrowserDataModel (const juce::File& presetsDirectory, const juce::String& filePattern,
                         const juce::String& selectionMessage, LoadSave* loadSave);

    // Reads the database file of the presets folder into memory.
    void initFilesFromDatabase();
    // Rescans the preset files on the calling thread and writes the database file.
    void scanBaseDirectoryNonThreaded (juce::ThreadWithProgressWindow* progressWindow);

    juce::File getDatabaseFile() const { return directory.getChildFile ("fileData.xml"); }

    juce::File directory;
    juce::String filePattern;
    juce::String selectionMessage;
    LoadSave* loadSave = nullptr;

    juce::String selectedFileName;
    bool hasBeenScanned = false;
    juce::StringArray files; // relative paths of the known preset files
};

// Rescans the preset folder into the database under a progress window.
class ScanTask : public juce::ThreadWithProgressWindow
{
public:
    explicit ScanTask (TagBrowserDataModel& model);
    void run() override;

private:
    TagBrowserDataModel& model;
};
