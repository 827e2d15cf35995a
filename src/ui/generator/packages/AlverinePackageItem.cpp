/*
 * Draws one package cover and turns a click into focus, active-package and preview changes on the
 * generator. The cover image is made once, either in the constructor or in the first paint.
 * coverTaken stops a second attempt even when the result is invalid. The item listens to its
 * package, so focus changes repaint its frame. The listener is removed in the destructor, so the
 * package must still exist then.
 */
#include "ui/generator/packages/AlverinePackageItem.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PackageBrowserModel.h"
#include "generator/PackageModel.h"
#include "ui/generator/packages/PackageCoverPicture.h"
#include "ui/shared/Palette.h"

namespace
{
// The first preset of the package, an available one before one filtered out; null when
// the package has none.
PatchModel* presetToPreview (const GeneratorModel& generator, const juce::String& packageName)
{
    PatchModel* firstOfPackage = nullptr;

    // Presets are walked in the generator's order. The first available one wins at once; otherwise
    // the first one seen is kept as the fallback.
    for (auto* patch : generator.patchModels)
    {
        if (patch->getParentPackage() != packageName)
            continue;

        if (patch->isCurrentlyAvailable)
            return patch;

        if (firstOfPackage == nullptr)
            firstOfPackage = patch;
    }

    return firstOfPackage;
}
}

AlverinePackageItem::AlverinePackageItem (PluginModel* model, PackageModel* packageModel, bool coverNow)
    : pluginModel (model), package (packageModel)
{
    if (coverNow)
    {
        cover = PackageCoverPicture::make (*package);
        coverTaken = true;
    }

    setName ("packageCover:" + package->name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    package->addActionListener (this);
}

AlverinePackageItem::~AlverinePackageItem()
{
    package->removeActionListener (this);
}

void AlverinePackageItem::mouseDown (const juce::MouseEvent&)
{
    // A SafePointer is used because the async call below may run after the viewport has been
    // deleted.
    juce::Component::SafePointer<juce::Viewport> viewport (findParentComponentOfClass<juce::Viewport>());
    // The scroll offset is captured before any model call, since those calls may lay the list out
    // again.
    const auto viewPosition = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
    const auto name = package->name;

    if (package->packageBrowserModel != nullptr)
        package->packageBrowserModel->setFocusedPackageName (name);

    if (auto* generator = pluginModel->generatorModel.get())
    {
        generator->filterPatches();
        // The coming change of the active package must not scroll this list.
        generator->sendMessageIfEnabled (GeneratorModel::suppressSidebarScrollOnceMessage);
        generator->setActivePackage (name);

        if (auto* patch = presetToPreview (*generator, name))
            generator->setActivePatchModel (patch, true);
    }

    // What the click set off may lay the list out again; the list stays where it was.
    if (viewport != nullptr)
        juce::MessageManager::callAsync ([viewport, viewPosition]
        {
            // This is checked again inside the callback, because the viewport or its content may
            // be gone by then.
            if (viewport != nullptr && viewport->getViewedComponent() != nullptr)
                viewport->setViewPosition (viewPosition);
        });
}

void AlverinePackageItem::paint (juce::Graphics& g)
{
    if (! coverTaken)
    {
        cover = PackageCoverPicture::make (*package);
        // The flag is set even when make returns an invalid image, so a missing cover is not
        // retried on every paint.
        coverTaken = true;
    }

    if (cover.isValid())
        g.drawImage (cover, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    if (package->isFocused)
    {
        g.setColour (Palette::PackageViews::focusFrame);
        // The frame is 3 px wide, inside the item's bounds and drawn over the cover.
        g.drawRect (getLocalBounds(), 3);
    }
}

void AlverinePackageItem::actionListenerCallback (const juce::String&)
{
    repaint();
}
