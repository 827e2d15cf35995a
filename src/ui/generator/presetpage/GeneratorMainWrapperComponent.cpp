/*
 * Lays out the preset page frame: the tile viewport, and in the Alverine identity the package side
 * list and the bottom bar. Every scroll of the tile viewport goes through
 * InternalViewport::visibleAreaChanged, which first pins the tile list's visible window and then
 * asks it to flag and render. resized keeps both scroll positions across a relayout by clamping
 * them to the new content height. Showing the frame posts a scroll of the side list to the focused
 * package; on the first show a timer repeats that scroll for firstShowTicks ticks. Posted calls
 * hold a SafePointer, so they are dropped once the frame is deleted.
 */
#include "ui/generator/presetpage/GeneratorMainWrapperComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/shared/Palette.h"
#include "ui/generator/presetpage/PresetTileColumn.h"

namespace
{
// x as it was, y kept within the content.
juce::Point<int> clampedViewPosition (const juce::Viewport& viewport, juce::Point<int> position)
{
    const auto* content = viewport.getViewedComponent();
    const int contentHeight = content != nullptr ? content->getHeight() : 0;
    // With content 1200 high and a viewport 500 high, y is kept in 0..700; content shorter than
    // the viewport gives maxY 0.
    const int maxY = juce::jmax (0, contentHeight - viewport.getHeight());
    return { position.x, juce::jlimit (0, maxY, position.y) };
}
}

void GeneratorMainWrapperComponent::InternalViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // The window is pinned before the flagging, so the flags use the new scroll position.
    frame.pinVisibleWindow();
    // At the very top the render runs in the foreground; once scrolled it runs in the background.
    frame.tileList.flagVisiblePatchesAndGenerate (getViewPositionY() != 0);
}

GeneratorMainWrapperComponent::GeneratorMainWrapperComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      tileList (model),
      packageList (model),
      bottomBar (model),
      bottomBarHeight (model->isAlverineIdentity ? bottomBarFullHeight : 0)
{
    jassert (generatorModel != nullptr);

    // Made in the body because InternalViewport keeps a reference to this frame.
    tileViewport = std::make_unique<InternalViewport> (*this);
    tileViewport->setScrollBarThickness (tileScrollBarThickness);
    tileViewport->getVerticalScrollBar().setColour (juce::ScrollBar::backgroundColourId, Palette::GeneratorView::scrollBarBackground);
    tileViewport->setScrollBarsShown (true, false);
    // false: the list is a member of the frame, so the viewport must not delete it.
    tileViewport->setViewedComponent (&tileList, false);

    sideViewport = std::make_unique<juce::Viewport>();
    sideViewport->getVerticalScrollBar().setColour (juce::ScrollBar::backgroundColourId, Palette::GeneratorView::scrollBarBackground);
    sideViewport->setScrollBarsShown (true, false);
    sideViewport->setViewedComponent (&packageList, false);

    // In the plain layout the side width and bottom height are 0, so the tile viewport fills the
    // frame.
    if (pluginModel->isAlverineIdentity)
        addAndMakeVisible (*sideViewport);

    addAndMakeVisible (*tileViewport);

    if (pluginModel->isAlverineIdentity)
    {
        addAndMakeVisible (bottomBar);
        bottomBar.addActionListener (this);
    }
}

GeneratorMainWrapperComponent::~GeneratorMainWrapperComponent()
{
    // Stopped first so that no tick lands during destruction.
    stopTimer();
    bottomBar.removeActionListener (this);
    // The viewports only show the lists; they never own them.
    sideViewport->setViewedComponent (nullptr, false);
    tileViewport->setViewedComponent (nullptr, false);
}

int GeneratorMainWrapperComponent::getSideWidth() const
{
    return pluginModel->isAlverineIdentity ? alverineSideWidth : 0;
}

int GeneratorMainWrapperComponent::getBottomHeight() const
{
    return pluginModel->isAlverineIdentity ? bottomBarHeight : 0;
}

void GeneratorMainWrapperComponent::layOutPackageList()
{
    const int s = getSideWidth();
    packageList.layoutForWidth (s);
    packageList.setBounds (0, 0, s, packageList.getListHeight());
}

void GeneratorMainWrapperComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int s = getSideWidth(), b = getBottomHeight();
    // Taken before any bounds change, so the positions survive the change of list height; both are
    // restored with clamping below.
    const auto tilePosition = tileViewport->getViewPosition();
    const auto sidePosition = sideViewport->getViewPosition();

    bottomBar.setBounds (0, h - b, w, b);
    sideViewport->setBounds (0, 0, s, h - b);
    layOutPackageList();
    tileViewport->setBounds (s, 0, w - s, h - b);

    // The list height follows the number of available presets, and the width leaves room for the
    // scroll bar: w 1000 and s 311 give 1000 - 311 - 9 = 680.
    const int n = generatorModel->getAvailablePatchModels().size();
    tileList.setBounds (0, 0, juce::jmax (0, w - s - tileScrollBarThickness), PresetTileColumn::listHeight (h - b, n));

    tileViewport->setViewPosition (clampedViewPosition (*tileViewport, tilePosition));
    sideViewport->setViewPosition (clampedViewPosition (*sideViewport, sidePosition));
    pinVisibleWindow();

    // A side scroll asked for before this layout is done again with the new one.
    if (scrollSidebarPending)
        scrollSidebarToFocused();
}

