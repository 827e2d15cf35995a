/*
 * Owns the package models and the focus; each package is created with this browser as its back
 * pointer, from which it takes the folder and the message switch, and setFocusedPackageName sets
 * every package's flag before announcing the change.
 */
#include "generator/PackageBrowserModel.h"

#include "tools/FolderListing.h"

int PackageBrowserModel::PackageComparator::compareElements (const PackageModel* first, const PackageModel* second)
{
    return first->name.compareIgnoreCase (second->name);
}

PackageBrowserModel::PackageBrowserModel (const juce::File& packagesFolder) : folder (packagesFolder) {}
PackageBrowserModel::~PackageBrowserModel() = default;

void PackageBrowserModel::addPackagesFromCoverFiles()
{
    juce::StringArray names;

    for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, false, "*.jpg"))
        names.add (file.getFileNameWithoutExtension());

    // sort (false) compares case-sensitively, so these names keep character-code order rather than
    // the case-ignoring order sortPackages gives.
    names.sort (false);

    for (const auto& name : names)
        packages.add (new PackageModel (name, this));
}

void PackageBrowserModel::addPackage (const juce::String& name)
{
    if (findPackage (name) == nullptr)
        packages.add (new PackageModel (name, this));
}

void PackageBrowserModel::sortPackages()
{
    PackageComparator comparator;
    packages.sort (comparator, true);
}

void PackageBrowserModel::setFocusedPackageName (const juce::String& name)
{
    // The same name again changes nothing and sends nothing.
    if (name == focusedPackageName)
        return;

    focusedPackageName = name;

    for (auto* package : packages)
    {
        if (package->name == name)
        {
            focusedPackage = package;
            package->setIsFocused (true);
        }
        else
        {
            package->setIsFocused (false);
        }
    }

    // Sent after every package's flag is set, so listeners see the final focus.
    if (canSendMessages())
        sendActionMessage (focusedPackageChangedMessage);
}

juce::Array<PackageModel*> PackageBrowserModel::getVisiblePackages() const
{
    juce::Array<PackageModel*> result;
    for (auto* p : packages)
        if (p->isVisible)
            result.add (p);
    return result;
}

PackageModel* PackageBrowserModel::findPackage (const juce::String& name) const
{
    // Exact, case-sensitive comparison; the first match wins.
    for (auto* p : packages)
        if (p->name == name)
            return p;
    return nullptr;
}
