/*
 * Fills the package browser with packages found from cover files in the data/packages folder and
 * from the extra preset folder. It also writes each package's description, listing its preset
 * families. buildPackageList replaces the browser model each time it runs, so it must run before
 * updatePackageDescriptions, which dereferences that model.
 */
#include "generator/GeneratorModel.h"

#include "storage/LoadSave.h"
#include "tools/Tools.h"

void GeneratorModel::buildPackageList()
{
    // Without an owner, the browser gets an empty folder.
    const auto packagesFolder = owner != nullptr
                                    ? Tools::getBaseDirectory (owner->productIdentity(), false)
                                          .getChildFile ("data").getChildFile ("packages")
                                    : juce::File();

    packageBrowserModel = std::make_unique<PackageBrowserModel> (packagesFolder);
    // The browser reads the generator's own messagesEnabled flag through this pointer, so turning
    // the generator's messages off silences the browser too.
    packageBrowserModel->messagesEnabled = &messagesEnabled;
    packageBrowserModel->addPackagesFromCoverFiles();

    const auto extraFolder = getExtraPresetFolder();

    if (extraFolder == juce::File())
        return;

    auto names = LoadSave::getPackagesList (nullptr, extraFolder);

    // The general collection is always offered, and it is placed first when the folder listing
    // lacks it.
    if (! names.contains (generalCollection))
        names.insert (0, generalCollection);

    for (const auto& name : names)
        packageBrowserModel->addPackage (name);

    // Sorting is skipped when there are fewer than two packages.
    if (packageBrowserModel->packages.size() >= 2)
        packageBrowserModel->sortPackages();
}

void GeneratorModel::updatePackageDescriptions()
{
    for (auto* package : packageBrowserModel->packages)
    {
        const auto families = getBasicPatchNames (false, package->name);

        // Packages without preset families are hidden; nothing in this loop makes a package
        // visible again.
        if (families.isEmpty())
        {
            package->setIsVisible (false);
            continue;
        }

        juce::String text ("Available preset families in this package:\n");

        for (const auto& family : families)
            text << "- " << family << "\n";

        // The text is assigned only when it changed.
        if (package->presetFamiliesText != text)
            package->presetFamiliesText = text;
    }
}
