#include "ui/generator/packages/GeneralPackageComponent.h"

#include "generator/PackageBrowserModel.h"
#include "generator/PackageModel.h"
#include "ui/generator/packages/GeneralPackageBrowserComponent.h"
#include "ui/generator/packages/PackagesColours.h"

GeneralPackageComponent::GeneralPackageComponent (PackageModel* packageModel, GeneralPackageBrowserComponent* owner)
    : package (packageModel), browser (owner), cover (packageModel->getImage())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    package->addActionListener (this);
}

GeneralPackageComponent::~GeneralPackageComponent()
{
    package->removeActionListener (this);
}

void GeneralPackageComponent::paint (juce::Graphics& g)
{
    g.fillAll (PackagesColours::coverMissing);

    if (cover.isValid() && cover.getWidth() >= 1 && cover.getHeight() >= 1)
        g.drawImage (cover, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    if (package->isFocused)
    {
        g.setColour (PackagesColours::focusFrame);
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
