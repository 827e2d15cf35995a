#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <map>
#include <mutex>
#include <set>

// Where an export writes a preset's MIDI file. Every folder and file name made from a
// preset's package and name is one safe path component inside the export folder, cut to
// the 255 bytes a name may have between two characters; a name already used in this
// export gets a numbered suffix. Failed writes are collected for a summary. Used by one
// thread at a time, except writeFile, which any thread may call (also while names are made).
// Naming looks at the disc once per folder: each subfolder is made (or found) the first time
// a name goes there, not path part by path part for every name; writeFile checks its target
// on the disc. A file that cannot be written where it belongs (a link at its name, a
// subfolder that cannot be used) fails with the reason; nothing goes elsewhere in its place.
class ExportFileNames
{
public:
    explicit ExportFileNames (const juce::File& exportFolder);

    // exportToSubfolders, input mode, name, name base, package and the count of presets
    // sharing the name base. Creates the subfolder when needed; one that is there already
    // is used when it is a folder (not a link) that may be written into. A file named in a
    // subfolder that cannot be made or used is not written: write and writeFile give the
    // folder's reason. The result always lies inside the export folder.
    juce::File targetFor (bool exportToSubfolders, const juce::String& inputMode, const juce::String& name,
                          const juce::String& nameBase, const juce::String& package, int nameBaseCount);

    // Writes file to target through OutputFile, without a flush to the disk: an existing
    // file is replaced once the new one is whole, so a write that fails (a full disk) leaves
    // it as it was. A failure is remembered with its reason.
    bool write (const juce::MidiFile& file, const juce::File& target);
    // The same without remembering a failure (any thread; one target per thread). Returns
    // why the file was not written, empty when it was.
    juce::String writeFile (const juce::MidiFile& file, const juce::File& target) const;
    void addFailure (const juce::File& target, const juce::String& reason);

    // The targets that could not be written, relative to the export folder.
    const juce::StringArray& getFailures() const noexcept { return failures; }
    // The same, each followed by ": " and the reason.
    const juce::StringArray& getFailureLines() const noexcept { return failureLines; }

    // One path component: "\" and "/" become separatorReplacement, control characters
    // blanks, and leading and trailing dots and blanks go; "_" when nothing is left. At
    // most 255 bytes, cut between two characters.
    static juce::String safeComponent (const juce::String& text, const juce::String& separatorReplacement);

private:
    juce::File subfolder (const juce::String& component);
    // Why the files named in inFolder cannot be written there, when it is a subfolder that
    // could not be made or used; empty otherwise.
    juce::String folderRefusal (const juce::File& inFolder) const;
    juce::File unused (const juce::File& inFolder, const juce::String& stem);

    juce::File folder;
    std::set<juce::String> used;   // full paths handed out in this export, in upper case
    std::map<juce::String, juce::File> subfolders;   // by component; none where the name names no folder
    mutable std::mutex refusalsLock;   // writeFile reads the refusals on any thread
    std::map<juce::String, juce::String> refusedFolders;   // why, by the full path of the subfolder
    juce::StringArray failures, failureLines;
};
