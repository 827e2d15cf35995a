#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "subprojects/SubProjectView.h"

class PageBorderComponent;
class PluginModel;
class SubProjectTonalyx;

// The view of the chord-row sub-project: the parameter controls and captions (added by
// the view builder), the page header, the "Generate new variation" button with the busy
// bar below it, and three hint labels per row that stand in for the settings of a row
// not in use. The sub-project owns it; the view places the controls where the
// parameters say, paints the background, shows the busy bar while pages are generated
// and refreshes the rows on every message of the sub-project.
//
// Message thread only.
class SubProjectTonalyxComponent : public juce::Component,
                                   public SubProjectView,
                                   public juce::ActionListener,
                                   public juce::Timer
{
public:
    static constexpr int busyFirstPeriodMs = 700;
    static constexpr int busyRepeatPeriodMs = 100;

    SubProjectTonalyxComponent (SubProjectTonalyx& owner, PluginModel& model);
    ~SubProjectTonalyxComponent() override;

    juce::Component& getViewComponent() override { return *this; }

    // Adds the hint labels above the controls (hidden until the sub-project reports their
    // row unused); called once the controls are in.
    void addHintLabels();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;

    // Brings the rows and the button in line with the current page.
    void setDisplayFromModel();

    // Shows the busy bar for at least one first period.
    void showBusyIndicator();

    // The header under the controls; null when the sub-project shows none.
    PageBorderComponent* getPageHeader() const noexcept { return pageHeader.get(); }

    SubProjectTonalyx& owner;
    juce::TextButton generateButton { "Generate new variation" };
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::OwnedArray<juce::Label> hintLabels;   // row order top, chords, bottom, extra; three each

private:
    void showHintLabels (int row, bool shown);

    PluginModel& model;
    std::unique_ptr<PageBorderComponent> pageHeader;

    JUCE_DECLARE_NON_COPYABLE (SubProjectTonalyxComponent)
};
