#include "storage/VersionManager.h"

#include "BinaryData.h"
#include "tools/FolderListing.h"
#include "tools/OutputFile.h"
#include "tools/SafePaths.h"

namespace
{
const char* const packagesFolderName = "packagesToCopyToTX";

// The framework's folder copy, on our listing: files first, then the sub-folders; stops at
// the first failure. Names come from the archive, so each lands beside its source's name
// inside target, never where a "~" name would take it.
bool copyFolder (const juce::File& source, const juce::File& target)
{
    if (! source.isDirectory() || target == juce::File() || ! target.createDirectory().wasOk())
        return false;

    for (const auto& file : FolderListing::findChildFiles (source, juce::File::findFiles, false))
    {
        const auto copy = SafePaths::childOf (target, file.getFileName());

        if (copy == juce::File() || ! file.copyFileTo (copy))
            return false;
    }

    for (const auto& folder : FolderListing::findChildFiles (source, juce::File::findDirectories, false))
        if (! copyFolder (folder, SafePaths::childOf (target, folder.getFileName())))
            return false;

    return true;
}
}

VersionManager::VersionManager (const juce::File& base, const juce::File& settings,
                                const juce::StringArray& markers, const juce::String& productIdentity,
                                const juce::String& flavour)
    : baseDirectory (base), settingsDirectory (settings), markerFileNames (markers), buildFlavour (flavour)
{
    const auto resourceName = getArchiveBaseName (productIdentity, flavour) + "_zip";
    int size = 0;
    archiveData = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    archiveSize = archiveData != nullptr && size > 0 ? (size_t) size : 0;
}

juce::String VersionManager::getArchiveBaseName (const juce::String& productIdentity, const juce::String& buildFlavour)
{
    return buildFlavour == "0" ? juce::String ("factorydata") : "factorydata" + productIdentity;
}

void VersionManager::setArchive (const void* data, size_t size)
{
    replacementArchive = juce::MemoryBlock (data, size);
    archiveData = replacementArchive.getData();
    archiveSize = replacementArchive.getSize();
}

bool VersionManager::shouldWork (bool calledFromModelConstructor) const
{
    if (buildFlavour == "0" && calledFromModelConstructor)
        return false;

    if (getMainMarkerFile().exists())
        return false;

    return hasArchive();
}

bool VersionManager::isSafeEntryPath (const juce::String& entryPath)
{
    // Checked as bytes first: the text may be anything the archive holds.
    if (SafePaths::partsOfRelativePath (entryPath).isEmpty())
        return false;

    // Stricter than staying inside: factory content never climbs back.
    for (const auto& part : juce::StringArray::fromTokens (entryPath, "/\\", ""))
        if (part == "..")
            return false;

    return true;
}

void VersionManager::copyFiles (UserInteraction::ProgressReporter* progress)
{
    if (getMainMarkerFile().exists() || ! hasArchive())
        return;

    skippedEntries = 0;
    writeError.clear();

    juce::MemoryInputStream archiveStream (archiveData, archiveSize, false);
    juce::ZipFile zip (archiveStream);
    const int numEntries = zip.getNumEntries();

    for (int i = 0; i < numEntries; ++i)
    {
        if (progress != nullptr)
        {
            if (progress->shouldExit())
                return;

            progress->setProgress ((double) i / (double) numEntries);
        }

        const auto* entry = zip.getEntry (i);

        // Factory content holds plain files and folders only; a link could point anywhere.
        if (entry == nullptr || entry->isSymbolicLink || ! isSafeEntryPath (entry->filename))
        {
            ++skippedEntries;
            continue;
        }

        // The zip reader checks again that the target lies below the base folder and
        // that no link inside the base folder is followed.
        if (zip.uncompressEntry (i, baseDirectory, juce::ZipFile::OverwriteFiles::yes,
                                 juce::ZipFile::FollowSymlinks::no).failed())
            ++skippedEntries;
        else if (! checkWritten (zip, i))
            return;
    }

    copyMissingPackages();

    // Written also after errors, so that a broken entry does not unpack everything again
    // at every start.
    getMainMarkerFile().replaceWithText ("true", false, false, "\r\n");
}

bool VersionManager::checkWritten (juce::ZipFile& zip, int index)
{
    const auto* entry = zip.getEntry (index);
    const auto file = baseDirectory.getChildFile (entry->filename);

    // The zip reader does not check its writes: a full disk or a size limit leaves a
    // short file. Written again whole, the reason is known and nothing half is left.
    if (entry->filename.endsWithChar ('/') || file.getSize() == entry->uncompressedSize)
        return true;

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    juce::MemoryBlock bytes;

    if (in != nullptr)
        in->readIntoMemoryBlock (bytes);

    auto why = in == nullptr || (juce::int64) bytes.getSize() != entry->uncompressedSize
                   ? juce::String ("the archive could not be read")
                   : OutputFile::write (file, bytes);

    if (why.isEmpty())
        return true;

    file.deleteFile();
    writeError = "cannot write " + file.getFullPathName() + ": " + why;
    return false;
}

void VersionManager::copyMissingPackages()
{
    const auto packagesFolder = baseDirectory.getChildFile ("data").getChildFile (packagesFolderName);

    if (! packagesFolder.isDirectory())
        return;

    const auto presetsFolder = baseDirectory.getChildFile ("presets");

    if (! presetsFolder.isDirectory())
        presetsFolder.createDirectory();

    if (! presetsFolder.isDirectory())
        return;

    for (const auto& package : FolderListing::findChildFiles (packagesFolder, juce::File::findDirectories, false))
    {
        const auto target = SafePaths::childOf (presetsFolder, package.getFileName());

        if (target != juce::File() && ! target.exists())
            copyFolder (package, target);
    }
}
