#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

// View of main-screen page 1: the tag browser of the preset library.
class MainScreenPresetsComponent : public juce::Component
{
public:
    explicit MainScreenPresetsComponent (PluginModel* model);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PluginModel* model = nullptr;
    // Stands in for the tag browser until the preset library has its view.
    juce::Component tagBrowser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenPresetsComponent)
};
