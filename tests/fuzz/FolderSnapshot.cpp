#include "fuzz/FolderSnapshot.h"

#include <vector>

FolderSnapshot::FolderSnapshot (const juce::File& rootToWatch, const juce::File& excludedFolder)
    : root (rootToWatch), excluded (excludedFolder), entries (read())
{
}

FolderSnapshot::Entries FolderSnapshot::read() const
{
    Entries result;

    if (! root.isDirectory())
        return result;

    for (const auto& item : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                           juce::File::FollowSymlinks::no))
    {
        const auto& file = item.getFile();

        if (excluded != juce::File() && (file == excluded || file.isAChildOf (excluded)))
            continue;

        Entry entry;
        entry.isFolder = item.isDirectory();

        // A folder's own time changes with every file added to it; its files tell more.
        if (! entry.isFolder)
        {
            entry.size = item.getFileSize();
            entry.modified = item.getModificationTime().toMilliseconds();
        }

        result[file.getFullPathName()] = entry;
    }

    return result;
}

juce::String FolderSnapshot::firstChange() const
{
    const auto now = read();

    for (const auto& [path, entry] : now)
    {
        const auto before = entries.find (path);

        if (before == entries.end())
            return path + " appeared";

        if (! (before->second == entry))
            return path + " changed";
    }

    for (const auto& [path, entry] : entries)
        if (now.find (path) == now.end())
            return path + " went away";

    return {};
}

void FolderSnapshot::removeAdditions() const
{
    std::vector<juce::File> added;

    for (const auto& [path, entry] : read())
        if (entries.find (path) == entries.end())
            added.emplace_back (path);

    // Deepest first, so that a folder is empty when its turn comes.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        it->deleteRecursively (false);
}
