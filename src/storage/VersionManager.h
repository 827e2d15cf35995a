#pragma once

#include <juce_events/juce_events.h>

#include "tools/UserInteraction.h"

// Installs the factory content that is embedded in the plug-in (a zip archive whose
// entries are relative to the product's base folder) once per program version, and
// marks the installation with a marker file named after the version in the settings
// folder. It sends no messages of its own; the plug-in model listens to it and still
// answers testWriteFailedMessage.
//
// Threads: shouldWork runs on the message thread; copyFiles runs either there (from the
// model's constructor) or on the thread of a progress task (the editor's first opening).
class VersionManager : public juce::ActionBroadcaster
{
public:
    static constexpr const char* testWriteFailedMessage = "versionManagerTestWriteDidntWork";

    // markerFileNames: the main marker first ("2.6.0"), then "2.6.0_0", "_1" and "_2".
    VersionManager (const juce::File& baseDirectory, const juce::File& settingsDirectory,
                    const juce::StringArray& markerFileNames, const juce::String& productIdentity,
                    const juce::String& buildFlavour);

    // True when content is due: the archive exists and the main marker does not.
    // calledFromModelConstructor makes the answer false in flavour "0", whose content
    // is unpacked when the editor first opens.
    bool shouldWork (bool calledFromModelConstructor) const;

    // Unpacks the archive into the base folder (replacing files of the same path), copies
    // the package folders of "data/packagesToCopyToTX" that are missing from "presets",
    // and writes the main marker. Single entries that fail are skipped; entries that would
    // land outside the base folder are refused. The reporter, when given, shows i / n; when
    // it asks to exit, unpacking stops and no marker is written, so the next start goes on.
    // A file that cannot be written whole (a full disk, a size limit) stops it the same way:
    // the file is removed and getWriteError() tells why.
    void copyFiles (UserInteraction::ProgressReporter* progress);

    juce::File getMainMarkerFile() const { return getMarkerFile (0); }
    juce::File getMarkerFile (int index) const { return settingsDirectory.getChildFile (markerFileNames[index]); }

    // "factorydata" + identity (left out in flavour "0"); the resource is this + "_zip".
    static juce::String getArchiveBaseName (const juce::String& productIdentity, const juce::String& buildFlavour);

    // Number of archive entries that copyFiles refused or could not unpack last time.
    int getNumberOfSkippedEntries() const { return skippedEntries; }

    // Why the last copyFiles stopped at a file it could not write; empty when it did not.
    const juce::String& getWriteError() const { return writeError; }

    // Replaces the embedded archive with other bytes (copied); used by tests.
    void setArchive (const void* data, size_t size);

    // Whether an entry path may be unpacked below a base folder: valid UTF-8, relative,
    // without ".." parts and not naming a drive.
    static bool isSafeEntryPath (const juce::String& entryPath);

private:
    bool hasArchive() const { return archiveData != nullptr && archiveSize > 0; }
    void copyMissingPackages();
    bool checkWritten (juce::ZipFile& zip, int index);

    juce::File baseDirectory, settingsDirectory;
    juce::StringArray markerFileNames;
    juce::String buildFlavour;

    const void* archiveData = nullptr;
    size_t archiveSize = 0;
    juce::MemoryBlock replacementArchive;
    int skippedEntries = 0;
    juce::String writeError;

    JUCE_DECLARE_NON_COPYABLE (VersionManager)
};
