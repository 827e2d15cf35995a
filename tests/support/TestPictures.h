#pragma once

// Picture files for tests: real ones from the framework's writers, and hand-made headers
// that claim any size in a few bytes.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <initializer_list>

namespace testpictures
{
inline juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);   // the low byte (little-endian host)
    return block;
}

inline void appendBytes (juce::MemoryBlock& block, const juce::MemoryBlock& more)
{
    block.append (more.getData(), more.getSize());
}

inline void appendBigEndian32 (juce::MemoryBlock& block, std::uint32_t v)
{
    const std::uint8_t b[] = { (std::uint8_t) (v >> 24), (std::uint8_t) (v >> 16), (std::uint8_t) (v >> 8), (std::uint8_t) v };
    block.append (b, 4);
}

// A picture of one colour as the framework writes it (format "png" or "jpg").
inline juce::MemoryBlock written (const char* format, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;

    if (juce::String (format) == "png")
        juce::PNGImageFormat().writeImageToStream (image, out);
    else
        juce::JPEGImageFormat().writeImageToStream (image, out);

    return out.getMemoryBlock();
}

// The PNG signature and an IHDR chunk claiming width x height, and nothing more.
inline juce::MemoryBlock pngHeader (std::uint32_t width, std::uint32_t height)
{
    auto block = bytesOf ({ 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' });
    appendBigEndian32 (block, 13);
    block.append ("IHDR", 4);
    appendBigEndian32 (block, width);
    appendBigEndian32 (block, height);
    appendBytes (block, bytesOf ({ 8, 2, 0, 0, 0 }));
    appendBigEndian32 (block, 0);   // CRC, not checked by the header reader
    return block;
}

// A GIF whose screen is 1 x 1 and whose one image is width x height: a white first pixel,
// the rest as the decoder leaves it.
inline juce::MemoryBlock gif (int width, int height)
{
    auto block = bytesOf ({ 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                            0xff, 0xff, 0xff, 0, 0, 0,
                            ',', 0, 0, 0, 0, width & 0xff, width >> 8, height & 0xff, height >> 8, 0,
                            2, 2, 0x44, 0x01, 0, ';' });
    return block;
}
}
