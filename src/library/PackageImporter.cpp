#include "library/PackageImporter.h"

#include "library/TagBrowserDataModel.h"
#include "tools/FileBytes.h"
#include "tools/SafePaths.h"
#include "tools/StringTools.h"
#include "tools/TextInput.h"

#include <cstring>
#include <map>

namespace
{
constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
constexpr int endOfDirectorySize = 22;

constexpr juce::uint32 directoryRecordSignature = 0x02014b50;
constexpr int directoryRecordSize = 46;

struct Directory
{
    int declared = -1;   // entries the end record declares; -1: the file is no zip archive
    int found = 0;       // entry records the central directory holds, counted up to a limit
    int files = 0;       // of those, the files
    int folders = 0;     // and the folders (names ending in a separator)
};

// The end record's count and the records actually in the central directory: the count
// has 16 bits and wraps (65,537 entries say 1), so it alone does not tell what the
// archive holds. The records are counted until there are more files than maxFiles or more
// folders than maxFolders.
Directory readDirectory (const juce::File& file, int maxFiles, int maxFolders)
{
    Directory directory;

    // Opening a FIFO would wait for a writer.
    if (! FileBytes::isRegularFile (file))
        return directory;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return directory;

    const auto length = in.getTotalLength();
    const auto tail = juce::jmin (length, (juce::int64) endOfDirectorySize + 0xffff);   // the record and its comment

    if (tail < endOfDirectorySize || ! in.setPosition (length - tail))
        return directory;

    juce::MemoryBlock block;

    if (in.readIntoMemoryBlock (block, (ssize_t) tail) != (size_t) tail)
        return directory;

    const auto* bytes = static_cast<const char*> (block.getData());
    auto i = tail - endOfDirectorySize;

    while (i >= 0 && juce::ByteOrder::littleEndianInt (bytes + i) != endOfDirectorySignature)
        --i;

    if (i < 0)
        return directory;

    directory.declared = juce::ByteOrder::littleEndianShort (bytes + i + 10);
    const auto endOfRecords = length - tail + i;
    auto position = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + i + 16);

    juce::BufferedInputStream records (in, 65536);
    char record[directoryRecordSize];

    auto recordAt = [&] (juce::int64 at)
    {
        return at >= 0 && at + directoryRecordSize <= endOfRecords && records.setPosition (at)
               && records.read (record, directoryRecordSize) == directoryRecordSize
               && juce::ByteOrder::littleEndianInt (record) == directoryRecordSignature;
    };

    // Some writers point just past the first record's signature; the reader allows that.
    if (! recordAt (position) && recordAt (position - 4))
        position -= 4;

    while (directory.files <= maxFiles && directory.folders <= maxFolders && recordAt (position))
    {
        ++directory.found;
        const int nameLength = juce::ByteOrder::littleEndianShort (record + 28);
        char last = 0;

        if (nameLength > 0 && records.setPosition (position + directoryRecordSize + nameLength - 1))
            records.read (&last, 1);

        ++(last == '/' || last == '\\' ? directory.folders : directory.files);
        position += directoryRecordSize + nameLength + juce::ByteOrder::littleEndianShort (record + 30)
                  + juce::ByteOrder::littleEndianShort (record + 32);
    }

    return directory;
}

// Parts that the system's file names cannot hold on every platform, or that mean
// something else than a name.
bool isUsableName (const juce::String& part)
{
    if (part.isEmpty() || part == "." || part.containsAnyOf ("\\/:*?\"<>|"))
        return false;

    for (auto p = part.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    return true;
}

juce::String withName (const char* text, const juce::String& name)
{
    return juce::String (text).replace ("%", name);
}

// The most bytes of UTF-8 that the file system takes in one name, and in a whole path
// (its limit less the terminating zero).
constexpr int maxNameBytes = 255;
constexpr int maxPathBytes = 4095;

int pathBytes (const juce::File& file)
{
    return (int) file.getFullPathName().getNumBytesAsUTF8();
}

// A name for a message: a long one is shortened by whole characters.
juce::String shortenedName (const juce::String& name)
{
    return StringTools::shortened (name, 100);
}

juce::String extensionOf (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot < 0 ? juce::String() : fileName.substring (dot).toLowerCase();
}
}

const juce::StringArray PackageImporter::allowedExtensions { ".pge", ".png", ".jpg", ".txt" };

