#include "generator/GeneratorModel.h"

#include "tools/BuildConfig.h"

void GeneratorModel::startFavouritesWatch()
{
    favouritesFolder = PatchModel::getFavoritesFolder (owner != nullptr ? owner->productIdentity()
                                                                         : BuildConfig::current().productIdentity);
    favouritesFolder.createDirectory();
    favouritesWatcher.addFolder (favouritesFolder);
    favouritesWatcher.addListener (this);
}

void GeneratorModel::stopFavouritesWatch()
{
    // Before the presets go: no check may reach them afterwards.
    favouritesWatcher.removeListener (this);
    favouritesWatcher.removeAllFolders();
    favouritesAlive.reset();
}

void GeneratorModel::folderChanged (const juce::File& folder)
{
    if (! folder.getFullPathName().equalsIgnoreCase (favouritesFolder.getFullPathName()) || favouritesRecheckPending)
        return;

    // Every instance watches the folder, and one click can be several events: the presets
    // are checked once for all that comes within the delay. A change after the check has
    // started asks for another one.
    favouritesRecheckPending = true;

    juce::Timer::callAfterDelay (favouritesRecheckDelayMs, [this, alive = std::weak_ptr<bool> (favouritesAlive)]
    {
        if (alive.expired())
            return;

        favouritesRecheckPending = false;
        recheckFavourites();
    });
}

void GeneratorModel::fileChanged (const juce::File&, FolderWatcher::FileSystemEvent) {}

juce::File GeneratorModel::getFavouritesFolder() const
{
    return favouritesFolder;
}

int GeneratorModel::recheckFavourites()
{
    int changed = 0;

    for (auto* patch : patchModels)
        changed += patch->recheckFavorite() ? 1 : 0;

    return changed;
}
