#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/UserInteraction.h"

class LoadSave;

// The tagged preset database of the presets folder ("fileData.xml").
class TagBrowserDataModel : public juce::ActionBroadcaster
{
public:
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

// Rescans the preset folder into the database under a progress window.
class ScanTask : public juce::ThreadWithProgressWindow,
                 public UserInteraction::ProgressReporter
{
public:
    explicit ScanTask (TagBrowserDataModel& model);
    void run() override;
    bool shouldExit() const override { return threadShouldExit(); }
    void setProgress (double p) override { juce::ThreadWithProgressWindow::setProgress (p); }
    void setStatusMessage (const juce::String& t) override { juce::ThreadWithProgressWindow::setStatusMessage (t); }

private:
    TagBrowserDataModel& model;
};