const char* const PackageImporter::notAZipText = "The file is not a zip file.";
const char* const PackageImporter::emptyZipText = "Zip file is empty.";
const char* const PackageImporter::damagedZipText = "The zip file is damaged.";
const char* const PackageImporter::tooManyEntriesText = "The package holds more than 5000 files.";
const char* const PackageImporter::tooManyFoldersText = "The package holds more than 5000 folders.";
const char* const PackageImporter::tooLargeText = "The package is larger than 50 MB.";
const char* const PackageImporter::symbolicLinkText = "The package holds a symbolic link: \"%\".";
const char* const PackageImporter::absolutePathText = "The package holds an absolute path: \"%\".";
const char* const PackageImporter::parentFolderText = "The package holds a path that leads out of its folder: \"%\".";
const char* const PackageImporter::unusableNameText = "The package holds a name that can't be used: \"%\".";
const char* const PackageImporter::notInOneFolderText = "All files of a package must lie in one folder, but \"%\" does not.";
const char* const PackageImporter::fileTypeText = "The package holds a file that is no preset, picture or text: \"%\".";
const char* const PackageImporter::noPresetText = "The package holds no preset.";
const char* const PackageImporter::tooDeepText = "The package holds folders more than 16 deep: \"%\".";
const char* const PackageImporter::nameTooLongText = "The package holds a name too long for the file system: \"%\".";
const char* const PackageImporter::pathTooLongText = "The package holds a path too long for the file system: \"%\".";
const char* const PackageImporter::nameTakenText = "The package's name \"%\" is taken by a file of the presets folder.";
const char* const PackageImporter::duplicateNameText = "The package holds two files named \"%\".";
const char* const PackageImporter::fileAndFolderText = "The package holds \"%\" both as a file and as a folder.";
const char* const PackageImporter::uncompressText = "Couldn't uncompress the data.";
const char* const PackageImporter::moveText = "Couldn't move the package into the presets folder.";

PackageImporter::PackageImporter (const juce::File& folder) : presetsFolder (folder)
{
}

PackageImporter::~PackageImporter()
{
    removeTemporaryFolders();
}

bool PackageImporter::prepare (const juce::File& zipFile)
{
    removeTemporaryFolders();
    entries.clear();
    packageName.clear();
    errorText.clear();
    wroteSomething = false;

    const auto directory = readDirectory (zipFile, maxEntries, maxFolderEntries);
    const int declared = directory.declared;

    if (declared < 0)
        errorText = notAZipText;
    else if (declared == 0 && directory.found == 0)
        errorText = emptyZipText;
    else if (directory.files > maxEntries)
        errorText = tooManyEntriesText;
    else if (directory.folders > maxFolderEntries)
        errorText = tooManyFoldersText;
    // The reader loads the whole directory: an archive far beyond what it may unpack to
    // is not opened at all.
    else if (zipFile.getSize() > maxTotalBytes + (juce::int64) maxEntries * 1024)
        errorText = tooLargeText;
    // The reader would take the count's word and leave the other entries out unsaid.
    else if (directory.found != declared)
        errorText = damagedZipText;

    if (errorText.isNotEmpty())
        return false;

    juce::ZipFile zip (zipFile);
    // Beside the presets folder, so that the package moves in by renaming it.
    const auto work = presetsFolder.getParentDirectory().getNonexistentChildFile (".package import", {}, false);

    if (zip.getNumEntries() != declared)
        errorText = damagedZipText;
    else
        errorText = inspect (zip, work);

    if (errorText.isEmpty() && ! unpack (zip, work))
        errorText = uncompressText;

    if (errorText.isEmpty())
        return true;

    removeTemporaryFolders();
    packageName.clear();
    return false;
}

