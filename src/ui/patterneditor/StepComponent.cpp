/*
 * Shows one StepData and edits it in place: button clicks and slider moves write to the step, and
 * the step's action messages bring the view back in line. The constructor and bindStep register
 * this view as a listener on the bound step, and the destructor and bindStep remove it, so
 * messages only ever come from the current step. setDisplayFromModel copies the step into the
 * children and passes the step pointer on to the main and effects buttons; displayStepLabel is the
 * cheaper refresh used for the activity light. Layout is fixed in pixels, with the sliders filling
 * the height below 121.
 */
#include "ui/patterneditor/StepComponent.h"

#include "core/PluginModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/shared/Palette.h"

namespace
{
// Vertical bar sliders with no text box, moving in whole units.
void setUpStepSlider (juce::Slider& slider, double minimum, double maximum)
{
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (minimum, maximum, 1.0);
    slider.setColour (juce::Slider::trackColourId, Palette::stepSliderTrack);
}
}

// The plug-in model comes from the pattern's owner, and the main and effects buttons are built
// with it. The octave button is built with the step because it is handed its step here, not in
// setDisplayFromModel.
StepComponent::StepComponent (StepData* step, PatternModel* pattern)
    : stepData (step),
      pluginModel (pattern != nullptr ? PluginModel::of (pattern->owner) : nullptr),
      mainButton (pluginModel),
      extraDataButton (pluginModel),
      octButton (step)
{
    for (auto* child : std::initializer_list<juce::Component*> { &plusButton, &minusButton, &mainButton, &extraDataButton,
                                                                 &octButton, &stepLabel, &velocitySlider, &strumSlider })
        addAndMakeVisible (child);

    stepLabel.setJustificationType (juce::Justification::centred);
    // The step number uses 80% of the label's default font height.
    stepLabel.setFont (stepLabel.getFont().withHeight (stepLabel.getFont().getHeight() * 0.8f));

    // Velocity is shown as a whole percentage from 0 to 100, while strum is an integer from -10 to
    // 10 and a double-click resets it to 0.
    setUpStepSlider (velocitySlider, 0.0, 100.0);
    setUpStepSlider (strumSlider, -10.0, 10.0);
    strumSlider.setDoubleClickReturnValue (true, 0.0);

    plusButton.onClick = [this] { if (stepData != nullptr) stepData->setNoteValue (stepData->noteValue + 1); };
    minusButton.onClick = [this] { if (stepData != nullptr) stepData->setNoteValue (stepData->noteValue - 1); };
    mainButton.onClick = [this] { clickMainButton(); };
    extraDataButton.onClick = [this] { clickExtraDataButton(); };

    velocitySlider.onValueChange = [this]
    {
        if (stepData != nullptr)
            stepData->setVelocityD ((int) velocitySlider.getValue() / 100.0);
    };

    strumSlider.onValueChange = [this]
    {
        if (stepData != nullptr)
            stepData->setStrum ((int) strumSlider.getValue());
    };

    if (stepData != nullptr)
        stepData->addActionListener (this);

    setDisplayFromModel();
}

StepComponent::~StepComponent()
{
    if (stepData != nullptr)
        stepData->removeActionListener (this);
}

void StepComponent::bindStep (StepData* step)
{
    // The old step stops reporting here, so none of its later messages refresh this view after the
    // switch.
    if (stepData != nullptr)
        stepData->removeActionListener (this);

    stepData = step;
    octButton.stepData = step;

    if (stepData != nullptr)
        stepData->addActionListener (this);

    setDisplayFromModel();
}

void StepComponent::clickMainButton()
{
    if (stepData == nullptr)
        return;

    // Each click moves the step on: empty becomes a note, a note becomes a stop, and a stop
    // becomes empty.
    if (stepData->isEmpty)
        stepData->setAsNote();
    else if (stepData->isNote)
        stepData->setAsStop();
    else
        stepData->setAsEmpty();
}

void StepComponent::clickExtraDataButton()
{
    if (stepData != nullptr)
        PatternExtraDataComponent::showForStep (*stepData, *this);
}

void StepComponent::mouseDown (const juce::MouseEvent&)
{
    PatternExtraDataComponent::hideFor (pluginModel);
}

