// The preset library: the presets of the preset folder and of the embedded collection text.
#include "generator/GeneratorModel.h"
#include "generator/RenderModel.h"

#include "BinaryData.h"
#include "generator/CollectionDataBlocks.h"
#include "generator/CollectionDataText.h"
#include "generator/CollectionScriptReader.h"
#include "generator/PatchArraySorter.h"
#include "generator/RenderExecutor.h"
#include "storage/LoadSave.h"
#include "tools/FolderListing.h"
#include "tools/StringTools.h"

namespace
{
// "chords" feeds the pages the whole chord, bass note included; the other mode leaves it
// out. Bass presets want the bass unless they play keys, chords or pads.
juce::String inputModeForName (const juce::String& name)
{
    const auto lower = name.toLowerCase();

    if (lower.contains ("bass"))
    {
        const bool withoutBass = lower.contains ("keys") || lower.contains ("chords") || lower.contains ("pad")
                                 || lower.contains ("(no bass)");
        return lower.contains ("(use bass)") || ! withoutBass ? "chords" : "chordsWithoutBass";
    }

    return lower.contains ("full chords") ? "chords" : "chordsWithoutBass";
}

// The first sub-folder of the file below folder; empty for a file directly in it.
juce::String packageOf (const juce::File& file, const juce::File& folder)
{
    if (! file.isAChildOf (folder))
        return {};

    juce::StringArray tokens;
    tokens.addTokens (file.getRelativePathFrom (folder), "/\\", "");
    return tokens.size() >= 2 ? tokens[0] : juce::String();
}

void sortByName (juce::OwnedArray<PatchModel>& patches)
{
    if (patches.size() > 1)
    {
        PatchArraySorter sorter;
        patches.sort (sorter);
    }
}
}

void GeneratorModel::loadFullListOfPatches()
{
    loadFullListOfPatches (getEmbeddedCollectionText());
}

void GeneratorModel::loadFullListOfPatches (const juce::String& collectionText)
{
    const bool isAlverine = isAlverineIdentity();
    const bool generateTags = owner != nullptr && owner->getIntVariable ("generateTagsAndWriteThemToFile", 0) == 1;

    // Render workers, previews and the active preset may point at the presets about to go.
    if (renderExecutor != nullptr)
        renderExecutor->cancelAndWait();

    ++renderGeneration;
    cleanUpPlayback();
    activePatchModel = nullptr;
    patchModels.clear (true);
    patchModels.minimiseStorageOverheads();
    resetNameCounts();
    renderCountsByName.clear();
    // What the collection text defines starts afresh too, so that the same text gives the
    // same presets on every load (a second reading would append to the collections and
    // change every draw).
    collections.clear();
    collectionStringLines.clear();
    tagsForName.clear();

    if (const auto folder = getExtraPresetFolder(); folder != juce::File())
    {
        const auto files = FolderListing::findChildFiles (folder, juce::File::findFiles, true, "*.pge");

        for (const auto& file : files)
        {
            auto patch = std::make_unique<PatchModel> (renderModel, this);
            patch->setName (LoadSave::getPresetName (file, folder, true));
            patch->input = inputModeForName (patch->name);
            patch->setModelFromScript ("FromFile: " + file.getFullPathName());
            const auto package = packageOf (file, folder);
            patch->variablesFromScript.set ("Package", package.isNotEmpty() ? package : juce::String (generalCollection));
            patchModels.add (patch.release());
        }

        if (! files.isEmpty() && owner->getIntVariable ("loadTheOtherPatchesAsWellThen", 0) != 1)
        {
            sortByName (patchModels);
            publishCollections();
            return;
        }
    }

    if (collectionText.startsWith (CollectionDataText::startMarker))
    {
        CollectionDataBlocks::read (*this, collectionText);
    }
    else
    {
        CollectionScriptReader (*this, generateTags, isAlverine, renderModel != nullptr && renderModel->isDevMode()).read (collectionText);
        sortByName (patchModels);
    }

    publishCollections();
}

// Page scripts read the collections through a shared copy that renders hold on to: a new
// copy, in name order.
void GeneratorModel::publishCollections()
{
    juce::StringArray names;

    for (juce::HashMap<juce::String, juce::StringArray>::Iterator it (collections); it.next();)
        names.add (it.getKey());

    names.sort (false);
    auto published = std::make_shared<PatternCollections>();

    for (const auto& name : names)
        published->set (name, collections[name]);

    auto lines = std::make_shared<juce::StringPairArray>();

    for (juce::HashMap<juce::String, juce::String>::Iterator it (collectionStringLines); it.next();)
        lines->set (it.getKey(), it.getValue());

    patternCollections = published;
    developerMap = lines;
}

juce::File GeneratorModel::getExtraPresetFolder() const
{
    const auto setting = getVariable ("loadPatchesInTvlDirectory");

    if (setting.isEmpty())
        return {};

    const auto folder = LoadSave::getSubFolderFromTavernelDirectory (setting);
    return folder.getFullPathName().isNotEmpty() && folder.exists() ? folder : juce::File();
}

juce::String GeneratorModel::getEmbeddedCollectionText() const
{
    if (owner == nullptr)
        return {};

    const auto name = "extraData" + owner->productIdentity() + "_txt";
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);

    return StringTools::fromLatin1 (data, size);
}

juce::StringArray GeneratorModel::getBasicPatchNames (bool onlyAvailable, const juce::String& packageName) const
{
    juce::StringArray names;

    for (const auto* patch : patchModels)
    {
        if (onlyAvailable && ! patch->isCurrentlyAvailable)
            continue;

        if (packageName.isNotEmpty() && patch->getParentPackage() != packageName)
            continue;

        names.addIfNotAlreadyThere (patch->getNameBaseWithoutDigitsEtc());
    }

    return names;
}

void GeneratorModel::addPatchFromCollection (std::unique_ptr<PatchModel> patch, bool skip)
{
    if (patch != nullptr && ! skip)
        patchModels.add (patch.release());
}