juce::String PackageImporter::inspect (juce::ZipFile& zip, const juce::File& work)
{
    juce::int64 totalBytes = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& entry = *zip.getEntry (i);
        const auto error = inspectEntry (entry, i);

        if (error.isNotEmpty())
            return error;

        // Where the entry is unpacked and where it is installed: the system takes neither
        // path when it is too long.
        const auto& parts = entries.getReference (entries.size() - 1).parts;

        if (juce::jmax (pathBytes (fileBelow (unpackedPackageFolder (work), parts)),
                        pathBytes (fileBelow (SafePaths::childOf (presetsFolder, packageName), parts))) > maxPathBytes)
            return withName (pathTooLongText, shortenedName (entry.filename));

        totalBytes += entry.uncompressedSize;

        if (totalBytes > maxTotalBytes)
            return tooLargeText;
    }

    if (const auto clash = findClashingPaths(); clash.isNotEmpty())
        return clash;

    // After the clashes: "Pack/x" beside "Pack/x/a.pge" is a clash, not a file of no type.
    if (const auto fault = findFileTypeFault (zip); fault.isNotEmpty())
        return fault;

    const auto target = SafePaths::childOf (presetsFolder, packageName);

    // A folder of that name would also block the database's own file.
    if (target.existsAsFile() || packageName.equalsIgnoreCase (TagBrowserDataModel::databaseFileName))
        return withName (nameTakenText, packageName);

    return {};
}

juce::String PackageImporter::inspectEntry (const juce::ZipFile::ZipEntry& zipEntry, int index)
{
    const auto& name = zipEntry.filename;

    // The name holds whatever bytes the archive has; the text functions below would read
    // past the end of a broken sequence.
    if (! TextInput::isValidUtf8 (name))
        return withName (unusableNameText, TextInput::fromUtf8 (name.toRawUTF8(), std::strlen (name.toRawUTF8())));

    if (zipEntry.isSymbolicLink)
        return withName (symbolicLinkText, name);

    const auto first = name[0];

    if (name.isEmpty() || first == '/' || first == '\\' || (name[1] == ':' && juce::CharacterFunctions::isLetter (first)))
        return withName (absolutePathText, name);

    Entry entry;
    entry.index = index;
    entry.isFolder = name.endsWithChar ('/') || name.endsWithChar ('\\');
    entry.parts.addTokens (entry.isFolder ? name.dropLastCharacters (1) : name, "/\\", {});

    if (entry.parts.contains (".."))
        return withName (parentFolderText, name);

    for (const auto& part : entry.parts)
        if (! isUsableName (part) || SafePaths::childOf (presetsFolder, part) == juce::File())
            return withName (unusableNameText, name);

    for (const auto& part : entry.parts)
        if ((int) part.getNumBytesAsUTF8() > maxNameBytes)
            return withName (nameTooLongText, shortenedName (name));

    // The package's own folder and a file's name are no folders inside the package.
    if (entry.parts.size() - (entry.isFolder ? 1 : 2) > maxFolderDepth)
        return withName (tooDeepText, shortenedName (name));

    const auto top = entry.parts[0];

    if ((entry.parts.size() == 1 && ! entry.isFolder) || (packageName.isNotEmpty() && top != packageName))
        return withName (notInOneFolderText, name);

    packageName = top;

    entry.parts.remove (0);
    entries.add (entry);
    return {};
}

juce::String PackageImporter::findClashingPaths() const
{
    // Each path below the package folder, with whether it is a file; a folder named twice
    // is still one folder.
    std::map<juce::String, bool> isFile;

    auto add = [&isFile, this] (const juce::String& path, bool file) -> juce::String
    {
        const auto [at, added] = isFile.emplace (path, file);

        if (added || (! file && ! at->second))
            return {};

        const auto shown = shortenedName (packageName + "/" + path);
        return file && at->second ? withName (duplicateNameText, shown) : withName (fileAndFolderText, shown);
    };

    for (const auto& entry : entries)
    {
        juce::String path;

        for (int i = 0; i < entry.parts.size(); ++i)
        {
            path += (i > 0 ? "/" : "") + entry.parts[i];

            if (const auto error = add (path, ! entry.isFolder && i == entry.parts.size() - 1); error.isNotEmpty())
                return error;
        }
    }

    return {};
}

juce::String PackageImporter::findFileTypeFault (juce::ZipFile& zip) const
{
    bool holdsPreset = false;

    for (const auto& entry : entries)
    {
        if (entry.isFolder)
            continue;

        const auto extension = extensionOf (entry.parts[entry.parts.size() - 1]);

        if (! allowedExtensions.contains (extension))
            return withName (fileTypeText, zip.getEntry (entry.index)->filename);

        holdsPreset = holdsPreset || extension == ".pge";
    }

    return holdsPreset ? juce::String() : juce::String (noPresetText);
}

