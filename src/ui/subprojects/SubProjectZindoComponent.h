#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "subprojects/SubProjectView.h"

class PageBorderComponent;
class PluginModel;
class SubProjectZindo;

// The view of the rhythm sub-project: the parameter controls (added by the view builder),
// the page header, the "Generate variation" button and a busy bar shown while a page is
// generated. Message thread only.
class SubProjectZindoComponent : public juce::Component,
                                 public SubProjectView,
                                 public juce::ActionListener,
                                 public juce::Timer
{
public:
    SubProjectZindoComponent (SubProjectZindo& owner, PluginModel& model);
    ~SubProjectZindoComponent() override;

    juce::Component& getViewComponent() override { return *this; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;

    // The header under the controls; null when the sub-project shows none.
    PageBorderComponent* getPageHeader() const noexcept { return pageHeader.get(); }

    SubProjectZindo& owner;
    juce::TextButton generateVariationButton { "Generate variation" };
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };

private:
    void showBusyBar();

    std::unique_ptr<PageBorderComponent> pageHeader;

    JUCE_DECLARE_NON_COPYABLE (SubProjectZindoComponent)
};
