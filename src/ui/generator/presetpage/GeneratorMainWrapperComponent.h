#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/generator/packages/AlverinePackagesComponent.h"
#include "ui/generator/presetpage/GeneratorMainComponent.h"
#include "ui/generator/sidebar/ModificatorBottomBarHolder.h"

class GeneratorModel;
class PluginModel;

// Page 2 of the generator view: a viewport over the tile list and, in the Alverine
// identity, the package side list on the left and the bottom bar below. It lays the areas
// out, tells the tile list after every scroll which part of it is visible (only tiles
// that come into view get rendered) and keeps the side list scrolled to the active
// package. Draws nothing itself.
//
// Message thread only; follow-up scrolls are posted with a safe pointer to the frame.
class GeneratorMainWrapperComponent : public juce::Component,
                                      public juce::Timer,
                                      public juce::ActionListener
{
public:
    static constexpr int alverineSideWidth = 311;
    static constexpr int bottomBarFullHeight = 158;
    static constexpr int bottomBarFoldedHeight = 33;
    static constexpr int tileScrollBarThickness = 9;
    // Kept between the top of the side list's view and the package it scrolls to.
    static constexpr int sideScrollMargin = 80;
    static constexpr int firstShowTimerMs = 60;
    static constexpr int firstShowTicks = 10;

    // The viewport over the tile list: each scroll pins the list's visible window.
    class InternalViewport : public juce::Viewport
    {
    public:
        explicit InternalViewport (GeneratorMainWrapperComponent& owner) : frame (owner) {}
        void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    private:
        GeneratorMainWrapperComponent& frame;
    };

    explicit GeneratorMainWrapperComponent (PluginModel* pluginModel);
    ~GeneratorMainWrapperComponent() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    // From the bottom bar: only its height toggle does anything, and only in the Alverine
    // layout.
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;

    // Marks the side-list scroll pending and posts it.
    void requestScrollSidebarToFocused();
    // Brings the browser's focus in line with the active package, lays the side list out
    // and scrolls it to the focused package.
    void performSidebarScrollToFocused();
    // Posts a check that scrolls the side list to the active package only when that one
    // is listed, visible and out of view.
    void requestMaybeScrollSidebarToActivePackageIfOffscreenAndVisible();

    // Sets the tile list's visible window to the tile viewport's view and keeps the side
    // bar at its top.
    void pinVisibleWindow();

    // The Alverine layout's side width and bottom-bar height; 0 in the plain layout.
    int getSideWidth() const;
    int getBottomHeight() const;
    // Lays the side list out for the side width and sizes it to its content.
    void layOutPackageList();

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    std::unique_ptr<InternalViewport> tileViewport;
    GeneratorMainComponent tileList;
    std::unique_ptr<juce::Viewport> sideViewport;
    AlverinePackagesComponent packageList;
    ModificatorBottomBarHolder bottomBar;
    bool scrollSidebarPending = false;
    bool initialScrollDone = false;
    int initialScrollCountdown = 0;
    int bottomBarHeight = 0;

private:
    void scrollSidebarToFocused();
    void maybeScrollSidebarToActivePackage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorMainWrapperComponent)
};
