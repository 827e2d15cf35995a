/*
 * Records the files and folders below a root as a map from path text to kind, size and time of
 * change, read once at construction. firstChange and removeAdditions each read the tree again and
 * compare it with that map, so the snapshot must be taken before the input runs. Paths in the
 * excluded folder are skipped in every read.
 */
#include "fuzz/FolderSnapshot.h"

#include <algorithm>
#include <vector>

// The trailing separator on the excluded path matches the folder and its contents but not a
// sibling whose name starts with its name, such as "cache2" beside "cache".
FolderSnapshot::FolderSnapshot (const juce::File& rootToWatch, const juce::File& excludedFolder)
    : root (rootToWatch),
      excludedPath (excludedFolder == juce::File() ? std::string()
                                                   : (excludedFolder.getFullPathName() + juce::File::getSeparatorString()).toStdString()),
      entries (read())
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
        // Plain text comparisons: this runs for every input of a harness.
        auto path = item.getFile().getFullPathName().toStdString();

        // Adding a separator to path lets the excluded folder's own entry match as well.
        if (! excludedPath.empty() && (path + (char) juce::File::getSeparatorChar()).compare (0, excludedPath.size(), excludedPath) == 0)
            continue;

        Entry entry;
        entry.isFolder = item.isDirectory();

        // A folder's own time changes with every file added to it; its files tell more.
        if (! entry.isFolder)
        {
            entry.size = item.getFileSize();
            entry.modified = item.getModificationTime().toMilliseconds();
        }

        result.emplace (std::move (path), entry);
    }

    return result;
}

juce::String FolderSnapshot::firstChange() const
{
    const auto now = read();

    // New and changed paths are reported before any that went away.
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
    std::vector<std::string> added;

    for (const auto& [path, entry] : read())
        if (entries.find (path) == entries.end())
            added.push_back (path);

    // Longest paths first, so that a folder is empty when its turn comes.
    std::sort (added.begin(), added.end(), [] (const auto& a, const auto& b) { return a.size() > b.size(); });

    // Nothing present at construction is deleted; only paths missing from entries are.
    for (const auto& path : added)
        juce::File (path).deleteRecursively (false);
}
