#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tools/NameSwapHook.h"

// Another user of a folder that a run writes into: at the moment between the run's check
// of a name it made and its use (NameSwapHook), it renames the run's item (or the folder
// levelsUp above it) away and puts a link to a victim, something outside the output, at
// its name.
namespace testenv
{
// Another user's swap of an item for a link to victim: the item is renamed to its name with
// ".away" and the link put at its name. False when either step failed.
inline bool swapForLink (const juce::File& item, const juce::File& victim)
{
    const auto path = item.getFullPathName();
    return std::rename (path.toRawUTF8(), (path + ".away").toRawUTF8()) == 0
        && ::symlink (victim.getFullPathName().toRawUTF8(), path.toRawUTF8()) == 0;
}

struct NameSwap
{
    juce::File victim;
    juce::String wanted;        // the swap happens for a path that holds this
    int atCall = 1;             // at the atCall-th such moment
    int levelsUp = 0;
    int calls = 0;
    juce::String swapped;       // the path swapped, once it was

    static NameSwap*& current()
    {
        static NameSwap* swap = nullptr;
        return swap;
    }

    NameSwap (const juce::File& victimFile, const juce::String& pathHolds, int call = 1, int up = 0)
        : victim (victimFile), wanted (pathHolds), atCall (call), levelsUp (up)
    {
        current() = this;
        NameSwapHook::set (&swapNow);
    }

    ~NameSwap()
    {
        NameSwapHook::set (nullptr);
        current() = nullptr;
    }

    static void swapNow (const char* path)
    {
        auto& swap = *current();
        const auto name = juce::String::fromUTF8 (path);

        if (swap.swapped.isNotEmpty() || ! name.contains (swap.wanted) || ++swap.calls != swap.atCall)
            return;

        auto item = juce::File (name);

        for (int i = 0; i < swap.levelsUp; ++i)
            item = item.getParentDirectory();

        swap.swapped = item.getFullPathName();
        EXPECT_TRUE (swapForLink (item, swap.victim)) << swap.swapped;
    }
};

// All that can be seen of a file or a folder and what it holds: names, kinds, contents,
// owners and modes, links not followed.
inline std::vector<std::string> everythingOf (const juce::File& item)
{
    std::vector<std::string> seen;
    std::error_code error;
    const std::filesystem::path root (item.getFullPathName().toStdString());
    std::vector<std::filesystem::path> paths { root };

    if (std::filesystem::is_directory (std::filesystem::symlink_status (root, error)))
        for (const auto& entry : std::filesystem::recursive_directory_iterator (root, error))
            paths.push_back (entry.path());

    for (const auto& path : paths)
    {
        struct stat info {};
        std::string line = path.lexically_relative (root).string();

        if (::lstat (path.c_str(), &info) != 0)
        {
            seen.push_back (line + " missing");
            continue;
        }

        line += " " + std::to_string (info.st_mode) + " " + std::to_string (info.st_uid) + ":" + std::to_string (info.st_gid);

        if (S_ISREG (info.st_mode))
            line += " " + juce::File (juce::String (path.string())).loadFileAsString().toStdString();

        seen.push_back (line);
    }

    std::sort (seen.begin(), seen.end());
    return seen;
}
}
