#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures from files that anyone may have put there (themes, package covers, preset
// covers): read through FileBytes (regular files only, capped), their size taken from the
// header (PictureHeader), and decoded only when it is within what the editor ever shows.
// A picture of 30000 x 30000 pixels compresses into less than a megabyte and would take
// gigabytes and half a minute to decode.
class PictureFile
{
public:
    PictureFile() = delete;

    // The largest width and height decoded; the editor's pictures are far smaller.
    static constexpr int maxSide = 4096;
    // A picture of maxSide x maxSide stored without compression is 64 MB; what we ship
    // and what packages bring is a few hundred kB.
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    // Whether the bytes hold a PNG or JPEG header whose size is within maxSide. GIFs are
    // refused whatever their size: the framework's GIF decoder follows code chains that
    // hostile data can make endless, writing past its buffers, and none of our pictures is
    // a GIF.
    static bool isAcceptable (const void* data, size_t numBytes);

    // The picture of the bytes; an invalid image when they are not a picture of an
    // acceptable size or do not decode.
    static juce::Image decode (const void* data, size_t numBytes);

    // The picture in file; an invalid image when the file is missing, not a regular file,
    // bigger than maxFileBytes, or its bytes are refused by decode.
    static juce::Image load (const juce::File& file);

    // load through the framework's image cache, keyed by the file's path, time and size:
    // the same file is decoded once for all who show it, and again when it was replaced.
    static juce::Image loadCached (const juce::File& file);

    // How many pictures decode has been asked to decode in this process (any thread).
    static int decodeCount();
};
