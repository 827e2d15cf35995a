#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shared/TwoColourButtonLookAndFeel.h"

class GeneralPackageBrowserComponent;
class PackageBrowserModel;
class PluginModel;

// The package browser's information panel: the focused package's name and description,
// and a button that opens its presets. Message thread only.
class GeneralPackageInfoComponent : public juce::Component,
                                    public juce::ActionListener
{
public:
    static constexpr const char* loadButtonText = "Load package";
    static constexpr int margin = 30;
    static constexpr int titleTop = 30;
    static constexpr int buttonTop = 70;
    static constexpr int descriptionTop = 130;

    GeneralPackageInfoComponent (PluginModel* pluginModel, PackageBrowserModel* packageBrowserModel,
                                 GeneralPackageBrowserComponent* browser);
    ~GeneralPackageInfoComponent() override;

    // Title and description from the focused package; without one nothing changes.
    void setDisplayFromModel();
    // The panel's content height for a width: the description laid out at width - 60,
    // plus 20, plus the 140 above it. Keeps the description's height for the layout.
    int calculateCurrentHeightOfInfoComponent (int width);

    void paint (juce::Graphics&) override;
    void resized() override;
    void actionListenerCallback (const juce::String&) override;

    bool paintsBackground = true;
    int descriptionHeight = 0;
    juce::Label titleLabel;
    juce::Label descriptionLabel;
    juce::TextButton loadButton { loadButtonText };

private:
    PackageBrowserModel* packageBrowserModel = nullptr;
    TwoColourButtonLookAndFeel loadButtonLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralPackageInfoComponent)
};
