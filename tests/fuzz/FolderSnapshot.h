#pragma once

#include <juce_core/juce_core.h>
#include <string>
#include <unordered_map>

// The files and folders below a root (each file with its size and time of change), so
// that a harness can tell what an input changed and take back what it added.
class FolderSnapshot
{
public:
    // Records everything below root except what lies in excluded (which may be none).
    explicit FolderSnapshot (const juce::File& root, const juce::File& excluded = {});

    // The first path below the root that appeared, went away or changed since the
    // snapshot was taken (outside the excluded folder); "" when none did.
    juce::String firstChange() const;

    // Deletes below the root what was not there when the snapshot was taken.
    void removeAdditions() const;

private:
    struct Entry
    {
        bool isFolder = false;
        juce::int64 size = 0, modified = 0;

        bool operator== (const Entry& o) const { return isFolder == o.isFolder && size == o.size && modified == o.modified; }
    };

    using Entries = std::unordered_map<std::string, Entry>;
    Entries read() const;

    juce::File root;
    std::string excludedPath;   // with a trailing separator; empty for none
    Entries entries;
};
