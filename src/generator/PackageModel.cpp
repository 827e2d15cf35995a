#include "generator/PackageModel.h"

#include "generator/PackageBrowserModel.h"

PackageModel::PackageModel (const juce::String& packageName, PackageBrowserModel* browser)
    : packageBrowserModel (browser), name (packageName)
{
    if (browser != nullptr)
        folder = browser->folder;
}

PackageModel::~PackageModel() = default;

void PackageModel::setIsFocused (bool focused)
{
    if (focused == isFocused)
        return;
    isFocused = focused;
    sendActionMessage (setAsFocusedPackageMessage);
}

void PackageModel::setIsVisible (bool visible)
{
    if (visible == isVisible)
        return;
    isVisible = visible;
    sendActionMessage (setIsVisibleMessage);
}

juce::Image PackageModel::getImage() const { return {}; }
juce::Image PackageModel::drawCover (const juce::String&, const juce::File&) { return {}; }
