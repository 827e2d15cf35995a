#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

// Whether paths name one file or folder as the file system sees it, not as they are
// spelled: by device and inode after links are followed, so that another spelling, a hard
// link, a symbolic link or a bind mount names the same file. A path where nothing is yet
// is known by the nearest folder above it that is there and the rest of the path, so that
// two spellings of one new file are the same too.
class SameFile
{
public:
    SameFile() = delete;

    struct Identity
    {
        bool known = false;     // false: nothing on the path could be looked at
        dev_t device = 0;
        ino_t inode = 0;
        juce::String rest;      // the names below that folder that are not there yet
        mode_t type = 0;        // the kind of what is there (S_IFMT bits), 0 when nothing is

        bool operator== (const Identity& o) const
        {
            return known && o.known && device == o.device && inode == o.inode && rest == o.rest;
        }
    };

    static Identity of (const juce::File& file);

    static bool same (const juce::File& a, const juce::File& b) { return of (a) == of (b); }

    // Whether what path names (after all its links) lies strictly below folder: a folder
    // above it is folder by device and inode, so a bind mount of folder counts as well.
    static bool isInside (const juce::File& path, const juce::File& folder);

    // Whether the name in the folder open at folderFd is, its link not followed, the file
    // or folder of that device and inode (what a run made and holds is still at its name).
    static bool namedAt (int folderFd, const char* name, dev_t device, ino_t inode);

    // The path with the links of the part that exists resolved (the last name's link
    // too); the rest as given.
    static juce::File resolved (const juce::File& file);
};
