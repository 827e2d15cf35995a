#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <sys/stat.h>

namespace testenv
{
// Every file and folder below a root with the bytes and modification time of each file,
// by relative path, so that a test can tell that nothing below it changed.
struct FolderContents
{
    struct Item
    {
        bool isFolder = false;
        bool isLink = false;
        juce::MemoryBlock bytes;
        juce::int64 modified = 0;
        uid_t owner = 0;            // not compared: a check of its own reads them
        gid_t group = 0;

        bool operator== (const Item& o) const
        {
            return isFolder == o.isFolder && isLink == o.isLink && bytes == o.bytes && modified == o.modified;
        }
    };

    explicit FolderContents (const juce::File& root)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto file = entry.getFile();
            Item item;
            item.isFolder = entry.isDirectory();
            item.isLink = file.isSymbolicLink();

            // A FIFO or a device is not read: that could wait for a writer for good.
            struct stat info {};
            const bool regular = ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
            item.owner = info.st_uid;
            item.group = info.st_gid;

            if (! item.isFolder && ! item.isLink && regular)
            {
                file.loadFileAsData (item.bytes);
                item.modified = file.getLastModificationTime().toMilliseconds();
            }

            items[file.getRelativePathFrom (root)] = std::move (item);
        }
    }

    bool operator== (const FolderContents& o) const { return items == o.items; }

    // The relative paths that differ between the two, for a readable failure.
    juce::StringArray differencesTo (const FolderContents& o) const
    {
        juce::StringArray paths;

        for (const auto& [path, item] : items)
            if (auto it = o.items.find (path); it == o.items.end() || ! (it->second == item))
                paths.add (path);

        for (const auto& [path, item] : o.items)
            if (items.find (path) == items.end())
                paths.add (path);

        return paths;
    }

    std::map<juce::String, Item> items;
};
}
