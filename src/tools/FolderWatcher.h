#pragma once

#include <juce_events/juce_events.h>
#include <memory>

// Watches folders (not their sub-folders) and tells its listeners, on the message thread,
// that a folder changed and then which items in it changed. Uses inotify, or polls when
// inotify is unavailable or out of watches. Events of one path within 50 ms are merged.
// No listener is called once the watcher is destroyed.
class FolderWatcher
{
public:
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
