#pragma once

#include "tools/BuildConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ScaleModel;

// Shows and edits the root note and the scale of one ScaleModel with two combo boxes.
// Item ids: tonicIdOffset + root note (sharps only), scaleIdOffset + index into the
// model's scale names. "User defined" and "Melodic Minor" are not offered, so a model
// on one of them shows an empty scale box. In the generator flavour ("2") the pentatonic
// scales are offered only when the model's scale is one when the view is built.
// Style 0 shows both boxes, style 1 only the tonic box.
// Message thread only; the model must outlive the view.
class ScaleChooserComponent : public juce::Component,
                              private juce::ActionListener
{
public:
    ScaleChooserComponent (ScaleModel* model, int style, const BuildConfig& config = BuildConfig::current());
    ~ScaleChooserComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Selects the model's root note and scale in both boxes without notification.
    void setDisplayFromModel();

    juce::ComboBox tonicBox;
    juce::ComboBox scaleBox;
    static constexpr int tonicIdOffset = 1;
    static constexpr int scaleIdOffset = 1;

    // Width of the tonic box in style 0, and the gap before the scale box.
    static constexpr int tonicWidth = 60;
    static constexpr int boxGap = 5;

private:
    void actionListenerCallback (const juce::String& message) override;

    ScaleModel* const scaleModel;
    const int style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleChooserComponent)
};
