/*
 * Works out the plug-in's folder paths once per process, creates any missing folders each time a
 * LoadSave is built, maps relative paths to folders below the maker folder, and answers small
 * questions about the owner's build. All paths live in one function-local static struct. The
 * accessors return references into that struct, and initialiseStaticFolders assigns over it in
 * place, so references handed out earlier then show the new paths.
 */
#include "storage/LoadSave.h"

#include "storage/PageXmlPart.h"
#include "storage/StorageOwner.h"
#include "tools/BuildConfig.h"
#include "tools/Tools.h"

const char* const LoadSave::fileFormatNotCompatibleText = "File format not compatible.";
const char* const LoadSave::newerVersionText = "The file was saved with a newer version. Please do an update to be able to load the file.";
const char* const LoadSave::differentProductText = "The file was saved by a different product.";

namespace
{
// Keeping every path in one struct lets a single assignment replace them all together.
struct StaticFolders
{
    juce::File baseDirectory;
    juce::File patternsDirectory;
    juce::File presetsNewDirectory;
    juce::File presetsDirectory;
    juce::File dataDirectory;
    juce::File lastPresetsDirectory;
    juce::File settingsDirectory;
    juce::File baseDirectoryShared;
    juce::File lastChordProgressionsDirectoryShared;
    juce::File ownChordProgressionsDirectoryShared;
};

// The product folder comes from the product identity and a second base folder comes from "Shared".
// Every other path is a fixed-name child of one of these two, and lastPresetsDirectory starts out
// equal to presets.
StaticFolders computeStaticFolders()
{
    StaticFolders f;
    f.baseDirectory = Tools::getBaseDirectory (BuildConfig::current().productIdentity, false);
    f.patternsDirectory = f.baseDirectory.getChildFile ("patterns");
    f.presetsNewDirectory = f.baseDirectory.getChildFile ("presets_new");
    f.presetsDirectory = f.baseDirectory.getChildFile ("presets");
    f.dataDirectory = f.baseDirectory.getChildFile ("data");
    f.lastPresetsDirectory = f.presetsDirectory;
    f.settingsDirectory = f.baseDirectory.getChildFile ("settings");
    f.baseDirectoryShared = Tools::getBaseDirectory ("Shared", false);
    f.lastChordProgressionsDirectoryShared = f.baseDirectoryShared.getChildFile ("lastChordProgressions");
    f.ownChordProgressionsDirectoryShared = f.baseDirectoryShared.getChildFile ("own chord progressions");
    return f;
}

StaticFolders& staticFolders()
{
    // A function-local static is computed on the first call from any accessor or from the
    // constructor, and C++ makes that first initialisation thread-safe.
    static StaticFolders folders = computeStaticFolders();
    return folders;
}
}

//==============================================================================
LoadSave::LoadSave (StorageOwner* o)
    : owner (o)
{
    createFolders();
}

LoadSave::~LoadSave() = default;

//==============================================================================
const juce::File& LoadSave::baseDirectory()                        { return staticFolders().baseDirectory; }
const juce::File& LoadSave::patternsDirectory()                    { return staticFolders().patternsDirectory; }
const juce::File& LoadSave::presetsNewDirectory()                  { return staticFolders().presetsNewDirectory; }
const juce::File& LoadSave::presetsDirectory()                     { return staticFolders().presetsDirectory; }
const juce::File& LoadSave::dataDirectory()                        { return staticFolders().dataDirectory; }
juce::File& LoadSave::lastPresetsDirectory()                       { return staticFolders().lastPresetsDirectory; }
const juce::File& LoadSave::settingsDirectory()                    { return staticFolders().settingsDirectory; }
const juce::File& LoadSave::baseDirectoryShared()                  { return staticFolders().baseDirectoryShared; }
const juce::File& LoadSave::lastChordProgressionsDirectoryShared() { return staticFolders().lastChordProgressionsDirectoryShared; }
const juce::File& LoadSave::ownChordProgressionsDirectoryShared()  { return staticFolders().ownChordProgressionsDirectoryShared; }

void LoadSave::initialiseStaticFolders()
{
    // This assigns into the existing object rather than replacing it, which keeps earlier
    // references valid. It also discards any change made to lastPresetsDirectory.
    staticFolders() = computeStaticFolders();
}

void LoadSave::createFolders()
{
    // Each base folder comes before its children in this list.
    const juce::File* const order[] = {
        &baseDirectory(), &patternsDirectory(), &presetsNewDirectory(), &presetsDirectory(),
        &settingsDirectory(), &dataDirectory(), &baseDirectoryShared(),
        &lastChordProgressionsDirectoryShared(), &ownChordProgressionsDirectoryShared()
    };

    // This is checked with isDirectory rather than exists, so a plain file with a folder's name
    // still leads to a createDirectory attempt.
    for (auto* folder : order)
        if (! folder->isDirectory())
            folder->createDirectory();   // a failure leaves the folder missing
}

juce::File LoadSave::getSubFolderFromTavernelDirectory (const juce::String& relativePath)
{
    auto folder = baseDirectory().getParentDirectory();

    // Each piece names a child and nothing else: "." and ".." would leave the maker
    // folder, and a name such as "~user" must not be taken as a home folder, so the
    // child's path is built from the text instead of being interpreted.
    juce::StringArray pieces;
    // Slashes are split first, then each piece is split again at the platform separator, so both
    // forms of separator divide names. For example, "Shared/../x" gives "Shared", "..", "x", and
    // the result is the parent folder followed by Shared/x.
    pieces.addTokens (relativePath, "/", "");

    for (const auto& piece : pieces)
    {
        juce::StringArray names;
        names.addTokens (piece, juce::File::getSeparatorString(), "");

        for (const auto& name : names)
        {
            if (name.isEmpty() || name == "." || name == "..")
                continue;

            folder = juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
        }
    }

    return folder;
}

//==============================================================================
bool LoadSave::hasSubProject() const
{
    // Without an owner there is no sub-project.
    return owner != nullptr && owner->getPageXmlPart() != nullptr;
}

bool LoadSave::isGeneratorFlavour() const
{
    // With no owner, the process-wide build configuration decides instead.
    const auto& config = owner != nullptr ? owner->getBuildConfig() : BuildConfig::current();
    return config.isFlavour ("2");
}

juce::String LoadSave::getPageVersionCode() const
{
    // Builds with a sub-project write the shortened version string plus ".0".
    if (hasSubProject())
        return Tools::getSmallVersionString (TONALYX_VERSION_STRING) + ".0";

    return "3.0";
}
