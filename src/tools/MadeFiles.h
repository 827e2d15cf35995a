#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <sys/types.h>
#include <vector>

// What a run that writes output made: the folders it created, in the order made, and the
// files it put where there was none. A run that fails takes them back with remove(), so
// that a second attempt finds the place as it was; nothing else is ever removed, and a
// folder that holds anything the run did not make stays. Each is held by the folder it was
// made in, open from then on, and its device and inode: it is removed through that folder
// and only while its name there still is what the run made, so a name that another user
// swapped for a link meanwhile is left, and nothing is reached through it. While this
// lives, a program stopped by a signal (CleanupOnSignal) takes them back the same way;
// once it goes, they stay. Not thread-safe; never the audio thread.
class MadeFiles
{
public:
    MadeFiles() = default;
    ~MadeFiles();

    // Makes the folder with its missing parents and records those made. False when the
    // folder is not there afterwards. A folder below one the run holds is reached through
    // that one's descriptor; only the first one it meets is opened by the path given.
    bool makeFolder (const juce::File& folder);

    // Writes the file in its folder, reached as makeFolder reaches it. A new one is made
    // beside it under a hidden name (O_EXCL), written whole through its descriptor and
    // recorded by it, then given its name by a rename that replaces nothing; one that is
    // there before is replaced by OutputFile::write, not recorded. Returns the error,
    // empty on success.
    juce::String write (const juce::File& file, const void* data, size_t size);
    juce::String write (const juce::File& file, const juce::MemoryBlock& bytes);

    int numFiles() const { return (int) files.size(); }

    // The path by which the run reaches file (a folder or a file in one) while its folder is
    // held: through the descriptor of that folder (/proc/self/fd), so that a name swapped
    // since for a link leads nowhere else. file itself when its folder is not held.
    juce::File through (const juce::File& file) const;

    // Removes the recorded files, then the recorded folders innermost first; a folder that
    // is not empty then stays.
    void remove();

private:
    struct Made
    {
        juce::File path;
        int parentFd;       // the folder it was made in, one of descriptors
        dev_t device;
        ino_t inode;
    };

    // Makes name in the folder open at parentFd (its path: path) and records it when made.
    // Returns the folder there opened, made now (never a link) or before (followed);
    // -1 when there is none.
    int makeFolderAt (int parentFd, const juce::File& path);
    // The folder open for folder: the one held, else reached from the nearest folder above
    // it that is held, else opened by its path (followed as given). Missing ones are made
    // when make is set. -1 when it cannot be.
    int folderDescriptor (const juce::File& folder, bool make);
    bool holdsFolderAbove (const juce::File& folder) const;
    void keepOpen (const juce::File& folder, int fd);
    // Makes the file new in the folder open at parentFd and writes it through its
    // descriptor. EEXIST when the name is taken.
    // Writes a new file: staged whole under a hidden name, then given its name where none is.
    // 0, an errno (EEXIST: the name is taken) or swappedAway.
    int writeNew (int parentFd, const juce::File& file, const void* data, size_t size);
    // Makes and records the staged file; its descriptor, or -1 with errno.
    int stageNew (int parentFd, const juce::File& staged);
    // Takes back the file recorded last.
    void dropLast();
    static constexpr int swappedAway = -1;
    // Unlinks what was made while its name still is it.
    static void removeMade (const Made& made, bool isFolder);
    void forgetAll();

    std::vector<Made> folders, files;
    std::map<juce::String, int> openFolders;   // the latest opened for each path
    std::vector<int> descriptors;              // every one opened
    juce::Array<int> cleanupSlots;

    JUCE_DECLARE_NON_COPYABLE (MadeFiles)
};
