/*
 * Extracts the piano from the zip archive embedded as a binary resource (its name is the product
 * identity's archive base name plus "_zip") into the sounds folder. A file already there with the
 * entry's uncompressed size is reused as it is. Otherwise the entry goes to a temporary file
 * beside the target, which replaces the target only after the whole entry was written.
 */
#include "FactoryPiano.h"

#include "BinaryData.h"
#include "storage/VersionManager.h"

namespace factorypiano
{
juce::File install (const juce::File& soundsFolder, const juce::String& productIdentity)
{
    const auto fileName = juce::String (soundName) + ".sf2";
    const auto resource = VersionManager::getArchiveBaseName (productIdentity, "1") + "_zip";
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};

    // false: the stream reads the embedded bytes in place and does not copy them.
    juce::MemoryInputStream archive (data, (size_t) size, false);
    juce::ZipFile zip (archive);
    const auto* entry = zip.getEntry ("data/sounds/" + fileName);
    if (entry == nullptr)
        return {};

    const auto file = soundsFolder.getChildFile (fileName);
    if (file.getSize() == entry->uncompressedSize)
        return file;

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (*entry));
    if (in == nullptr || ! soundsFolder.createDirectory())
        return {};

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        // A short write returns before the swap, so an existing file is left as it was and the
        // temporary file is removed with its object.
        if (! out.openedOk() || out.writeFromInputStream (*in, -1) != entry->uncompressedSize)
            return {};
    }

    return temporary.overwriteTargetFileWithTemporary() ? file : juce::File();
}
}
