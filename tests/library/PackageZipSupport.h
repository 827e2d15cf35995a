#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <vector>

// Zip archives for the package import tests: built with the framework's writer, then
// changed byte by byte where it can't write what a hostile archive holds.
namespace packagezips
{
struct Entry
{
    juce::String path;      // stored exactly as given; "/" at the end for a folder
    juce::MemoryBlock bytes;
};

inline Entry text (const juce::String& path, const juce::String& content = "<page/>")
{
    return { path, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()) };
}

inline juce::Time entryTime() { return juce::Time (2024, 0, 1, 12, 30, 0); }

inline juce::MemoryBlock makeZip (const std::vector<Entry>& entries, int compression = 6)
{
    juce::ZipFile::Builder builder;

    for (const auto& e : entries)
        builder.addEntry (new juce::MemoryInputStream (e.bytes, true), compression, e.path, entryTime());

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

inline void putInt (char* p, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (char) ((value >> (8 * i)) & 0xff);
}

inline void putShort (char* p, int value)
{
    p[0] = (char) (value & 0xff);
    p[1] = (char) ((value >> 8) & 0xff);
}

// The end record of an archive written by the builder (which writes no comment).
inline char* endRecord (juce::MemoryBlock& zip) { return static_cast<char*> (zip.getData()) + zip.getSize() - 22; }

// Calls change with the central directory record of each entry, in order.
inline void changeDirectory (juce::MemoryBlock& zip, const std::function<void (int, char*)>& change)
{
    auto* data = static_cast<char*> (zip.getData());
    const auto* end = endRecord (zip);
    auto pos = (size_t) juce::ByteOrder::littleEndianInt (end + 16);
    const int count = juce::ByteOrder::littleEndianShort (end + 10);

    for (int i = 0; i < count; ++i)
    {
        auto* record = data + pos;
        change (i, record);
        pos += 46u + juce::ByteOrder::littleEndianShort (record + 28) + juce::ByteOrder::littleEndianShort (record + 30)
             + juce::ByteOrder::littleEndianShort (record + 32);
    }
}

// Marks entry index as a symbolic link, as a Unix zip tool writes it (file type 0xA).
inline void makeSymbolicLink (juce::MemoryBlock& zip, int index)
{
    changeDirectory (zip, [index] (int i, char* record) { if (i == index) putInt (record + 38, 0xA1FF0000u); });
}

// Gives entry index another unpacked size in the directory.
inline void declareSize (juce::MemoryBlock& zip, int index, juce::uint32 size)
{
    changeDirectory (zip, [index, size] (int i, char* record) { if (i == index) putInt (record + 24, size); });
}

// Puts a raw byte into the directory's name of entry index (the builder writes only
// valid UTF-8).
inline void setNameByte (juce::MemoryBlock& zip, int index, int position, char byte)
{
    changeDirectory (zip, [index, position, byte] (int i, char* record) { if (i == index) record[46 + position] = byte; });
}

// Makes the end record declare another number of entries.
inline void declareEntryCount (juce::MemoryBlock& zip, int count)
{
    putShort (endRecord (zip) + 8, count);
    putShort (endRecord (zip) + 10, count);
}

inline juce::MemoryBlock pngOfColour (juce::Colour colour, int width = 40, int height = 20)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
}
