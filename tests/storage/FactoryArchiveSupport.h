#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <utility>

#include "BinaryData.h"

// Reading the embedded factory archive and building small archives for the installer tests.
namespace factoryarchive
{
// The product's archive, or another embedded one by its resource name.
inline juce::MemoryBlock embeddedArchive (const char* resourceName = "factorydataTonalyx_zip")
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

// Every entry of an archive: its stored path and, for files, its bytes.
inline std::map<juce::String, juce::MemoryBlock> readEntries (const juce::MemoryBlock& archive)
{
    std::map<juce::String, juce::MemoryBlock> entries;
    juce::MemoryInputStream in (archive, false);
    juce::ZipFile zip (in);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        juce::MemoryBlock bytes;

        if (std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (i) })
            stream->readIntoMemoryBlock (bytes);

        entries[zip.getEntry (i)->filename] = std::move (bytes);   // copying an empty block hands memcpy a null pointer
    }

    return entries;
}

struct Entry
{
    juce::String path;
    juce::String text;
};

// A zip of text entries; paths are stored exactly as given.
inline juce::MemoryBlock makeArchive (std::initializer_list<Entry> entries)
{
    juce::ZipFile::Builder builder;

    for (const auto& e : entries)
    {
        auto* stream = new juce::MemoryInputStream (e.text.toRawUTF8(), e.text.getNumBytesAsUTF8(), true);
        builder.addEntry (stream, 6, e.path, juce::Time (2024, 0, 1, 0, 0));
    }

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}
}
