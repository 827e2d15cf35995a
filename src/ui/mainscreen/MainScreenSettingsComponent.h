#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "ui/mainscreen/OverlayComponent.h"

class PluginModel;

// View of main-screen page 2, the help view: a picture of the tutorials with clickable
// areas that open them on the maker's web site.
class MainScreenSettingsComponent : public juce::Component
{
public:
    explicit MainScreenSettingsComponent (PluginModel* model);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Paths on the maker's site of the pages the overlays open.
    static constexpr const char* quickstartPath = "embrosa-quickstart/";
    static constexpr const char* sequencesPath = "embrosa-sequences/";
    static constexpr const char* manualPath = "embrosa-manual/";

private:
    OverlayComponent videoOverlay, quickstartOverlay, sequencesOverlay, manualOverlay;
    PluginModel* model = nullptr;
    juce::Label infoLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenSettingsComponent)
};
