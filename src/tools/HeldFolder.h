#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

// A folder the run made in a folder that others may write, held from the moment it was
// made: its parent and itself stay open, and its device and inode are kept. What the run
// does to it goes through those descriptors, and what must name it (its removal, its
// move) first checks that the name still is this folder: another user who swapped the
// name for a link meanwhile gets a refusal, never the run's hand on what the link names.
// While it is held, a stop (CleanupOnSignal) removes it the same way, if asked to. Not
// thread-safe; never the audio thread.
class HeldFolder
{
public:
    HeldFolder() = default;

    // Lets go of it: the folder stays.
    ~HeldFolder();

    // Makes name in parent (a path the user gave, followed as given) with mode. Returns 0
    // or the errno of the failing step (EEXIST when the name is taken).
    int make (const juce::File& parent, const juce::String& name, mode_t mode, bool removeOnStop);

    // The same in the folder open at folderFd, which stays the caller's; folderPath names it.
    int make (int folderFd, const juce::String& folderPath, const juce::String& name, mode_t mode, bool removeOnStop);

    bool isHeld() const { return fd >= 0; }
    int descriptor() const { return fd; }
    int parentDescriptor() const { return parentFd; }
    const juce::String& getName() const { return name; }
    juce::File getPath() const;

    // Empty while the name still is this folder; else why not.
    juce::String checkName() const;

    // Empties it through its descriptor, then removes the name once checkName() holds.
    // Returns the error, empty once it is gone; a folder it cannot remove whole stays held.
    juce::String remove();

    // Renames it to toName in the folder open at toFd once checkName() holds, and lets
    // go of it. Returns the error, empty on success.
    juce::String moveTo (int toFd, const juce::String& toName);

    // Lets go of it now: the folder stays, nothing removes it on a stop.
    void release();

    // Its descriptor stays open in the programs the run starts, for them to reach it
    // through /proc/self/fd whatever its name then leads to.
    void shareWithChildren();

private:
    // make() in the folder open at from, which it takes.
    int makeIn (int from, const juce::String& where, const juce::String& newName, mode_t mode, bool removeOnStop);

    juce::String parentPath, name;
    int parentFd = -1;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    int cleanupSlot = -1;

    JUCE_DECLARE_NON_COPYABLE (HeldFolder)
};
