#pragma once

#include <juce_core/juce_core.h>

// Brings a preset package from a zip file into the presets folder. A package is one folder
// of preset files (".pge") with pictures (".png", ".jpg") and texts (".txt"). Every entry
// is checked before anything is written; the package is unpacked into a temporary folder
// beside the presets folder and then moved in as a whole, so a refused or broken archive
// leaves the presets folder as it was.
//
// Threads: one thread at a time (the message thread).
class PackageImporter
{
public:
    static constexpr juce::int64 maxTotalBytes = 50 * 1024 * 1024;   // unpacked
    // Files; the folder entries of an archive are not counted against it but have a limit
    // of their own.
    static constexpr int maxEntries = 5000;
    static constexpr int maxFolderEntries = 5000;
    // Folders inside the package folder, one in another: packages use two or three; the
    // preset scan lists folders that lie far deeper (FolderListing::maxDepth).
    static constexpr int maxFolderDepth = 16;
    static const juce::StringArray allowedExtensions;                 // ".pge", ".png", ".jpg", ".txt"

    explicit PackageImporter (const juce::File& presetsFolder);
    // Removes what is left of the temporary folder.
    ~PackageImporter();

    // Checks the archive and unpacks it into the temporary folder. False, with errorText
    // set, when it is refused; the presets folder is not touched either way.
    bool prepare (const juce::File& zipFile);

    // The name of the package's folder, once prepare succeeded.
    const juce::String& getPackageName() const { return packageName; }
    // Whether the presets folder already holds a package of that name.
    bool packageExists() const;

    // Moves the prepared package into the presets folder, replacing a package of the same
    // name. False, with errorText set, when it could not be put in place; wroteSomething
    // then tells whether the presets folder changed all the same.
    bool install();

    juce::String errorText;
    bool wroteSomething = false;

    // Why an archive is refused; texts with "%" take the entry's name.
    static const char* const notAZipText;
    static const char* const emptyZipText;
    static const char* const damagedZipText;
    static const char* const tooManyEntriesText;
    static const char* const tooManyFoldersText;
    static const char* const tooLargeText;
    static const char* const symbolicLinkText;     // %
    static const char* const absolutePathText;     // %
    static const char* const parentFolderText;     // %
    static const char* const unusableNameText;     // %
    static const char* const notInOneFolderText;   // %
    static const char* const fileTypeText;         // %
    static const char* const noPresetText;
    static const char* const tooDeepText;          // % (the name's start)
    static const char* const nameTooLongText;      // % (the entry's start)
    static const char* const pathTooLongText;      // % (the entry's start)
    static const char* const nameTakenText;        // %
    static const char* const duplicateNameText;    // %
    static const char* const fileAndFolderText;    // %
    static const char* const uncompressText;
    static const char* const moveText;

private:
    struct Entry
    {
        int index = 0;
        juce::StringArray parts;    // below the package folder; empty for the folder itself
        bool isFolder = false;
    };

    // The error text for the archive, or empty when every entry may be unpacked (then
    // entries and packageName are set).
    // work: the temporary folder that unpack will make.
    juce::String inspect (juce::ZipFile& zip, const juce::File& work);
    juce::String inspectEntry (const juce::ZipFile::ZipEntry& entry, int index);
    // The error text when two files share a path, or a path is both a file and a folder
    // (the second could not be unpacked beside the first).
    juce::String findClashingPaths() const;
    // The error text when a file is no preset, picture or text, or when no file is a preset.
    juce::String findFileTypeFault (juce::ZipFile& zip) const;
    juce::File unpackedPackageFolder (const juce::File& work) const;
    bool unpack (juce::ZipFile& zip, const juce::File& work);
    bool unpackFile (juce::ZipFile& zip, const Entry& entry, const juce::File& target);
    juce::File fileBelow (const juce::File& folder, const juce::StringArray& parts) const;
    void removeTemporaryFolders();

    juce::File presetsFolder;
    juce::File unpackFolder;        // the temporary folder that holds the package folder
    juce::String packageName;
    juce::Array<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageImporter)
};
