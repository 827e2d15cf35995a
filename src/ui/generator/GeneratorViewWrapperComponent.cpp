/*
 * Shows one of four member pages at a time in a viewport, chosen by the generator model's current
 * page index, and reacts to the generator model's action messages. Every page is added as a hidden
 * child and sized to the whole view, and show() swaps the viewed page while keeping the previous
 * one a hidden child. Some messages act on the preset page alone (filtering, sidebar scroll
 * requests, a one-shot suppression flag); every other message first resyncs the shown page and
 * then relayouts or scrolls it. paint() draws an embedded picture chosen by product identity and
 * page behind the pages, over the look-and-feel background colour.
 */
#include "ui/generator/GeneratorViewWrapperComponent.h"

#include "BinaryData.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/shared/Palette.h"
#include "ui/generator/presetpage/PresetTileColumn.h"

GeneratorViewWrapperComponent::GeneratorViewWrapperComponent (PluginModel* model)
    : juce::Viewport (juce::String()),
      pluginModel (model),
      generatorModel (model->generatorModel.get()),
      chooserPage (model),
      editorPage (model),
      presetPage (model),
      packageBrowser (model, model->generatorModel->packageBrowserModel.get(), false)
{
    // Every other method dereferences generatorModel without checking it.
    jassert (generatorModel != nullptr);

    chooserPage.setComponentID (chooserPageId);
    editorPage.setComponentID (editorPageId);
    setScrollBarThickness (scrollBarThickness);
    getVerticalScrollBar().setColour (juce::ScrollBar::backgroundColourId, Palette::GeneratorView::scrollBarBackground);

    // The viewport takes only one page as its viewed component, so the others must already be
    // children to keep their bounds and state between switches.
    for (auto* page : { static_cast<juce::Component*> (&chooserPage), static_cast<juce::Component*> (&editorPage),
                        static_cast<juce::Component*> (&presetPage),
                        static_cast<juce::Component*> (&packageBrowser) })
        addChildComponent (page);

    generatorModel->addActionListener (this);
    // Picks the first page from the model's current page index.
    setDisplayFromModel (0);
    setWantsKeyboardFocus (true);
}

GeneratorViewWrapperComponent::~GeneratorViewWrapperComponent()
{
    generatorModel->removeActionListener (this);
    // The pages are members: the viewport must not delete the one it shows.
    setViewedComponent (nullptr, false);
}

juce::String GeneratorViewWrapperComponent::backgroundResourceName (const juce::String& productIdentity, int pageIndex)
{
    // Page 0 maps to "Choose_png", page 2 to "Main_png", and 1, 3 and every other index to
    // "Edit_png"; for example, identity "X" on page 2 gives "bgXMain_png".
    const char* suffix = pageIndex == 0 ? "Choose_png" : pageIndex == 2 ? "Main_png" : "Edit_png";
    return "bg" + productIdentity + suffix;
}

void GeneratorViewWrapperComponent::show (juce::Component& page)
{
    auto* previous = getViewedComponent();

    // Showing the page that is already shown returns early, so its scroll position is not reset to
    // the top.
    if (previous == &page)
        return;

    // With false, the viewport does not take ownership, because the pages are members of this
    // class.
    setViewedComponent (&page, false);
    setViewPosition (0, 0);

    // The viewport lets go of the page it showed: it stays a hidden child, in place.
    if (previous != nullptr)
    {
        previous->setVisible (false);
        // Replacing the viewed component takes the old page out of the viewport's content holder;
        // adding it back here keeps it in the hierarchy, where resized() goes on sizing it.
        addChildComponent (previous);
    }
}

void GeneratorViewWrapperComponent::setDisplayFromModel (int)
{
    // Index 3 and any unexpected value fall through to the package browser.
    switch (generatorModel->currentPageIndex)
    {
        case 0: chooserPage.setDisplayFromModel(); show (chooserPage); break;
        case 1: editorPage.setDisplayFromModel (false, {}); show (editorPage); break;
        case 2: showPresetPage(); break;
        default:
            // This flag is raised on every pass through here, including the repeated messages that
            // arrive while the browser is already shown.
            packageBrowser.scrollToFocusedPending = true;
            packageBrowser.setDisplayFromModel();
            show (packageBrowser);
            break;
    }
}

void GeneratorViewWrapperComponent::showPresetPage()
{
    // Only a switch to the preset page goes on; the many messages that resync while it is shown
    // skip the re-pin, the regeneration and the package sync below.
    if (getViewedComponent() == &presetPage)
        return;

    show (presetPage);
    presetPage.pinVisibleWindow();
    presetPage.tileList.flagVisiblePatchesAndGenerate (false);

    if (auto* browser = generatorModel->packageBrowserModel.get())
    {
        const auto& focusedName = browser->focusedPackageName;

        // The browser's focus is moved onto the active package only when the two differ.
        if (generatorModel->activePackageName != focusedName)
            browser->setFocusedPackageName (generatorModel->activePackageName);
    }

    // The request comes after the focus sync, so it targets the active package.
    presetPage.requestScrollSidebarToFocused();
}

void GeneratorViewWrapperComponent::resized()
{
    juce::Viewport::resized();
    const auto area = getLocalBounds();

    // Every page, shown or hidden, gets the full local bounds, so a page switch needs no layout of
    // its own.
    for (auto* page : { static_cast<juce::Component*> (&chooserPage), static_cast<juce::Component*> (&editorPage),
                        static_cast<juce::Component*> (&packageBrowser),
                        static_cast<juce::Component*> (&presetPage) })
        page->setBounds (area);
}

