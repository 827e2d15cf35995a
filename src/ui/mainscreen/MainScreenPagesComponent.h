#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

// View of main-screen page 0: the step patterns of the model's current page.
//
// Message thread only; it listens to the model from construction to destruction.
class MainScreenPagesComponent : public juce::Component,
                                 public juce::ActionListener
{
public:
    explicit MainScreenPagesComponent (PluginModel* model);
    ~MainScreenPagesComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    PluginModel* model = nullptr;
    // Stands in for the view of the current page until that view exists.
    juce::Component pageComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenPagesComponent)
};