juce::File PackageImporter::fileBelow (const juce::File& folder, const juce::StringArray& parts) const
{
    auto file = folder;

    for (const auto& part : parts)
        file = SafePaths::childOf (file, part);

    return file;
}

juce::File PackageImporter::unpackedPackageFolder (const juce::File& work) const
{
    return SafePaths::childOf (work.getChildFile ("new"), packageName);
}

bool PackageImporter::unpack (juce::ZipFile& zip, const juce::File& work)
{
    unpackFolder = work;
    const auto packageFolder = unpackedPackageFolder (unpackFolder);

    if (! packageFolder.createDirectory())
        return false;

    for (const auto& entry : entries)
    {
        const auto target = fileBelow (packageFolder, entry.parts);

        if (entry.isFolder ? ! target.createDirectory() : ! unpackFile (zip, entry, target))
            return false;
    }

    return true;
}

bool PackageImporter::unpackFile (juce::ZipFile& zip, const Entry& entry, const juce::File& target)
{
    // Never written over: inspect refused two entries of one path before anything was unpacked.
    if (target.exists() || ! target.getParentDirectory().createDirectory())
        return false;

    const auto& zipEntry = *zip.getEntry (entry.index);
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (entry.index));

    if (in == nullptr)
        return false;

    {
        // Unbuffered: the chunks are large, and a failed write shows at once.
        juce::FileOutputStream out (target, 0);

        if (! out.openedOk())
            return false;

        // Never more than the directory declared (the totals were checked on those sizes),
        // and not less either: a short entry is broken.
        constexpr int bufferSize = 65536;
        juce::HeapBlock<char> buffer (bufferSize);
        juce::int64 written = 0;

        for (;;)
        {
            const auto wanted = (int) juce::jmin ((juce::int64) bufferSize, zipEntry.uncompressedSize - written + 1);
            const auto got = in->read (buffer, wanted);

            if (got <= 0)
                break;

            written += got;

            if (written > zipEntry.uncompressedSize || ! out.write (buffer, (size_t) got))
                return false;
        }

        if (out.getStatus().failed() || written != zipEntry.uncompressedSize)
            return false;
    }

    // The database then sees the archive's times, so a second import of the same archive
    // finds its presets unchanged.
    target.setLastModificationTime (zipEntry.fileTime);
    return true;
}

bool PackageImporter::packageExists() const
{
    const auto target = SafePaths::childOf (presetsFolder, packageName);
    return target != juce::File() && (target.exists() || target.isSymbolicLink());
}

bool PackageImporter::install()
{
    errorText.clear();

    const auto source = SafePaths::childOf (unpackFolder.getChildFile ("new"), packageName);
    const auto target = SafePaths::childOf (presetsFolder, packageName);

    if (packageName.isEmpty() || ! source.isDirectory() || target == juce::File())
    {
        errorText = moveText;
        return false;
    }

    if (target.existsAsFile())
    {
        errorText = withName (nameTakenText, packageName);
        return false;
    }

    if (! presetsFolder.isDirectory())
    {
        if (! presetsFolder.createDirectory())
        {
            errorText = moveText;
            return false;
        }

        wroteSomething = true;
    }

    // The package it replaces waits beside the new one until the new one is in place.
    const auto replaced = unpackFolder.getChildFile ("old");

    if (packageExists())
    {
        if (! target.moveFileTo (replaced))
        {
            errorText = moveText;
            return false;
        }

        wroteSomething = true;
    }

    if (source.moveFileTo (target))
    {
        wroteSomething = true;
        removeTemporaryFolders();
        return true;
    }

    // Renaming fails across volumes; a copy then does it.
    if (source.copyDirectoryTo (target))
    {
        wroteSomething = true;
        removeTemporaryFolders();
        return true;
    }

    errorText = moveText;

    if (target.exists())
    {
        wroteSomething = true;
        target.deleteRecursively();
    }

    // When the old package can't go back, the temporary folder stays where it is rather
    // than take it along.
    if ((replaced.exists() || replaced.isSymbolicLink()) && ! replaced.moveFileTo (target))
        unpackFolder = juce::File();

    return false;
}

void PackageImporter::removeTemporaryFolders()
{
    if (unpackFolder != juce::File())
        unpackFolder.deleteRecursively();

    unpackFolder = juce::File();
}
