#include "tools/FolderWatcher.h"

struct FolderWatcher::Impl
{
    juce::Array<juce::File> folders;
    juce::Array<Listener*> listeners;
};

FolderWatcher::FolderWatcher (Backend) : impl (std::make_unique<Impl>()) {}
FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::addFolder (const juce::File& folder)
{
    for (const auto& f : impl->folders)
        if (f.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
            return;
    impl->folders.add (folder);
}

void FolderWatcher::removeFolder (const juce::File& folder) { impl->folders.removeAllInstancesOf (folder); }
void FolderWatcher::removeAllFolders() { impl->folders.clear(); }
juce::Array<juce::File> FolderWatcher::getWatchedFolders() const { return impl->folders; }
void FolderWatcher::addListener (Listener* l) { impl->listeners.addIfNotAlreadyThere (l); }
void FolderWatcher::removeListener (Listener* l) { impl->listeners.removeAllInstancesOf (l); }
bool FolderWatcher::isPolling() const { return false; }
