#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/presets/PackageImportFlow.h"
#include "ui/presets/TagBrowserComponent.h"

class PluginModel;

// View of main-screen page 1: the tag browser of the preset library, whose messages
// (preset chosen, double-click) go to the model while this view exists.
class MainScreenPresetsComponent : public juce::Component
{
public:
    explicit MainScreenPresetsComponent (PluginModel* model);
    ~MainScreenPresetsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PluginModel* model = nullptr;
    PackageImportFlow packageImport;
    TagBrowserComponent tagBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenPresetsComponent)
};
