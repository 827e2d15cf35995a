#pragma once

#include <juce_events/juce_events.h>
#include <memory>

// Watches folders (not their sub-folders) and tells its listeners, on the message thread,
// that a folder changed and then which items in it changed.
//
// Events come from inotify. A folder is polled instead (its listing compared every
// pollIntervalMs) when inotify cannot be had (no instance, no watch left, the folder does
// not exist yet) or when Backend::polling is asked for; a folder that is deleted or moved
// away while watched is polled from then on, so that it is picked up again when it returns.
//
// The events of a folder that arrive within mergeWindowMs of the first one are one batch,
// merged per path by what the path went through, in order:
//  - it did not exist and exists now: created, or renamed (new name) when it came by a move;
//  - it existed and is gone now: deleted, or renamed (old name) when it left by a move;
//  - it existed and exists now: renamed (new name) when its last arrival was a move, else
//    modified (content or attributes changed, or it was deleted and made again);
//  - it did not exist and is gone again (a short-lived temporary file): nothing.
// inotify knows the order of events, so "modified, then deleted" is deleted. An item made
// in the batch and then renamed within the folder (a file saved through a temporary one)
// arrives as made, not moved: its name is created, or modified when it existed.
// A batch gives one folderChanged and then one fileChanged per path that has a kind, in
// the order in which the paths first appeared; a batch without any gives nothing, except
// when events were lost or the folder itself went away: then folderChanged alone.
//
// Polling sees only the difference between two listings: an item that vanished is
// deleted and one that appeared is created, unless an item of the same inode, size and
// modification time appeared or vanished under another name in the same folder (a rename
// within it). An item moved in from outside is therefore created, one moved out deleted.
// Folders count as modified only when they are replaced.
//
// Listeners are called from the last added to the first; a listener removed during a
// call is not called afterwards. Construct, destroy and call this on the message thread;
// nothing is delivered after destruction. One background thread per watcher, started with
// the first folder.
class FolderWatcher
{
public:
    static constexpr int mergeWindowMs = 50;
    static constexpr int pollIntervalMs = 250;

    enum class FileSystemEvent
    {
        fileCreated = 1,
        fileDeleted = 2,
        fileUpdated = 3,
        fileRenamedOldName = 4,
        fileRenamedNewName = 5
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void folderChanged (const juce::File& folder) = 0;
        virtual void fileChanged (const juce::File& file, FileSystemEvent kind) = 0;
    };

    enum class Backend
    {
        automatic,   // inotify, polling when that fails
        polling
    };

    explicit FolderWatcher (Backend backend = Backend::automatic);
    ~FolderWatcher();

    // Starts watching folder unless a folder of the same path (ignoring case) is watched.
    void addFolder (const juce::File& folder);
    void removeFolder (const juce::File& folder);
    void removeAllFolders();
    juce::Array<juce::File> getWatchedFolders() const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // True when a watched folder is polled rather than followed through inotify.
    bool isPolling() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderWatcher)
};
