#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/generator/packages/GeneralPackageInfoComponent.h"
#include "ui/generator/packages/GeneralPackagesComponent.h"

class PackageBrowserModel;
class PluginModel;

// The generator's package browser page: a scrolling column of package covers on the left,
// the focused package's information on the right, optional background pictures from the
// data folder ("bgBrowser0.png" behind everything, "bgBrowser1.png" behind the covers,
// "bgBrowser2.png" behind the information) and a cross that returns to the presets.
// Built once with the generator view; the covers are laid out once, at construction.
// Message thread only.
class GeneralPackageBrowserComponent : public juce::Component,
                                       public juce::ActionListener
{
    PluginModel* pluginModel = nullptr;
    PackageBrowserModel* packageBrowserModel = nullptr;

public:
    static constexpr int defaultBorderSize = 20;
    static constexpr int listWidth = 328;
    static constexpr int infoWidth = 524;
    // How far above the focused cover the column scrolls to.
    static constexpr int scrollMarginAboveFocused = 100;
    // Background pictures are a page's size: small files.
    static constexpr const char* backgroundFileNames[3] = { "bgBrowser0.png", "bgBrowser1.png", "bgBrowser2.png" };

    // With coversNow false the covers are taken by the first setDisplayFromModel: a page
    // built hidden decodes none.
    GeneralPackageBrowserComponent (PluginModel* pluginModel, PackageBrowserModel* packageBrowserModel,
                                    bool coversNow = true);
    ~GeneralPackageBrowserComponent() override;

    // Scrolls the column to the focused cover when scrollToFocusedPending (then clears it),
    // brings the information panel in line with the list and lays the page out again when
    // its height changed. The generator view sets scrollToFocusedPending and calls this
    // each time it shows the page.
    void setDisplayFromModel();
    // Shows the presets of the focused package (an empty name: the general collection).
    void exitBrowserView();

    void paint (juce::Graphics&) override;
    void resized() override;
    // Every message of the list, but a focus change only while the page is visible.
    void actionListenerCallback (const juce::String& message) override;

    // The folder the background pictures are read from.
    juce::File getDataFolder() const;

    int borderSize = defaultBorderSize;
    bool scrollToFocusedPending = true;
    int contentHeight = 0;
    int infoHeight = 0;

    GeneralPackagesComponent packagesComponent;
    juce::Viewport packagesViewport;
    GeneralPackageInfoComponent infoComponent;
    juce::Viewport infoViewport;
    juce::DrawableButton bg0Button { "bg0Button", juce::DrawableButton::ImageStretched };
    juce::DrawableButton bg1Button { "bg1Button", juce::DrawableButton::ImageStretched };
    juce::DrawableButton bg2Button { "bg2Button", juce::DrawableButton::ImageStretched };
    juce::DrawableButton exitButton { "exitButton", juce::DrawableButton::ImageStretched };

private:
    // Shows the picture on the button when the file holds an acceptable one; false (the
    // button stays hidden) when it is missing, not a regular file, too large or no picture.
    bool showBackground (juce::DrawableButton& button, const juce::String& fileName);

    std::unique_ptr<juce::Drawable> exitIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralPackageBrowserComponent)
};
