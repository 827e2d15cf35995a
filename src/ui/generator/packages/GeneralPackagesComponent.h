#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/generator/packages/GeneralPackageComponent.h"

class GeneralPackageBrowserComponent;
class PackageBrowserModel;
class PluginModel;

// The package browser's column of covers: a button that shows all presets, then one cover
// per visible package, laid out once for the column width. Message thread only.
class GeneralPackagesComponent : public juce::Component
{
public:
    static constexpr const char* resetButtonText = "Reset main view to show all packages";
    static constexpr int marginTop = 20;
    static constexpr int buttonHeight = 25;
    static constexpr int columnGap = 7;
    static constexpr int rowGap = 14;
    // The first cover's top: below the reset button.
    static constexpr int firstTileTop = 65;

    // One cover per package of the list (visible or not), in list order; the pictures taken
    // now, or with coversNow false at takeCovers.
    GeneralPackagesComponent (PluginModel* pluginModel, PackageBrowserModel* packageBrowserModel,
                              GeneralPackageBrowserComponent* browser, bool coversNow = true);
    void takeCovers();
    ~GeneralPackagesComponent() override;

    // Places the reset button and the visible packages' covers for a column of width
    // listWidth, hides the others, and returns the content height (0 without a visible
    // package).
    int layoutTiles (int listWidth);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The first cover (list order) whose package has the focus; null when none has.
    GeneralPackageComponent* findFocusedTile() const;

    bool paintsBackground = true;
    int packageWidth = 267;
    int packageHeight = 96;
    juce::TextButton resetButton { resetButtonText };
    juce::OwnedArray<GeneralPackageComponent> tiles;

private:
    PluginModel* pluginModel = nullptr;
    PackageBrowserModel* packageBrowserModel = nullptr;
    juce::Rectangle<int> resetButtonBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralPackagesComponent)
};
