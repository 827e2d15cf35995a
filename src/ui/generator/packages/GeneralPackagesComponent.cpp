/*
 * Builds one tile per package of the browser model and places them in a single column under a
 * reset button. layoutTiles writes each visible tile's bounds into storedBounds and the button's
 * into resetButtonBounds. resized then copies those onto the children, so a later resize keeps
 * that layout rather than recomputing it. Tile size comes from the plugin's packageWidth and
 * packageHeight variables, with 267 by 96 as the fallback.
 */
#include "ui/generator/packages/GeneralPackagesComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PackageBrowserModel.h"
#include "ui/shared/Palette.h"

GeneralPackagesComponent::GeneralPackagesComponent (PluginModel* model, PackageBrowserModel* browserModel,
                                                    GeneralPackageBrowserComponent* browser, bool coversNow)
    : pluginModel (model), packageBrowserModel (browserModel)
{
    packageWidth = pluginModel->getIntVariable ("packageWidth", 267);
    packageHeight = pluginModel->getIntVariable ("packageHeight", 96);

    for (auto* package : packageBrowserModel->packages)
        addChildComponent (tiles.add (new GeneralPackageComponent (package, browser, coversNow)));

    resetButton.onClick = [this]
    {
        if (auto* generator = pluginModel->generatorModel.get())
        {
            // Clears the search string and the selected tags, then switches the generator to page
            // index 2; nothing happens without a generator model.
            generator->setSearchString ({});
            generator->clearSelectedTags();
            generator->setCurrentPageIndex (2);
        }
    };
    addAndMakeVisible (resetButton);
}

GeneralPackagesComponent::~GeneralPackagesComponent() = default;

void GeneralPackagesComponent::takeCovers()
{
    for (auto* tile : tiles)
        tile->takeCover();
}

int GeneralPackagesComponent::layoutTiles (int listWidth)
{
    const int available = listWidth - 2 * columnGap;

    // A tile wider than the column shrinks to fit and keeps its proportions, with int64 holding
    // the product. Example: list width 328 leaves 314, so 400 by 150 becomes 314 by 117. Both
    // fields are overwritten, so later calls start from the shrunk size.
    if (packageWidth > available && packageWidth > 0 && available > 0)
    {
        packageHeight = (int) ((juce::int64) packageHeight * available / packageWidth);
        packageWidth = available;
    }

    const int x0 = (listWidth - packageWidth) / 2;
    resetButtonBounds = { x0, marginTop, packageWidth, buttonHeight };

    int visibleCount = 0;

    for (auto* tile : tiles)
    {
        if (! tile->getPackage()->isVisible)
        {
            tile->setVisible (false);
            continue;
        }

        tile->storedBounds = { x0, firstTileTop + visibleCount * (packageHeight + rowGap), packageWidth, packageHeight };
        tile->setVisible (true);
        ++visibleCount;
    }

    resized();
    // Example: three visible tiles of height 96 give 65 + 3 * 110 = 395, which includes one rowGap
    // below the last tile.
    return visibleCount == 0 ? 0 : firstTileTop + visibleCount * (packageHeight + rowGap);
}

GeneralPackageComponent* GeneralPackagesComponent::findFocusedTile() const
{
    for (auto* tile : tiles)
        if (tile->getPackage()->isFocused)
            return tile;

    return nullptr;
}

void GeneralPackagesComponent::paint (juce::Graphics& g)
{
    if (paintsBackground)
        g.fillAll (Palette::PackageViews::coverColumn);
}

void GeneralPackagesComponent::resized()
{
    resetButton.setBounds (resetButtonBounds);

    for (auto* tile : tiles)
        tile->setBounds (tile->storedBounds);
}