void GeneratorViewWrapperComponent::actionListenerCallback (const juce::String& message)
{
    // Filtering changes only the preset list. The tile viewport goes back to the top if it has
    // content, the list is re-pinned, regenerated and laid out, and the current preset is scrolled
    // into view. The shown page is not resynced.
    if (message == GeneratorModel::filterPatchesMessage)
    {
        if (presetPage.tileViewport->getViewedComponent() != nullptr)
            presetPage.tileViewport->setViewPosition (0, 0);

        presetPage.pinVisibleWindow();
        presetPage.tileList.flagVisiblePatchesAndGenerate (false);
        // resized() is called directly because the list changed while the page size did not.
        presetPage.resized();
        presetPage.requestMaybeScrollSidebarToActivePackageIfOffscreenAndVisible();
        // This does nothing unless page 2 is shown.
        scrollToCurrentPatch();
        return;
    }

    if (message == GeneratorModel::requestScrollSidebarMessage)
    {
        presetPage.requestMaybeScrollSidebarToActivePackageIfOffscreenAndVisible();
        return;
    }

    if (message == GeneratorModel::suppressSidebarScrollOnceMessage)
    {
        // The flag is cleared by the next active-package change, which then skips exactly one
        // sidebar scroll.
        suppressSidebarScrollOnce = true;
        return;
    }

    // Every remaining message resyncs the shown page first, so a page change has taken effect
    // before the follow-up below.
    setDisplayFromModel (0);

    if (message == GeneratorModel::setSearchStringMessage)
    {
        relayoutAfterSearch();
    }
    else if (message == GeneratorModel::activePackageNameChangedMessage)
    {
        if (suppressSidebarScrollOnce)
            suppressSidebarScrollOnce = false;
        else
            presetPage.requestScrollSidebarToFocused();
    }
    else if (message == GeneratorModel::pageIndexMessage || message == GeneratorModel::scrollToCurrentPatchMessage)
    {
        // After a page change this scrolls only when the new page is the preset page.
        scrollToCurrentPatch();
    }
}

void GeneratorViewWrapperComponent::relayoutAfterSearch()
{
    // Lays out the tile area by hand from the preset page's current size. For example, with a
    // 900×510 page, side width 225 and bottom height 50, the tile viewport gets (225, 0, 675,
    // 460), and the list is 675 wide less the scroll bar thickness; jmax stops the width from
    // going below 0.
    const int s = presetPage.getSideWidth();
    const int b = presetPage.getBottomHeight();
    const int w = presetPage.getWidth(), h = presetPage.getHeight();

    presetPage.layOutPackageList();
    presetPage.tileViewport->setBounds (s, 0, w - s, h - b);
    // The list height comes from the number of available presets and the visible height of 460 in
    // that example.
    const int n = generatorModel->getAvailablePatchModels().size();
    presetPage.tileList.setBounds (0, 0, juce::jmax (0, w - s - presetPage.tileViewport->getScrollBarThickness()),
                                   PresetTileColumn::listHeight (h - b, n));
    presetPage.pinVisibleWindow();
    presetPage.tileList.flagVisiblePatchesAndGenerate (false);
    presetPage.requestMaybeScrollSidebarToActivePackageIfOffscreenAndVisible();
}

void GeneratorViewWrapperComponent::scrollToCurrentPatch()
{
    if (generatorModel->currentPageIndex != 2)
        return;

    auto& list = presetPage.tileList;

    // Finds the first tile whose preset is both currently available and the active one.
    for (auto* tile : list.tiles)
    {
        if (! tile->getPatchModel()->isCurrentlyAvailable || tile->getPatchModel() != generatorModel->activePatchModel)
            continue;

        const auto position = list.tileYByComponent.find (tile);

        // A tile with no recorded y position is skipped, and the search goes on.
        if (position == list.tileYByComponent.end())
            continue;

        // A negative y leaves the view where it is, and the first match ends the search either
        // way. jmax keeps the top at 0: a tile at y 20 scrolls to 0, and a tile at y 300 scrolls
        // to 263.
        if (position->second >= 0)
            presetPage.tileViewport->setViewPosition (0, juce::jmax (0, position->second - scrollToPatchMargin));

        return;
    }
}

void GeneratorViewWrapperComponent::paint (juce::Graphics& g)
{
    const int page = generatorModel->currentPageIndex;
    const auto name = backgroundResourceName (pluginModel->productIdentity(), page);
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    // A missing resource or a size of zero gives an invalid image, and then only the background
    // colour is painted.
    const auto image = data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();

    // Also under a picture: it covers the editor's base size only, and the editor may be larger.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    if (! image.isValid())
        return;

    // Pages 0 to 2 stretch the picture to the stored editor size, less the Alverine frame's side
    // bar (225) and top bar (41) when that identity is active. For example, uiWidth 900 and
    // uiHeight 510 give 675×469 there. Other pages draw the picture at its own size.
    if (page >= 0 && page <= 2)
    {
        const bool alverine = pluginModel->isAlverineIdentity;
        const int w = pluginModel->getIntVariable ("uiWidth", 900) - (alverine ? 225 : 0);
        const int h = pluginModel->getIntVariable ("uiHeight", 510) - (alverine ? 41 : 0);
        g.drawImage (image, 0, 0, w, h, 0, 0, image.getWidth(), image.getHeight());
    }
    else
    {
        g.drawImageAt (image, 0, 0);
    }
}
