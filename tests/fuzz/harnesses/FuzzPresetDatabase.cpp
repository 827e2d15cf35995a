// The preset database "fileData.xml" of a presets folder: TagBrowserDataModel reading it,
// a scan writing it again, and a second model reading what the scan wrote.
#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "library/TagBrowserDataModel.h"
#include "support/TestEnvironment.h"
#include "tools/SafePaths.h"

namespace
{
// Databases of large libraries are a few MB; the entries' paths are made as folders, so
// only so many.
constexpr size_t maxInputBytes = 256 * 1024;
constexpr int maxFolders = 64;

// Whether a database path stays below the folder as plain names.
bool isPlainPath (const juce::String& path)
{
    if (path.isEmpty() || path.length() > 200)
        return false;

    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part.isEmpty() || part == "." || part == ".." || part != juce::File::createLegalFileName (part))
            return false;

    return true;
}

juce::String differenceOf (const TagBrowserDataModel::FileMap& written, const TagBrowserDataModel::FileMap& read)
{
    if (written.size() != read.size())
        return "wrote " + juce::String (written.size()) + " entries, read " + juce::String (read.size());

    for (TagBrowserDataModel::FileMap::Iterator i (written); i.next();)
    {
        if (! read.contains (i.getKey()))
            return "entry " + i.getKey().quoted() + " went away";

        const auto& a = i.getValue();
        const auto b = read[i.getKey()];

        if (a.hashData != b.hashData)
            return "hash data of " + i.getKey().quoted() + ": " + a.hashData.quoted() + " read as " + b.hashData.quoted();

        if (a.tags != b.tags)
            return "tags of " + i.getKey().quoted() + " changed";
    }

    return {};
}
}

int fuzzPresetDatabase (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto folder = fuzzsupport::emptyFolder ("presetDatabase");
    const auto database = folder.getChildFile (TagBrowserDataModel::databaseFileName);

    if (! database.replaceWithData (data, size))
        fuzzsupport::fail ("presetDatabase", "cannot write " + database.getFullPathName());

    const FolderSnapshot outside (testenv::homeFolder(), folder);
    TagBrowserDataModel model (folder, "*.pge", "fuzz", nullptr);

    // Entries stay through a scan while something exists at their path; a new preset makes
    // the scan write the file.
    int made = 0;

    for (TagBrowserDataModel::FileMap::Iterator i (model.files); i.next() && made < maxFolders;)
    {
        // Keys are names below the folder as they are; "~x" is one of them.
        const auto atKey = SafePaths::descendantOf (folder, i.getKey());

        if (isPlainPath (i.getKey()) && atKey != juce::File() && ! atKey.exists() && atKey.createDirectory())
            ++made;
    }

    folder.getChildFile ("new preset.pge").replaceWithText ("<page/>");
    model.scanBaseDirectoryNonThreaded (nullptr);

    const TagBrowserDataModel reread (folder, "*.pge", "fuzz", nullptr);

    if (const auto difference = differenceOf (model.files, reread.files); difference.isNotEmpty())
        fuzzsupport::fail ("presetDatabase", "the written database reads back otherwise: " + difference);

    if (const auto change = outside.firstChange(); change.isNotEmpty())
        fuzzsupport::fail ("presetDatabase", "changed outside the presets folder: " + change);

    folder.deleteRecursively();
    return 0;
}
