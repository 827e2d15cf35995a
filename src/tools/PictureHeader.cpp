#include "tools/PictureHeader.h"

namespace
{
std::uint32_t bigEndian16 (const std::uint8_t* p) { return (std::uint32_t) ((p[0] << 8) | p[1]); }
std::uint32_t littleEndian16 (const std::uint8_t* p) { return (std::uint32_t) (p[0] | (p[1] << 8)); }

std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
}

std::optional<PictureHeader::Info> sized (PictureHeader::Format format, std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return std::nullopt;

    return PictureHeader::Info { format, width, height };
}

// The signature, then IHDR as the first chunk (the decoder refuses anything else).
std::optional<PictureHeader::Info> pngInfo (const std::uint8_t* p, size_t n)
{
    static const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    if (n < 24)
        return std::nullopt;

    for (size_t i = 0; i < sizeof (signature); ++i)
        if (p[i] != signature[i])
            return std::nullopt;

    if (bigEndian32 (p + 8) != 13 || p[12] != 'I' || p[13] != 'H' || p[14] != 'D' || p[15] != 'R')
        return std::nullopt;

    return sized (PictureHeader::Format::png, bigEndian32 (p + 16), bigEndian32 (p + 20));
}

bool isFrameHeader (std::uint8_t marker)
{
    // SOF0 to SOF15 less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// The markers in the decoder's order: bytes before a marker are skipped, as are fill
// bytes 0xff and stuffed 0xff 0x00; segments are skipped by their stated length. The
// first frame header gives the size; an end of image, a scan or another start of image
// before it means no picture.
std::optional<PictureHeader::Info> jpegInfo (const std::uint8_t* p, size_t n)
{
    if (n < 2 || p[0] != 0xff || p[1] != 0xd8)
        return std::nullopt;

    size_t i = 2;

    while (true)
    {
        std::uint8_t marker = 0;

        do
        {
            while (i < n && p[i] != 0xff)
                ++i;

            while (i < n && p[i] == 0xff)
                ++i;

            if (i >= n)
                return std::nullopt;

            marker = p[i++];
        }
        while (marker == 0);

        if (isFrameHeader (marker))
        {
            // length (2), precision (1), height (2), width (2)
            if (n - i < 7)
                return std::nullopt;

            return sized (PictureHeader::Format::jpeg, bigEndian16 (p + i + 5), bigEndian16 (p + i + 3));
        }

        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)
            return std::nullopt;

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;   // no segment

        if (n - i < 2)
            return std::nullopt;

        const auto length = bigEndian16 (p + i);
        i += length >= 2 ? length : 2;

        if (i > n)
            return std::nullopt;
    }
}

// Header and screen descriptor, the global colour table, then blocks up to the first image
// descriptor: extensions are skipped block by block, other bytes one at a time.
std::optional<PictureHeader::Info> gifInfo (const std::uint8_t* p, size_t n)
{
    if (n < 13 || p[0] != 'G' || p[1] != 'I' || p[2] != 'F' || p[3] != '8' || (p[4] != '7' && p[4] != '9') || p[5] != 'a')
        return std::nullopt;

    if (littleEndian16 (p + 6) == 0 || littleEndian16 (p + 8) == 0)
        return std::nullopt;

    size_t i = 13;

    if ((p[10] & 0x80) != 0)
        i += 3 * (size_t) (2 << (p[10] & 7));

    while (i < n)
    {
        const auto block = p[i++];

        if (block == ';')
            return std::nullopt;

        if (block == '!')
        {
            if (i >= n)
                return std::nullopt;

            // The decoder reads one sub-block of a graphic control extension before it
            // looks for the empty one, so an empty first block does not end it there.
            bool firstOfGraphicControl = p[i++] == 0xf9;

            // Data sub-blocks up to the empty one.
            while (true)
            {
                if (i >= n)
                    return std::nullopt;

                const auto size = p[i++];

                if (n - i < size)
                    return std::nullopt;

                i += size;

                if (size == 0 && ! firstOfGraphicControl)
                    break;

                firstOfGraphicControl = false;
            }

            continue;
        }

        if (block != ',')
            continue;

        if (n - i < 9)
            return std::nullopt;

        return sized (PictureHeader::Format::gif, littleEndian16 (p + i + 4), littleEndian16 (p + i + 6));
    }

    return std::nullopt;
}
}

std::optional<PictureHeader::Info> PictureHeader::read (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes <= 4)
        return std::nullopt;

    const auto* p = static_cast<const std::uint8_t*> (data);

    // The framework's choice of decoder: "PNG" after any first byte, then a JPEG start of
    // at least 24 bytes, then "GIF".
    if (p[1] == 'P' && p[2] == 'N' && p[3] == 'G')
        return pngInfo (p, numBytes);

    if (numBytes >= 24 && p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff)
        return jpegInfo (p, numBytes);

    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F')
        return gifInfo (p, numBytes);

    return std::nullopt;
}
