/*
 * Narrows the preset list to the presets that match the search text and the selected tags, and
 * marks each preset available or not. The search text can hold a "pkg(...)" part, matched against
 * the package name, and a "pf(...)" part, matched against the name base; what remains is free
 * text. Tags are selected per cluster, and a preset must carry every selected tag. For the
 * identity that shows one package at a time, the result is then narrowed to one package. Each
 * change of search text or tags runs filterPatches and then sends its own message.
 */
#include "generator/GeneratorModel.h"


namespace
{
// Takes the first opener ... ")" part out of text (then trimmed) and gives what it held,
// trimmed; false, and text unchanged, when no ")" follows the opener. Case-sensitive.
bool takeSearchPart (juce::String& text, const juce::String& opener, juce::String& inside)
{
    const int i = text.indexOf (opener);

    if (i < 0)
        return false;

    // The search for ")" starts at the opener, so a ")" earlier in the text is skipped; "a)
    // pkg(Drums) funk" gives "Drums" and leaves "a) funk".
    const int j = text.indexOf (i, ")");

    if (j < 0)
        return false;

    inside = text.substring (i + opener.length(), j).trim();
    text = (text.substring (0, i) + text.substring (j + 1)).trim();
    return true;
}

bool hasEverySelectedTag (const PatchModel& patch, const juce::HashMap<juce::String, juce::StringArray>& perCluster)
{
    if (patch.tags.isEmpty())
        return false;

    for (juce::HashMap<juce::String, juce::StringArray>::Iterator entry (perCluster); entry.next();)
    {
        const auto& selected = entry.getValue();

        // An empty cluster list fails every preset, which is why selectTag removes a cluster once
        // its list is empty.
        if (selected.isEmpty())
            return false;

        for (const auto& tag : selected)
            if (! patch.tags.contains (tag))
                return false;
    }

    return true;
}

juce::StringArray sortedIgnoringCase (juce::StringArray names)
{
    names.sort (true);
    return names;
}

// The identity that shows one package at a time: packages without an available preset
// are hidden, and only the presets of the package to show stay available.
void showOnlyOnePackage (GeneratorModel& generator, juce::Array<bool>& available)
{
    auto& patchModels = generator.patchModels;
    auto* packageBrowserModel = generator.packageBrowserModel.get();
    auto& packagesWithoutAvailablePresets = generator.packagesWithoutAvailablePresets;

    juce::StringArray allPackages, packagesInUse;

    if (packageBrowserModel != nullptr)
        for (auto* package : packageBrowserModel->packages)
            allPackages.addIfNotAlreadyThere (package->name);

    // Only presets that passed the filters count, so a package whose presets were all filtered out
    // is hidden.
    for (int i = 0; i < patchModels.size(); ++i)
        if (available[i])
            packagesInUse.addIfNotAlreadyThere (patchModels.getUnchecked (i)->getParentPackage());

    packagesWithoutAvailablePresets.clear();

    for (const auto& name : allPackages)
        if (! packagesInUse.contains (name))
            packagesWithoutAvailablePresets.add (name);

    juce::String packageToShow;

    if (packageBrowserModel != nullptr)
    {
        // The browser holds its messages back while the generator does (a restore).
        for (auto* package : packageBrowserModel->packages)
            package->setIsVisible (! packagesWithoutAvailablePresets.contains (package->name));

        // Tells the browser that the visibility of its packages has changed.
        if (packageBrowserModel->canSendMessages())
            packageBrowserModel->sendActionMessage (PackageBrowserModel::setPackagesInvisibleMessage);

        if (packageBrowserModel->focusedPackage != nullptr)
            packageToShow = packageBrowserModel->focusedPackage->name;
    }

    // Order of choice: the browser's focused package, then the active preset's package, then the
    // first package in use.
    if (packageToShow.isEmpty() && generator.activePatchModel != nullptr)
        packageToShow = generator.activePatchModel->getParentPackage();

    // If the chosen package has no available presets, the first in-use package in case-insensitive
    // order is shown instead; with none in use, nothing is available anyway.
    if (! packagesInUse.contains (packageToShow) && ! packagesInUse.isEmpty())
        packageToShow = sortedIgnoringCase (packagesInUse)[0];

    for (int i = 0; i < patchModels.size(); ++i)
        if (available[i] && patchModels.getUnchecked (i)->getParentPackage() != packageToShow)
            available.set (i, false);
}
}

