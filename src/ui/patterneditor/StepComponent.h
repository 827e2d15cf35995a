#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patterneditor/ExtraDataButton.h"
#include "ui/patterneditor/MainButton.h"
#include "ui/patterneditor/OctButton.h"

class PatternModel;
class PluginModel;
class StepData;

// One step of the step sequencer, edited in place: its number (lit while the step
// sounds), "+" and "-" for the note value, the type button, the effects button, the
// octave button and the velocity and strum sliders of a note.
//
// The view listens to its step: a change of the effects only repaints it, a change of
// anything else also closes the step-effects editor.
//
// Message thread only.
class StepComponent : public juce::Component,
                      public juce::ActionListener
{
public:
    // Either may be null. The pattern only leads to its plug-in model and is never rebound.
    StepComponent (StepData* step, PatternModel* pattern);
    ~StepComponent() override;

    // The bound step; rebind with bindStep.
    StepData* stepData = nullptr;
    // Every labelGrouping-th step number is bold.
    int labelGrouping = 4;
    // Whether note steps show the strum slider.
    bool showStrum = false;

    // Leaves the old step, binds this one (also for the octave button) and refreshes.
    void bindStep (StepData* step);

    void setDisplayFromModel();
    // The step number, bold on a group start or while lit, lit while the step sounds
    // and input notes are held.
    void displayStepLabel();
    // Opens the step-effects editor for this step.
    void clickExtraDataButton();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    PluginModel* const pluginModel;

    // Children, in the order they are stacked.
    juce::TextButton plusButton { "+" }, minusButton { "-" };
    MainButton mainButton;
    ExtraDataButton extraDataButton;
    OctButton octButton;
    juce::Label stepLabel;
    juce::Slider velocitySlider, strumSlider;

private:
    void clickMainButton();
    void setNoteControlsVisible (bool noteVisible);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepComponent)
};
