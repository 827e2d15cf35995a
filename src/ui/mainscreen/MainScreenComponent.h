#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

// The lowest layer of the editor frame: the border bar and one main view below it.
class MainScreenComponent : public juce::Component
{
public:
    explicit MainScreenComponent (PluginModel* model);

private:
    PluginModel* model = nullptr;
};
