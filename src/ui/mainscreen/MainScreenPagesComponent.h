#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/PageComponent.h"

class PluginModel;
class PageModel;

// View of main-screen page 0: the step patterns of the model's current page, in one
// PageComponent that follows the model from page to page.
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

    // The view of the current page (one, unless the model has no such page).
    juce::OwnedArray<PageComponent> pageComponents;

private:
    PageModel* currentPage() const;
    void showCurrentPage();

    PluginModel* model = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenPagesComponent)
};
