// The lists of presets, page templates and packages.
#include "storage/LoadSave.h"

#include "tools/BuildConfig.h"
#include "tools/FolderListing.h"
#include "tools/SafePaths.h"

#include <algorithm>

namespace
{
// Lower case only: the wildcard finds the files, and the ending both strips names and rebuilds
// file names from them.
const juce::String presetWildcard ("*.pge");
const juce::String presetEnding (".pge");

// Case-sensitive by character code, so every upper-case letter sorts first.
void sortByCharacterCode (juce::StringArray& list)
{
    std::stable_sort (list.begin(), list.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
}

// Letters compared as lower case.
void sortIgnoringCase (juce::StringArray& list)
{
    std::stable_sort (list.begin(), list.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.toLowerCase().compare (b.toLowerCase()) < 0; });
}

// Only a lower-case ending is removed.
juce::String withoutPresetEnding (const juce::String& name)
{
    return name.endsWith (presetEnding) ? name.dropLastCharacters (presetEnding.length()) : name;
}

// Wildcards are matched under the platform's letter-case rule; a folder link that leads
// back up does not make a recursive search endless.
juce::Array<juce::File> presetFiles (const juce::File& folder, bool recursive)
{
    return FolderListing::findChildFiles (folder, juce::File::findFiles, recursive, presetWildcard);
}

juce::Array<juce::File> presetFilesDirectlyIn (const juce::File& folder)
{
    return presetFiles (folder, false);
}

// An empty package name means the presets folder itself, where the root-level presets are found.
juce::File packageFolder (const juce::String& packageName)
{
    return packageName.isEmpty() ? LoadSave::presetsDirectory() : SafePaths::childOf (LoadSave::presetsDirectory(), packageName);
}
}

// The search is recursive, but only bare file names are kept, so files with the same name in
// different subfolders appear twice.
juce::StringArray LoadSave::getPresetsNew()
{
    juce::StringArray names;

    for (const auto& file : presetFiles (presetsNewDirectory(), true))
        names.add (withoutPresetEnding (file.getFileName()));

    sortByCharacterCode (names);
    return names;
}

juce::String LoadSave::getPresetName (const juce::File& file, const juce::File& baseFolder)
{
    return getPresetName (file, baseFolder, BuildConfig::current().isFlavour ("2"));
}

// Example: with base "/p" and file "/p/Bass/Deep.pge", the result is "/Bass/Deep" and then
// "Bass/Deep". In the generator flavour, "/p/Lead.pge" becomes "General/Lead". The base is removed
// as a text prefix, not as a path.
juce::String LoadSave::getPresetName (const juce::File& file, const juce::File& baseFolder, bool generatorFlavour)
{
    auto name = file.getFullPathName();
    const auto base = baseFolder.getFullPathName();

    if (base.isNotEmpty() && name.startsWith (base))
        name = name.substring (base.length());

    name = withoutPresetEnding (name);

    if (name.startsWithChar ('/') || name.startsWithChar ('\\'))
        name = name.substring (1);

    if (generatorFlavour && ! name.containsChar ('/'))
        name = "General/" + name;

    return name;
}

// At the root, names are relative paths built by getPresetName. Inside a package they are bare
// file names. Only files directly in the folder are listed.
juce::StringArray LoadSave::getPresetsList (StorageOwner*, const juce::String& packageName)
{
    juce::StringArray names;

    for (const auto& file : presetFilesDirectlyIn (packageFolder (packageName)))
    {
        if (packageName.isEmpty())
            names.add (getPresetName (file, presetsDirectory()));
        else
            names.add (withoutPresetEnding (file.getFileName()));   // the name within the package
    }

    sortByCharacterCode (names);
    return names;
}

// Lists only direct subfolders that hold at least one preset directly inside them, sorted ignoring
// case, unlike the preset lists.
juce::StringArray LoadSave::getPackagesList (StorageOwner*, const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& child : FolderListing::findChildFiles (folder, juce::File::findDirectories, false))
        if (! presetFilesDirectlyIn (child).isEmpty())
            names.add (child.getFileName());

    sortIgnoringCase (names);
    return names;
}

// Returns the first name, in case-insensitive order, whose file exists in the package folder. If
// none exists, the last name checked is returned; an empty list gives an empty string.
juce::String LoadSave::getPresetNameOfFirstPresetInPackage (const juce::String& packageName)
{
    auto names = getPresetsList (nullptr, packageName);
    sortIgnoringCase (names);

    const auto folder = packageFolder (packageName);
    juce::String result;

    for (const auto& name : names)
    {
        result = name;

        if (SafePaths::childOf (folder, name + presetEnding).existsAsFile())
            break;
    }

    return result;
}
