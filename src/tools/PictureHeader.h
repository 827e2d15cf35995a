#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The size of the picture that the framework's decoder would make of some bytes, read
// from the header alone: the PNG IHDR chunk, the first JPEG frame header (SOFn), the first
// GIF image descriptor. The bytes go to the same decoder the framework would pick (PNG,
// then JPEG, then GIF, by the same tests) and are walked the way that decoder walks them,
// so a size checked here is the size it allocates. Empty for anything else, for headers
// cut short and for a width or height of 0. Linear in the bytes; safe on any thread.
class PictureHeader
{
public:
    PictureHeader() = delete;

    enum class Format { png, jpeg, gif };

    struct Info
    {
        Format format;
        std::uint32_t width;
        std::uint32_t height;
    };

    static std::optional<Info> read (const void* data, size_t numBytes);
};