void StepComponent::actionListenerCallback (const juce::String& message)
{
    // The activity light only changes the label, so the rest of the view is not refreshed for it.
    if (message == StepData::activityLightMessage)
    {
        displayStepLabel();
        return;
    }

    // Every write of the step-effects editor comes back as "extradataChange"; that one
    // must not close it.
    if (message != StepData::extradataChangeMessage)
        PatternExtraDataComponent::hideFor (pluginModel);

    setDisplayFromModel();
}

void StepComponent::setDisplayFromModel()
{
    // Nothing is refreshed while the plug-in model reports flavour "2".
    if (stepData == nullptr || (pluginModel != nullptr && pluginModel->isFlavour ("2")))
        return;

    const auto& step = *stepData;

    mainButton.setButtonText (step.isEmpty ? "-" : step.isNote ? juce::String (step.noteValue) : "#");

    // The octave, velocity and strum controls are only updated for note steps. For other steps
    // they keep their old values but are hidden below.
    if (step.isNote)
    {
        octButton.setButtonText (step.octaveShift == 0 ? juce::String ("Oct") : "O" + juce::String (step.octaveShift));
        // The stored velocity is truncated to a whole percentage, so 0.756 is shown as 75.
        velocitySlider.setValue ((int) (step.velocity * 100.0), juce::dontSendNotification);
        strumSlider.setValue (step.strum, juce::dontSendNotification);
    }

    extraDataButton.stepData = stepData;
    const auto effectsText = step.getExtraDataString();

    // The effects button repaints only when its text has actually changed, and the main button
    // only when its step has changed.
    if (effectsText != extraDataButton.lastExtraDataString)
    {
        extraDataButton.lastExtraDataString = effectsText;
        extraDataButton.repaint();
    }

    if (mainButton.stepData != stepData)
    {
        mainButton.stepData = stepData;
        mainButton.repaint();
    }

    setNoteControlsVisible (step.isNote);
    displayStepLabel();
}

void StepComponent::setNoteControlsVisible (bool noteVisible)
{
    plusButton.setVisible (noteVisible);
    minusButton.setVisible (noteVisible);
    octButton.setVisible (noteVisible);
    velocitySlider.setVisible (noteVisible);
    strumSlider.setVisible (noteVisible && showStrum);
}

void StepComponent::displayStepLabel()
{
    if (stepData == nullptr)
        return;

    // The label is lit only while the step's activity light is above 0 and at least one input note
    // is held.
    const bool lit = stepData->activityLight.load() > 0 && pluginModel != nullptr
                  && pluginModel->heldNotes.count() > 0;
    // With a grouping of 4, steps with index 0, 4 and 8 (shown as 1, 5 and 9) are bold. A grouping
    // of 0 skips the modulo, so then only a lit step is bold.
    const bool strong = lit || (labelGrouping != 0 && stepData->index % labelGrouping == 0);

    stepLabel.setText (juce::String (stepData->index + 1), juce::dontSendNotification);
    stepLabel.setColour (juce::Label::backgroundColourId, lit ? Palette::stepLabelLit : juce::Colours::transparentBlack);
    stepLabel.setFont (stepLabel.getFont().withStyle (strong ? juce::Font::bold : juce::Font::plain));
    stepLabel.setAlpha (strong ? 1.0f : 0.7f);
}

void StepComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int sliderTop = 121, sliderHeight = h - sliderTop;

    stepLabel.setBounds (0, 3, w, 10);
    plusButton.setBounds ((w - 22) / 2, 20, 22, 18);
    minusButton.setBounds ((w - 22) / 2, 55, 22, 18);
    mainButton.setBounds (0, 35, w, 24);
    extraDataButton.setBounds (1, 78, w - 2, 17);
    octButton.setBounds (0, 99, w, 19);

    if (showStrum)
    {
        // With the strum slider, both sliders are 33% of the width, placed at the edges of a
        // centred band that is 70% wide. For w = 40 this gives m = 28, e = 13 and x0 = 6, so
        // velocity sits at x 6 and strum at x 21, each 13 wide.
        const int m = (int) (0.7 * w), e = (int) (0.33 * w), x0 = (w - m) / 2;
        velocitySlider.setBounds (x0, sliderTop, e, sliderHeight);
        strumSlider.setBounds (x0 + m - e, sliderTop, e, sliderHeight);
    }
    else
    {
        // Without the strum slider, the velocity slider alone is 45% wide and centred: for w = 40
        // it is 18 wide at x 11.
        const int e = (int) (0.45 * w);
        velocitySlider.setBounds ((w - e) / 2, sliderTop, e, sliderHeight);
    }
}
