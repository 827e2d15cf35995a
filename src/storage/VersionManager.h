#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Installs the factory content that is embedded in the plug-in into the product
// folder, once per version, and marks the installation with marker files in the
// settings folder.
class VersionManager : public juce::ActionBroadcaster
{
public:
    VersionManager (const juce::File& baseDirectory, const juce::File& settingsDirectory,
                    const juce::StringArray& markerFileNames, const juce::String& productIdentity,
                    const juce::String& buildFlavour);

    // True when the factory content exists and the main marker file does not.
    bool shouldWork (bool calledAtStartUp) const;

    // Unpacks the factory content into the base folder and writes the main marker.
    // Returns false when something could not be written.
    bool copyFiles (juce::ThreadWithProgressWindow* progressWindow);

    juce::File getMainMarkerFile() const { return settingsDirectory.getChildFile (markerFileNames[0]); }

    // The embedded archive (null and 0 when this build carries none); replaceable for tests.
    const void* resourceData = nullptr;
    int resourceSize = 0;

private:
    juce::File baseDirectory, settingsDirectory;
    juce::StringArray markerFileNames;
    juce::String buildFlavour;
};
