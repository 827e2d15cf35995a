#pragma once

#include <juce_core/juce_core.h>

// What a run that writes output made: the folders it created, in the order made, and the
// files it put where there was none. A run that fails takes them back with remove(), so
// that a second attempt finds the place as it was; nothing else is ever removed, and a
// folder that holds anything the run did not make stays. While this lives, a program
// stopped by a signal (CleanupOnSignal) takes them back the same way; once it goes, they
// stay. Not thread-safe; never the audio thread.
class MadeFiles
{
public:
    MadeFiles() = default;
    ~MadeFiles();

    // Makes the folder with its missing parents and records those made. False when the
    // folder is not there afterwards.
    bool makeFolder (const juce::File& folder);

    // OutputFile::write, recording the file when it is new. Returns the error, empty on
    // success.
    juce::String write (const juce::File& file, const void* data, size_t size);
    juce::String write (const juce::File& file, const juce::MemoryBlock& bytes);

    int numFiles() const { return files.size(); }

    // Removes the recorded files, then the recorded folders innermost first; a folder that
    // is not empty then stays.
    void remove();

private:
    void forgetAll();

    juce::Array<juce::File> folders;
    juce::Array<juce::File> files;
    juce::Array<int> cleanupSlots;

    JUCE_DECLARE_NON_COPYABLE (MadeFiles)
};
