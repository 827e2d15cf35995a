#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneratorModel;
class PluginModel;

// The bar across the top of the other identity's editor frame: a dark gradient with a
// light line at its foot. It has no children and reacts to no message of the plug-in
// model it listens to. Message thread only.
class AlverineTopBarComponent : public juce::Component,
                                public juce::ActionListener
{
public:
    explicit AlverineTopBarComponent (PluginModel* pluginModel);
    ~AlverineTopBarComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void actionListenerCallback (const juce::String&) override {}

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlverineTopBarComponent)
};
