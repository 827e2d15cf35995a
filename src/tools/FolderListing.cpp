#include "tools/FolderListing.h"

#include "tools/TextInput.h"

#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>

namespace
{
struct Search
{
    int whatToLookFor = 0;
    bool recursive = false;
    juce::StringArray wildcards;
    std::set<std::string> listedFolders; // real paths
    juce::Array<juce::File> results;

    bool matches (const juce::String& name) const
    {
        for (const auto& w : wildcards)
            if (name.matchesWildcard (w, ! juce::File::areFileNamesCaseSensitive()))
                return true;

        return false;
    }

    // False when the folder was listed before (reached again through a link).
    bool markListed (const std::string& path)
    {
        char* real = ::realpath (path.c_str(), nullptr);

        if (real == nullptr)
            return false;

        const bool isNew = listedFolders.insert (real).second;
        std::free (real);
        return isNew;
    }

    void list (const std::string& path)
    {
        DIR* dir = ::opendir (path.c_str());

        if (dir == nullptr)
            return;

        const auto prefix = path.back() == '/' ? path : path + "/";

        while (const auto* entry = ::readdir (dir))
        {
            const auto length = std::strlen (entry->d_name);

            if (std::strspn (entry->d_name, ".") == length || ! TextInput::isValidUtf8 (entry->d_name, length))
                continue;

            const auto childPath = prefix + entry->d_name;
            const auto name = juce::String::fromUTF8 (entry->d_name, (int) length);

            struct stat info;
            const bool isFolder = ::stat (childPath.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
            const bool wanted = (whatToLookFor & (isFolder ? juce::File::findDirectories : juce::File::findFiles)) != 0;

            if (wanted && matches (name))
                results.add (juce::File (juce::String::fromUTF8 (childPath.data(), (int) childPath.size())));

            if (isFolder && recursive && markListed (childPath))
                list (childPath);
        }

        ::closedir (dir);
    }
};
}

juce::Array<juce::File> FolderListing::findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive,
                                                       const juce::String& wildcards)
{
    const auto path = folder.getFullPathName();

    if (path.isEmpty() || ! TextInput::isValidUtf8 (path))
        return {};

    Search search;
    search.whatToLookFor = whatToLookFor;
    search.recursive = recursive;
    search.wildcards.addTokens (wildcards, ";,", "\"'");
    search.wildcards.trim();
    search.wildcards.removeEmptyStrings();

    const std::string start (path.toRawUTF8());
    search.markListed (start);
    search.list (start);
    return search.results;
}
