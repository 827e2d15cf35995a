/*
 * Draws one package cover in the browser column and turns clicks into model changes. A click sets
 * the browser model's focused package name, and a double click asks the browser page to leave for
 * the presets. The tile listens to its own package, so any message from it repaints the tile and
 * updates the focus frame. The cover picture is fetched at most once, guarded by coverTaken,
 * either in the constructor or on the first takeCover or paint.
 */
#include "ui/generator/packages/GeneralPackageComponent.h"

#include "generator/PackageBrowserModel.h"
#include "generator/PackageModel.h"
#include "ui/generator/packages/GeneralPackageBrowserComponent.h"
#include "ui/generator/packages/PackageCoverPicture.h"
#include "ui/shared/Palette.h"

GeneralPackageComponent::GeneralPackageComponent (PackageModel* packageModel, GeneralPackageBrowserComponent* owner,
                                                  bool coverNow)
    : package (packageModel), browser (owner)
{
    // With coverNow false the tile starts without a picture, so a page built hidden decodes
    // nothing until takeCover runs.
    if (coverNow)
        takeCover();

    setName ("packageCover:" + package->name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    package->addActionListener (this);
}

GeneralPackageComponent::~GeneralPackageComponent()
{
    package->removeActionListener (this);
}

void GeneralPackageComponent::takeCover()
{
    // The guard is coverTaken, not cover.isValid(), so a cover that failed to decode is not
    // retried on every paint.
    if (coverTaken)
        return;

    cover = PackageCoverPicture::make (*package);
    coverTaken = true;
}

void GeneralPackageComponent::paint (juce::Graphics& g)
{
    // Taken when the page was shown; this only covers a page painted without that.
    takeCover();

    g.fillAll (Palette::PackageViews::coverMissing);

    // When the cover is invalid or empty, the coverMissing fill shows as the whole tile.
    if (cover.isValid() && cover.getWidth() >= 1 && cover.getHeight() >= 1)
        g.drawImage (cover, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    if (package->isFocused)
    {
        g.setColour (Palette::PackageViews::focusFrame);
        g.drawRect (getLocalBounds(), 3);
    }
}

void GeneralPackageComponent::mouseDown (const juce::MouseEvent&)
{
    if (package->packageBrowserModel != nullptr)
        package->packageBrowserModel->setFocusedPackageName (package->name);
}

void GeneralPackageComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (browser != nullptr)
        browser->exitBrowserView();
}

void GeneralPackageComponent::actionListenerCallback (const juce::String&)
{
    repaint();
}
