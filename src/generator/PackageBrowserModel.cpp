#include "generator/PackageBrowserModel.h"

PackageBrowserModel::PackageBrowserModel (const juce::File& packagesFolder) : folder (packagesFolder) {}
PackageBrowserModel::~PackageBrowserModel() = default;

void PackageBrowserModel::addPackagesFromCoverFiles() {}

void PackageBrowserModel::addPackage (const juce::String& name)
{
    if (findPackage (name) == nullptr)
        packages.add (new PackageModel (name, this));
}

void PackageBrowserModel::sortPackages() {}
void PackageBrowserModel::setFocusedPackageName (const juce::String& name) { focusedPackageName = name; }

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
    for (auto* p : packages)
        if (p->name == name)
            return p;
    return nullptr;
}
