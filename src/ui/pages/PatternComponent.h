#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patterneditor/StepSequencerComponent.h"
#include "ui/shared/LabelComponent.h"
#include "ui/shared/RasterSliderLookAndFeel.h"

class PatternModel;
class PluginModel;

// One row of the pages view: the switches, options and step view of one pattern of a
// page. It edits the pattern through its setters and refreshes from the messages of the
// pattern and of the plug-in model. An inactive row shows only its on/off switch.
//
// Message thread only. The pattern and the plug-in model must outlive the row.
class PatternComponent : public juce::Component,
                         public juce::ActionListener
{
public:
    // isFirst: the page's first row, which has no pattern above it to link to.
    PatternComponent (PatternModel* pattern, bool isFirst, PluginModel* model);
    ~PatternComponent() override;

    // Brings every control in line with the pattern (nothing in flavour "2").
    void setDisplayFromModel();

    // Shows newPattern instead (the row of the same position on another page): listens
    // to it, rebinds the step view and refreshes; repaints when the two patterns differ in
    // their active flag or input source. Null is ignored.
    void setPatternModel (PatternModel* newPattern);
    PatternModel* getPatternModel() const noexcept { return pattern; }

    // The row colour of a pattern id.
    static juce::Colour rowColourFor (int patternId);
    juce::Colour getRowColour() const noexcept { return rowColour; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    static constexpr int repeatRadioGroup = 22489;
    static constexpr int weightDoubleClickValue = 10;

    // The controls are open to the view that holds the row and to tests.
    juce::DrawableButton activeButton { "activeButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton startHereButton { "startHereButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton cfxButton { "CFX" };
    juce::TextButton resetButton { "Reset" };
    juce::ImageButton inputSourceButton { "inputSourceButton" };
    juce::ComboBox modeBox { "modeBox" };
    juce::ComboBox stepSizeBox { "stepSizeBox" };
    juce::TextButton copyButton { "Copy" }, pasteButton { "Paste" }, saveButton { "Save" }, loadButton { "Load" },
        importButton { "Import" };
    RasterSliderLookAndFeel rasterLookAndFeel;   // of the octave slider, which it outlives
    juce::Slider octaveSlider;
    // Repeat 0, -1 and -2.
    juce::ImageButton repeatNewButton { "repeatNewButton" }, repeatOnceButton { "repeatOnceButton" },
        repeatKeepButton { "repeatKeepButton" };
    juce::Slider lengthSlider;
    juce::Slider weightSlider;
    StepSequencerComponent stepView;
    LabelComponent weightCaption, octaveCaption, modeCaption, stepSizeCaption, runModeCaption;
    LabelComponent repeatBackdrop, linkBackdrop;

private:
    PatternModel* pattern = nullptr;
    PluginModel* const pluginModel;
    juce::Colour rowColour;
    const bool isFirst;

    void setUpButtons();
    void setUpBoxesAndSliders();
    void setUpCaptions();
    void addChildren();
    void applyRowColour();
    void refillModeBox (bool singleNotes);
    void selectRepeatButton (int repeat);
    void editTransformation();
    void informHostAndCurrentPage (const juce::String& message);
    int currentPageTriggerType() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternComponent)
};
