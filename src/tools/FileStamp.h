#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/stat.h>

// What tells one content of a file from another without reading it: a rewrite that makes
// a new file and renames it into place changes the inode, one in place the times.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    static std::optional<FileStamp> of (const juce::File& file)
    {
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;

        return FileStamp { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
    }

    bool operator== (const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }

    // A key for caches of what the file holds.
    juce::int64 hash() const
    {
        // Mixed unsigned: the products wrap round, which signed numbers must not.
        juce::uint64 h = 17;

        for (const juce::uint64 part : { (juce::uint64) device, (juce::uint64) inode, (juce::uint64) size,
                                         (juce::uint64) modified.tv_sec, (juce::uint64) modified.tv_nsec,
                                         (juce::uint64) changed.tv_sec, (juce::uint64) changed.tv_nsec })
            h = h * 1000003u + part;

        return (juce::int64) h;
    }
};