void GeneratorModel::filterPatches()
{
    auto freeText = searchString;
    juce::String packageText, family;
    // The package part is taken out first, so the family part and the free text are read from what
    // is left.
    const bool packageFilter = takeSearchPart (freeText, "pkg(", packageText);
    const bool familyFilter = takeSearchPart (freeText, "pf(", family);
    const bool alverine = isAlverineIdentity();

    availableTags.clear();

    // Every flag is worked out first and written once, so a render worker that reads the
    // flags meanwhile never sees a preset pass for a moment.
    juce::Array<bool> available;

    for (auto* patch : patchModels)
    {
        bool ok = true;
        const auto package = patch->getParentPackage();

        if (packageFilter)
            ok = package.containsIgnoreCase (packageText);

        if (familyFilter)
            ok = ok && patch->getNameBaseWithoutDigitsEtc() == family;

        // When the name does not match the free text, only the one-package identity lets a
        // package-name match keep the preset; other identities drop it.
        if (freeText.isNotEmpty() && ! patch->name.containsIgnoreCase (freeText))
            ok = alverine && ok && package.containsIgnoreCase (freeText);

        if (ok && ! selectedTags.isEmpty())
            ok = hasEverySelectedTag (*patch, selectedTagsPerCluster);

        // Tags are gathered before one package is picked, so availableTags can hold tags of
        // presets that end up hidden.
        if (ok)
            for (const auto& tag : patch->tags)
                availableTags.addIfNotAlreadyThere (tag);

        available.add (ok);
    }

    if (alverine)
        showOnlyOnePackage (*this, available);

    for (int i = 0; i < patchModels.size(); ++i)
        patchModels.getUnchecked (i)->setIsCurrentlyAvailable (available[i]);

    sendMessageIfEnabled (filterPatchesMessage);
}

void GeneratorModel::setSearchString (const juce::String& newSearchString)
{
    if (newSearchString == searchString)
        return;

    searchString = newSearchString;
    filterPatches();
    sendMessageIfEnabled (setSearchStringMessage);
}

void GeneratorModel::selectTag (const juce::String& tag, bool select)
{
    const bool selected = selectedTags.contains (tag);

    if (selected == select)
        return;

    if (select)
    {
        selectedTags.add (tag);
        const auto key = getTagClusterKeyForTag (tag);
        // A tag with no cluster gets the empty key, so all such tags share one list.
        auto list = selectedTagsPerCluster[key];
        list.add (tag);
        selectedTagsPerCluster.set (key, list);
    }
    else
    {
        // Removal from selectedTags ignores case, but the cluster lookup below uses an exact
        // match.
        selectedTags.removeString (tag, true);

        // Only the first cluster list holding exactly the tag loses it.
        juce::String key;
        juce::StringArray list;
        bool found = false;

        for (juce::HashMap<juce::String, juce::StringArray>::Iterator entry (selectedTagsPerCluster); entry.next();)
        {
            if (entry.getValue().contains (tag))
            {
                key = entry.getKey();
                list = entry.getValue();
                found = true;
                break;
            }
        }

        if (found)
        {
            list.removeString (tag);

            // The key goes with its last tag, so hasEverySelectedTag never meets an empty list.
            if (list.isEmpty())
                selectedTagsPerCluster.remove (key);
            else
                selectedTagsPerCluster.set (key, list);
        }
    }

    filterPatches();
    sendMessageIfEnabled (selectTagMessage);
}

void GeneratorModel::clearSelectedTags()
{
    // Returns before filtering when nothing is selected, so no message goes out.
    if (selectedTags.isEmpty())
        return;

    selectedTags.clear();
    selectedTagsPerCluster.clear();
    filterPatches();
    sendMessageIfEnabled (clearSelectedTagsMessage);
}

juce::Array<PatchModel*> GeneratorModel::getAvailablePatchModels() const
{
    juce::Array<PatchModel*> result;
    // Keeps the order of patchModels and reads the flags that filterPatches last wrote.
    for (auto* patch : patchModels)
        if (patch->isCurrentlyAvailable)
            result.add (patch);
    return result;
}
