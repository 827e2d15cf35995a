/*
 * Assembles the general package browser: a scrolling column of package tiles on the left, a
 * scrolling info panel on the right, up to three optional background pictures from the product's
 * data folder, and a close button that returns to page 2. Each picture sits on a button that is
 * added hidden and shown only when its file loads. A picture behind a pane turns off that pane's
 * own background. Browser-model messages go to setDisplayFromModel, which takes the covers,
 * performs a pending scroll to the focused tile once, and lays the page out again when the info
 * text changes height. resized keeps both scroll positions across a new layout.
 */
#include "ui/generator/packages/GeneralPackageBrowserComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PackageBrowserModel.h"
#include "tools/PictureFile.h"
#include "tools/SafePaths.h"
#include "tools/Tools.h"
#include "ui/shared/Palette.h"
#include "ui/shared/EmbeddedIcons.h"

GeneralPackageBrowserComponent::GeneralPackageBrowserComponent (PluginModel* model, PackageBrowserModel* browserModel,
                                                                bool coversNow)
    : pluginModel (model),
      packageBrowserModel (browserModel),
      packagesComponent (model, browserModel, this, coversNow),
      infoComponent (model, browserModel, this)
{
    borderSize = pluginModel->getIntVariable ("packageBrowserBorderSize", defaultBorderSize);

    addChildComponent (bg0Button);
    addChildComponent (bg1Button);
    addChildComponent (bg2Button);

    // The whole-page picture sits behind everything and changes no pane flag.
    showBackground (bg0Button, backgroundFileNames[0]);

    if (showBackground (bg1Button, backgroundFileNames[1]))
        packagesComponent.paintsBackground = false;

    if (showBackground (bg2Button, backgroundFileNames[2]))
        infoComponent.paintsBackground = false;

    // false means the viewport does not delete the component, which is a member of this class.
    packagesViewport.setViewedComponent (&packagesComponent, false);
    packagesViewport.setScrollBarsShown (true, false);
    auto& scrollBar = packagesViewport.getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::trackColourId,
                         pluginModel->getColourVariable (Palette::PackageViews::scrollTrackVariable, Palette::PackageViews::scrollTrackDefault));
    scrollBar.setColour (juce::ScrollBar::thumbColourId,
                         pluginModel->getColourVariable (Palette::PackageViews::scrollThumbVariable, Palette::PackageViews::scrollThumbDefault));
    addAndMakeVisible (packagesViewport);

    // The tiles are laid out once for listWidth. contentHeight then sets the tile component's
    // height in resized.
    contentHeight = packagesComponent.layoutTiles (listWidth);

    infoViewport.setViewedComponent (&infoComponent, false);
    infoViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (infoViewport);
    // The info height is measured now, so the first resized can decide whether to leave room for
    // the scroll bar.
    infoHeight = infoComponent.calculateCurrentHeightOfInfoComponent (infoWidth);

    exitIcon = EmbeddedIcons::create (EmbeddedIcons::close);
    exitButton.setImages (exitIcon.get());
    exitButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The close button only changes the page. Unlike exitBrowserView, it touches neither the
    // search nor the active package.
    exitButton.onClick = [this]
    {
        if (auto* generator = pluginModel->generatorModel.get())
            generator->setCurrentPageIndex (2);
    };
    addAndMakeVisible (exitButton);

    packageBrowserModel->addActionListener (this);
}

GeneralPackageBrowserComponent::~GeneralPackageBrowserComponent()
{
    packageBrowserModel->removeActionListener (this);
}

juce::File GeneralPackageBrowserComponent::getDataFolder() const
{
    return Tools::getBaseDirectory (pluginModel->productIdentity(), false).getChildFile ("data");
}

bool GeneralPackageBrowserComponent::showBackground (juce::DrawableButton& button, const juce::String& fileName)
{
    // The file name is resolved under the data folder. A picture that fails to load leaves the
    // button hidden and returns false.
    const auto picture = PictureFile::load (SafePaths::childOf (getDataFolder(), fileName));

    if (! picture.isValid())
        return false;

    juce::DrawableImage drawable;
    drawable.setImage (picture);
    button.setImages (&drawable);
    button.setVisible (true);
    return true;
}

