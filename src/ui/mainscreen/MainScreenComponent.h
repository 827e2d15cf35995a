#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/border/MainScreenBorderComponent.h"
#include "ui/mainscreen/MainScreenPagesComponent.h"
#include "ui/mainscreen/MainScreenPresetsComponent.h"
#include "ui/mainscreen/MainScreenSettingsComponent.h"

class PluginModel;

// The lowest layer of the editor frame: the border bar and, below it, the view of the
// model's main-screen page, or the sub-project's view when the model has a sub-project.
// When the settings folder cannot be written it shows only the model's error text.
//
// Message thread only; it listens to the model while it shows its views.
class MainScreenComponent : public juce::Component,
                            public juce::ActionListener
{
public:
    explicit MainScreenComponent (PluginModel* model);
    ~MainScreenComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    // Shows the view the model asks for and hides the others.
    void setDisplayFromModel();

private:
    class SubProjectPlaceholder;

    PluginModel* model = nullptr;
    MainScreenBorderComponent border;
    MainScreenPagesComponent pagesView;
    MainScreenSettingsComponent settingsView;
    MainScreenPresetsComponent presetsView;
    juce::Component* subProjectView = nullptr;    // owned by the sub-project, or the placeholder
    std::unique_ptr<juce::Component> subProjectPlaceholder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenComponent)
};