void GeneratorMainWrapperComponent::pinVisibleWindow()
{
    // The window height comes from PresetTileColumn, not from the viewport's height.
    tileList.setVisibleWindow (tileViewport->getViewPositionY(), PresetTileColumn::windowHeight (pluginModel->isAlverineIdentity));
}

void GeneratorMainWrapperComponent::visibilityChanged()
{
    if (! isVisible())
        return;

    requestScrollSidebarToFocused();

    // Only until a first tick has run: it repeats the side-list scroll every 60 ms, ten times.
    if (! initialScrollDone)
    {
        initialScrollCountdown = firstShowTicks;
        startTimer (firstShowTimerMs);
    }
}

void GeneratorMainWrapperComponent::timerCallback()
{
    // Stops once hidden, so a frame that is not shown never scrolls.
    if (! isVisible())
    {
        stopTimer();
        return;
    }

    performSidebarScrollToFocused();
    // Set on the first tick, so later shows no longer start the timer.
    initialScrollDone = true;

    // It starts at 10 and stops on the tick where it is 1, so ten ticks run in all.
    if (initialScrollCountdown <= 1)
        stopTimer();

    --initialScrollCountdown;
}

void GeneratorMainWrapperComponent::actionListenerCallback (const juce::String& message)
{
    if (message != ModificatorBottomBarHolder::toggleHeightMessage || ! pluginModel->isAlverineIdentity)
        return;

    // Flips between 158 and 33; resized then gives the tile viewport the space won or lost.
    bottomBarHeight = bottomBarHeight == bottomBarFullHeight ? bottomBarFoldedHeight : bottomBarFullHeight;
    resized();
}

void GeneratorMainWrapperComponent::requestScrollSidebarToFocused()
{
    scrollSidebarPending = true;
    // Without the safe pointer the posted call could run on a deleted frame.
    juce::Component::SafePointer<GeneratorMainWrapperComponent> self (this);

    juce::MessageManager::callAsync ([self]
                                     {
                                         if (self != nullptr && self->isVisible())
                                             self->performSidebarScrollToFocused();
                                     });
}

void GeneratorMainWrapperComponent::performSidebarScrollToFocused()
{
    if (auto* browser = generatorModel->packageBrowserModel.get())
    {
        const auto& focusedName = browser->focusedPackageName;

        // The browser's focus is brought to the active package before the scroll uses it.
        if (focusedName != generatorModel->activePackageName)
            browser->setFocusedPackageName (generatorModel->activePackageName);
    }

    // Bounds and list layout are set here too, so the scroll works from the posted call and the
    // timer whatever layout ran before.
    sideViewport->setBounds (0, 0, getSideWidth(), getHeight() - getBottomHeight());
    layOutPackageList();
    scrollSidebarToFocused();
}

void GeneratorMainWrapperComponent::scrollSidebarToFocused()
{
    const auto* focused = packageList.findFirstFocusedItem();
    // A focused item at y 500 gives 420; no focused item, or one near the top, ends at 0 after the
    // clamp.
    const int target = (focused != nullptr ? focused->storedBounds.getY() : 0) - sideScrollMargin;
    sideViewport->setViewPosition (0, juce::jmax (0, target));
    // Cleared on every path, including the call from resized.
    scrollSidebarPending = false;
}

void GeneratorMainWrapperComponent::requestMaybeScrollSidebarToActivePackageIfOffscreenAndVisible()
{
    juce::Component::SafePointer<GeneratorMainWrapperComponent> self (this);

    juce::MessageManager::callAsync ([self]
                                     {
                                         if (self != nullptr)
                                             self->maybeScrollSidebarToActivePackage();
                                     });
}

void GeneratorMainWrapperComponent::maybeScrollSidebarToActivePackage()
{
    const auto& active = generatorModel->activePackageName;
    auto* browser = generatorModel->packageBrowserModel.get();

    // Only the Alverine layout has a side list, and an empty active name matches nothing.
    if (! pluginModel->isAlverineIdentity || active.isEmpty() || browser == nullptr)
        return;

    const PackageModel* package = nullptr;

    // Found by name; a hidden package is never scrolled to.
    for (auto* p : browser->packages)
    {
        if (p->name == active)
        {
            package = p;
            break;
        }
    }

    if (package == nullptr || ! package->isVisible)
        return;

    const auto* item = packageList.findFirstItemNamed (active);

    // An item that has not been laid out yet (no size) is left as it is.
    if (item == nullptr || item->storedBounds.getWidth() <= 0 || item->storedBounds.getHeight() < 1)
        return;

    const auto bounds = item->storedBounds;
    const int viewY = sideViewport->getViewPositionY();

    // Any overlap counts as in view: an item at 400..440 in a view of 380..880 does not scroll.
    if (bounds.getBottom() > viewY && bounds.getY() < viewY + sideViewport->getHeight())
        return;

    sideViewport->setViewPosition (0, juce::jmax (0, bounds.getY() - sideScrollMargin));
}