void GeneralPackageBrowserComponent::setDisplayFromModel()
{
    packagesComponent.takeCovers();

    // A pending scroll runs once per request: it is cleared whether or not a focused tile was
    // found.
    if (scrollToFocusedPending)
    {
        if (auto* tile = packagesComponent.findFocusedTile())
        {
            const int y = tile->storedBounds.getY();

            // The focused tile is placed scrollMarginAboveFocused below the top, clamped at 0.
            // With a tile at y 40 and a margin of 60, the view scrolls to 0.
            if (y >= 0)
                packagesViewport.setViewPosition (0, juce::jmax (0, y - scrollMarginAboveFocused));
        }
        else
        {
            // With no focused tile, the column goes back to the top.
            packagesViewport.setViewPosition (0, 0);
        }

        scrollToFocusedPending = false;
    }

    // The panel may not have had this message yet; its height follows its text.
    infoComponent.setDisplayFromModel();
    const int newHeight = infoComponent.calculateCurrentHeightOfInfoComponent (infoWidth);

    // resized runs only when the height has changed, because it lays out both panes again.
    if (newHeight != infoHeight)
    {
        infoHeight = newHeight;
        resized();
    }
}

void GeneralPackageBrowserComponent::exitBrowserView()
{
    auto* generator = pluginModel->generatorModel.get();

    if (generator == nullptr)
        return;

    // With no focused package the name is empty, and the search, active package and page change
    // still take place.
    const auto* focused = packageBrowserModel->focusedPackage;
    const auto name = focused != nullptr ? focused->name : juce::String();

    generator->clearSelectedTags();
    generator->setSearchString ("pkg(" + name + ")");
    generator->setActivePackage (name);
    generator->setCurrentPageIndex (2);
}

void GeneralPackageBrowserComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::PackageViews::pageShade);
    g.setColour (Palette::PackageViews::pageFrame);
    // A 2 px frame sits just outside the border inset: its outer edge is at b − 2 and its inner
    // edge at b, where the panes begin.
    g.drawRect (borderSize - 2, borderSize - 2, getWidth() - 2 * borderSize + 4, getHeight() - 2 * borderSize + 4, 2);
}

void GeneralPackageBrowserComponent::resized()
{
    // h is the inner height, with the border removed top and bottom; both columns share it.
    const int w = getWidth(), h = getHeight() - 2 * borderSize, b = borderSize;
    const int s = packagesViewport.getScrollBarThickness();
    // The tile column is 8 px wider than the list width, and the info pane takes the rest.
    const int columnWidth = listWidth + 8;
    const int infoX = b + columnWidth, infoW = w - 2 * b - columnWidth;

    // Laying the viewed components out again puts them at the top; the views stay put.
    const auto packagesPosition = packagesViewport.getViewPosition();
    const auto infoPosition = infoViewport.getViewPosition();

    bg0Button.setBounds (0, 0, w, getHeight());
    packagesViewport.setBounds (b, b, columnWidth, h);
    bg1Button.setBounds (b, b, columnWidth - s, h);
    // The tile component leaves room for the vertical bar and is at least as tall as the viewport.
    packagesComponent.setBounds (0, 0, columnWidth - s, juce::jmax (h, contentHeight));

    infoViewport.setBounds (infoX, b, infoW, h);
    bg2Button.setBounds (infoX, b, infoW, h);
    // The info panel is narrowed by the scroll bar only when its text is taller than the pane.
    infoComponent.setBounds (0, 0, infoHeight > h ? infoW - s : infoW, juce::jmax (infoHeight, h));
    infoComponent.resized();

    // For example, a border of 10 is below 15, so d = 14 and the close button sits at (w − 34, 4).
    const int d = b >= 15 ? b : 14;
    exitButton.setBounds (w - d - 20, d - 10, 30, 30);

    packagesViewport.setViewPosition (packagesPosition);
    infoViewport.setViewPosition (infoPosition);
}

void GeneralPackageBrowserComponent::actionListenerCallback (const juce::String& message)
{
    // Focus changes are ignored while the browser is hidden; every other message updates it even
    // then.
    if (message == PackageBrowserModel::focusedPackageChangedMessage && ! isVisible())
        return;

    setDisplayFromModel();
}
