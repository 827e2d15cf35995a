// The package import: PackageImporter checking the input as a zip file and installing it
// into a presets folder that already holds a package and a loose preset.
#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "library/PackageImporter.h"
#include "support/TestEnvironment.h"
#include "tools/SafePaths.h"

namespace
{
// Packages are a few MB at most; the checks need no more to be reached.
constexpr size_t maxInputBytes = 1 << 20;

void fillPresets (const juce::File& presets)
{
    presets.deleteRecursively();
    presets.createDirectory();
    presets.getChildFile ("loose.pge").replaceWithText ("<page/>");
    presets.getChildFile ("Old").getChildFile ("a.pge").replaceWithText ("<page/>");
    SafePaths::childOf (presets, "~old").getChildFile ("a.pge").replaceWithText ("<page/>");
}

// The first file or folder below the package folder that the import must not leave.
juce::String firstUnexpected (const juce::File& package)
{
    for (const auto& entry : juce::RangedDirectoryIterator (package, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        if (file.isSymbolicLink())
            return "link " + file.getFullPathName();

        if (! file.isDirectory() && ! PackageImporter::allowedExtensions.contains (file.getFileExtension().toLowerCase()))
            return "file " + file.getFullPathName();
    }

    return {};
}
}

int fuzzPackageZip (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    // Deep enough below the home folder that an entry climbing out lands where the
    // snapshot sees it.
    static const auto scratch = fuzzsupport::emptyFolder ("packageZip");
    static const auto presets = scratch.getChildFile ("a").getChildFile ("b").getChildFile ("Presets");
    const auto zipFile = scratch.getChildFile ("input.zip");

    fillPresets (presets);

    if (! zipFile.replaceWithData (data, size))
        fuzzsupport::fail ("packageZip", "cannot write " + zipFile.getFullPathName());

    const FolderSnapshot outside (testenv::homeFolder(), presets);
    const FolderSnapshot presetsBefore (presets);
    std::unique_ptr<FolderSnapshot> besidePackage;
    juce::String package;
    bool changed = true;

    {
        PackageImporter importer (presets);

        if (importer.prepare (zipFile))
        {
            if (importer.errorText.isNotEmpty())
                fuzzsupport::fail ("packageZip", "prepared with an error: " + importer.errorText);

            if (const auto change = presetsBefore.firstChange(); change.isNotEmpty())
                fuzzsupport::fail ("packageZip", "prepare changed the presets folder: " + change);

            besidePackage = std::make_unique<FolderSnapshot> (presets, SafePaths::childOf (presets, importer.getPackageName()));

            if (importer.install())
                package = importer.getPackageName();
            else if (importer.errorText.isEmpty())
                fuzzsupport::fail ("packageZip", "install failed without an error text");
            else
                changed = importer.wroteSomething;
        }
        else
        {
            if (importer.errorText.isEmpty())
                fuzzsupport::fail ("packageZip", "refused without an error text");

            changed = false;
        }
    }

    if (const auto change = outside.firstChange(); change.isNotEmpty())
        fuzzsupport::fail ("packageZip", "written outside the presets folder: " + change);

    if (! changed)
    {
        if (const auto change = presetsBefore.firstChange(); change.isNotEmpty())
            fuzzsupport::fail ("packageZip", "refused archive changed the presets folder: " + change);
    }
    else if (package.isNotEmpty())
    {
        // As text: a package may be named "~x", which getChildFile takes for a home folder.
        const auto folder = SafePaths::childOf (presets, package);

        if (folder.getParentDirectory() != presets || ! folder.isDirectory() || folder.isSymbolicLink())
            fuzzsupport::fail ("packageZip", "no package folder named " + package);

        if (const auto change = besidePackage->firstChange(); change.isNotEmpty())
            fuzzsupport::fail ("packageZip", "installed beside the package folder: " + change);

        if (const auto bad = firstUnexpected (folder); bad.isNotEmpty())
            fuzzsupport::fail ("packageZip", "the package holds a " + bad);
    }

    presets.deleteRecursively();
    zipFile.deleteFile();
    return 0;
}
