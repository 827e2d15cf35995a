/*
 * Builds the column of package covers. The constructor reads the cover size from stored variables,
 * fills the browser model's package list from the presets when it is empty, and creates one item
 * per package. layoutForWidth computes each item's storedBounds and visibility, and resized only
 * applies them, so a layout must come before resized for items to move. Package-list messages
 * trigger a new layout at the last width and resize the component to the new height.
 */
#include "ui/generator/packages/AlverinePackagesComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PackageBrowserModel.h"

#include <cmath>

AlverinePackagesComponent::AlverinePackagesComponent (PluginModel* model)
    : pluginModel (model), packageBrowserModel (model->generatorModel->packageBrowserModel.get())
{
    // layoutForWidth may later shrink these members; the stored variables themselves are left
    // unchanged.
    packageWidth = pluginModel->getIntVariable ("packageWidth", defaultPackageWidth);
    packageHeight = pluginModel->getIntVariable ("packageHeight", defaultPackageHeight);

    if (packageBrowserModel->packages.isEmpty())
        fillPackagesFromPresets();

    // Only the identity that shows the side list takes every cover at once.
    for (auto* package : packageBrowserModel->packages)
        addAndMakeVisible (items.add (new AlverinePackageItem (pluginModel, package, pluginModel->isAlverineIdentity)));

    packageBrowserModel->addActionListener (this);
}

AlverinePackagesComponent::~AlverinePackagesComponent()
{
    packageBrowserModel->removeActionListener (this);
}

void AlverinePackagesComponent::fillPackagesFromPresets()
{
    auto& generator = *pluginModel->generatorModel;
    juce::StringArray names;

    for (auto* patch : generator.patchModels)
        names.addIfNotAlreadyThere (patch->getParentPackage());

    names.sort (true);

    for (const auto& name : names)
        packageBrowserModel->addPackage (name);

    packageBrowserModel->sortPackages();
    packageBrowserModel->setFocusedPackageName (generator.activePackageName);
}

int AlverinePackagesComponent::layoutForWidth (int width)
{
    // The margins and gap are reset on every layout, so values assigned to these public fields
    // elsewhere are overwritten here.
    marginX = 7;
    marginTop = 20;
    gap = 14;
    const int available = width - 2 * marginX;

    // A column too narrow for any cover (not laid out yet) must not shrink the covers
    // for good.
    if (packageWidth > available && available >= 1)
    {
        // For example, the default 267 × 96 in a 220-wide column (available 206) becomes 206 × 74,
        // since 96 × 206 / 267 = 74.07 rounds to 74.
        packageHeight = (int) std::lround ((double) packageHeight * available / packageWidth);
        packageWidth = available;
    }

    listWidth = width;
    int y = marginTop;

    for (auto* item : items)
    {
        if (! item->getPackage()->isVisible)
        {
            item->setVisible (false);
            continue;
        }

        // Each cover is centred within the margins, and each visible one moves y down by its
        // height plus the gap. Three default covers give 20 + 3 × (96 + 14) = 350, so the height
        // includes one trailing gap, and an empty list gives 20.
        item->storedBounds = { (available - packageWidth) / 2 + marginX, y, packageWidth, packageHeight };
        item->setVisible (true);
        y += packageHeight + gap;
    }

    listHeight = y;
    return listHeight;
}

AlverinePackageItem* AlverinePackagesComponent::findFirstFocusedItem() const
{
    for (auto* item : items)
        if (item->getPackage()->isFocused)
            return item;

    return nullptr;
}

AlverinePackageItem* AlverinePackagesComponent::findFirstItemNamed (const juce::String& packageName) const
{
    for (auto* item : items)
        if (item->getPackage()->name == packageName)
            return item;

    return nullptr;
}

void AlverinePackagesComponent::resized()
{
    for (auto* item : items)
        if (item->isVisible())
            item->setBounds (item->storedBounds);
}

void AlverinePackagesComponent::actionListenerCallback (const juce::String&)
{
    // Before any layout listWidth is 0, so the component's current width is used instead.
    layoutForWidth (listWidth >= 1 ? listWidth : getWidth());

    // setSize is called only when the height has changed.
    if (listHeight != getHeight())
        setSize (getWidth(), listHeight);

    resized();
    repaint();
}
