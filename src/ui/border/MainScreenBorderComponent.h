#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

// The bar along the top of the main screen.
class MainScreenBorderComponent : public juce::Component
{
public:
    explicit MainScreenBorderComponent (PluginModel* model);

private:
    PluginModel* model = nullptr;
};
