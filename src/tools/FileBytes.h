#pragma once

#include <juce_core/juce_core.h>

// The one way a file's bytes are read: only regular files (a FIFO or device in a file's
// place would block the reader or never end) and never more than a cap, checked while
// reading, since a file may grow after its size was looked at.
class FileBytes
{
public:
    FileBytes() = delete;

    // Files larger than this are not read.
    static constexpr juce::int64 defaultMaxBytes = 64 * 1024 * 1024;

    // Whether file names a regular file (symbolic links followed).
    static bool isRegularFile (const juce::File& file);

    // The whole file into bytes; false (and bytes left empty) when the file is missing,
    // not a regular file, unreadable or bigger than maxBytes.
    static bool read (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes = defaultMaxBytes);

    // Why read() of file with maxBytes gave nothing: "no such file", "it is a folder", "it is
    // not a regular file", "it is larger than maxBytes bytes" or the system's reason.
    static juce::String whyNotRead (const juce::File& file, juce::int64 maxBytes = defaultMaxBytes);

    // The first maxBytes bytes at most (a picture's header, say); false when the file
    // is missing, not a regular file or unreadable.
    static bool readStart (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes);
};
