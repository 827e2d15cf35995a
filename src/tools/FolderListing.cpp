/*
 * Lists a folder depth first with opendir and readdir, using one Search that holds the options,
 * the folders already listed, the results and the first folder it missed. Each folder is read in
 * full into a vector and closed before its sub-folders are entered. Folders are identified by
 * device and inode, taken from fstatat with links followed, which is what stops a loop through
 * links. The public findChildFiles splits the wildcards, checks that the start is a folder and
 * marks it listed before walking.
 */
#include "tools/FolderListing.h"

#include "tools/TextInput.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{
struct Search
{
    // A mask of juce::File::findFiles and juce::File::findDirectories; a child is a result only
    // when its own kind's bit is set.
    int whatToLookFor = 0;
    bool recursive = false;
    juce::StringArray wildcards;
    // Every folder entered so far, the start included, by device and inode.
    std::set<std::pair<dev_t, ino_t>> listedFolders;
    juce::Array<juce::File> results;
    std::string unlisted;   // the first folder not listed

    // device and inode are filled only for folders; they stay 0 for anything else.
    struct Child
    {
        std::string name;
        bool isFolder = false;
        dev_t device = 0;
        ino_t inode = 0;
    };

    // An empty wildcard list matches nothing, so wildcards "" or ";" give no results.
    bool matches (const juce::String& name) const
    {
        for (const auto& w : wildcards)
            if (name.matchesWildcard (w, ! juce::File::areFileNamesCaseSensitive()))
                return true;

        return false;
    }

    // False when the folder was listed before (reached again through a link). Folders are
    // told apart by device and inode, which the listing already has: no path is resolved.
    bool markListed (dev_t device, ino_t inode)
    {
        // insert().second is true only the first time a device and inode pair is seen.
        return listedFolders.insert ({ device, inode }).second;
    }

    // Later misses are ignored, so unlisted keeps the first one in walk order.
    void missed (const std::string& path)
    {
        if (unlisted.empty())
            unlisted = path;
    }

    // The folder's children, each looked at relative to the open folder.
    bool read (const std::string& path, std::vector<Child>& children)
    {
        // Returns false when the folder cannot be opened or readdir fails; entries read before a
        // failure stay in children.
        DIR* dir = ::opendir (path.c_str());

        if (dir == nullptr)
            return false;

        const int fd = ::dirfd (dir);
        bool ok = true;

        for (;;)
        {
            // readdir returns null both at the end and on an error, and only errno tells the two
            // apart.
            errno = 0;
            const auto* entry = ::readdir (dir);

            if (entry == nullptr)
            {
                ok = errno == 0;
                break;
            }

            const auto length = std::strlen (entry->d_name);

            // strspn equal to the length catches names of dots only (".", "..", "...") as well as
            // an empty name.
            if (std::strspn (entry->d_name, ".") == length || ! TextInput::isValidUtf8 (entry->d_name, length))
                continue;

            Child child;
            child.name.assign (entry->d_name, length);
            struct stat info;

            // Flags 0 follow links, so a link to a folder counts as a folder; a broken link or a
            // failed stat leaves the child treated as a file.
            if (::fstatat (fd, entry->d_name, &info, 0) == 0 && S_ISDIR (info.st_mode))
            {
                child.isFolder = true;
                child.device = info.st_dev;
                child.inode = info.st_ino;
            }

            children.push_back (std::move (child));
        }

        ::closedir (dir);
        return ok;
    }

    void list (const std::string& path, int depth)
    {
        // Read whole and closed before any sub-folder is listed.
        std::vector<Child> children;

        // A failed or partial read is recorded, but whatever was read is still reported.
        if (! read (path, children))
            missed (path);

        // Avoids a doubled slash: the root "/" gives "/name", and "/a" gives "/a/name".
        const auto prefix = path.back() == '/' ? path : path + "/";

        for (const auto& child : children)
        {
            const auto childPath = prefix + child.name;
            const auto name = juce::String::fromUTF8 (child.name.data(), (int) child.name.size());
            const bool wanted = (whatToLookFor & (child.isFolder ? juce::File::findDirectories : juce::File::findFiles)) != 0;

            if (wanted && matches (name))
                results.add (juce::File (juce::String::fromUTF8 (childPath.data(), (int) childPath.size())));

            // Short-circuiting means markListed runs only for folders in a recursive search. A
            // folder is marked even when it is too deep to enter, so its second path is not
            // reported missing again.
            if (! child.isFolder || ! recursive || ! markListed (child.device, child.inode))
                continue;

            // The start is depth 0, so calls go down to depth 64; a sub-folder found at depth 64
            // becomes unlisted instead of being entered.
            if (depth < FolderListing::maxDepth)
                list (childPath, depth + 1);
            else
                missed (childPath);
        }
    }
};
}

juce::Array<juce::File> FolderListing::findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive,
                                                       const juce::String& wildcards)
{
    // This overload discards the unlisted folder.
    juce::File unlisted;
    return findChildFiles (folder, whatToLookFor, recursive, wildcards, unlisted);
}

juce::Array<juce::File> FolderListing::findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive,
                                                       const juce::String& wildcards, juce::File& unlisted)
{
    // Reset first, so every early return leaves unlisted empty.
    unlisted = juce::File();
    const auto path = folder.getFullPathName();

    // An empty path or one that is not valid UTF-8 gives no results and nothing unlisted.
    if (path.isEmpty() || ! TextInput::isValidUtf8 (path))
        return {};

    Search search;
    search.whatToLookFor = whatToLookFor;
    search.recursive = recursive;
    // Tokens are split at ";" or "," with quoted parts kept whole, then trimmed, and empty ones
    // are dropped.
    search.wildcards.addTokens (wildcards, ";,", "\"'");
    search.wildcards.trim();
    search.wildcards.removeEmptyStrings();

    const std::string start (path.toRawUTF8());
    struct stat info;

    // Nothing to list (and nothing missed) where there is no folder.
    if (::stat (start.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};

    // Marking the start means a link inside the tree that leads back to it is not listed again.
    search.markListed (info.st_dev, info.st_ino);
    search.list (start, 0);

    if (! search.unlisted.empty())
        unlisted = juce::File (juce::String::fromUTF8 (search.unlisted.data(), (int) search.unlisted.size()));

    return search.results;
}
