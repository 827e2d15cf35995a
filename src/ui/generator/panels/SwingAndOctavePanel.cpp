/*
 * Puts the generator's render settings into two rows of controls and stores each user change
 * through one helper, applySetting. That helper stops the previews, invalidates the renders and
 * sends the matching generator message. Swing differs from the others: dragging only updates the
 * label, and the value is stored once when the drag ends. Whether the second row (input kind and
 * velocity) exists is decided once, in the constructor. setDisplayFromModel pushes the generator's
 * values back into every control without notifications.
 */
#include "ui/generator/panels/SwingAndOctavePanel.h"

#include <cmath>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/shared/Palette.h"

namespace
{
// Sets up a bar-style slider with no text box and an accent-coloured track. Both the swing and the
// octave slider use it.
void setUpBarSlider (juce::Slider& slider, double minimum, double maximum, double step)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, step);
    slider.setColour (juce::Slider::trackColourId, Palette::GeneratorPanels::accent);
}

// Both grid buttons share one radio group, so turning one on turns the other off. The connected
// edges draw them as a single joined pair.
void setUpGridButton (juce::TextButton& button, int connectedEdges)
{
    button.setRadioGroupId (SwingAndOctavePanel::swingRadioGroup);
    button.setConnectedEdges (connectedEdges);
    button.setColour (juce::TextButton::buttonOnColourId, Palette::GeneratorPanels::accent);
}

// The swing amount as the label shows it while dragging, such as 0.62.
juce::String swingText (double value)
{
    // Rounds to two decimals: 0.6249 becomes 62.49, rounds to 62, and is shown as 0.62.
    return juce::String (std::round (value * 100.0) / 100.0);
}

struct InputItem
{
    const char* text;   // null: a separator
    int id;
};

// The stored input choice is the item id minus one, so the ids, not the row order, fix the stored
// values. For example, "Open chords without bass" stores 12. Separator rows are never added as
// items, so their id 0 is never used.
const InputItem inputItems[] = {
    { "Automatic", 1 },
    { nullptr, 0 },
    { "Chords with bass", 2 },
    { "Chords without bass", 3 },
    { "Open chords with bass", 4 },
    { "Open chords without bass", 13 },
    { nullptr, 0 },
    { "Three harmonic notes", 7 },
    { "Four harmonic notes", 8 },
    { "Five harmonic notes", 9 },
    { nullptr, 0 },
    { "Three dark notes", 10 },
    { "Four dark notes", 11 },
    { "Five dark notes", 12 },
};
}

SwingAndOctavePanel::SwingAndOctavePanel (PluginModel* model)
    : ModificatorPanelContent (model),
      showInputRow (model->getIntVariable ("showExternalInputChoiceField") == 1)
{
    octaveLabel.setName ("octaveLabel");
    swingLabel.setName ("swingLabel");
    inputLabel.setName ("inputLabel");
    velocityLabel.setName ("velocityLabel");
    octaveLabel.setText ("Octave");
    swingLabel.setText ("Swing");
    addAndMakeVisible (octaveLabel);
    addAndMakeVisible (swingLabel);

    setUpGridButton (swingGrid8Button, juce::Button::ConnectedOnRight);
    setUpGridButton (swingGrid16Button, juce::Button::ConnectedOnLeft);
    // The grid buttons call the generator directly and do not go through applySetting.
    swingGrid8Button.onClick = [this] { generatorModel->setSwingType (8); };
    swingGrid16Button.onClick = [this] { generatorModel->setSwingType (16); };
    addAndMakeVisible (swingGrid16Button);
    addAndMakeVisible (swingGrid8Button);

    swingSlider.setName ("swingSlider");
    setUpBarSlider (swingSlider, 0.5, 0.8, 0.01);
    // Only the end of a drag stores the swing; a wheel turn would show a value never stored.
    swingSlider.setScrollWheelEnabled (false);
    // While a drag is running, the label shows the current value instead of "Swing".
    swingSlider.onDragStart = [this]
    {
        swingDragging = true;
        swingLabel.setText (swingText (swingSlider.getValue()));
    };
    swingSlider.onValueChange = [this]
    {
        if (swingDragging)
            swingLabel.setText (swingText (swingSlider.getValue()));
    };
    swingSlider.onDragEnd = [this] { swingDragEnded(); };
    addAndMakeVisible (swingSlider);

    speedBox.setName ("speedBox");
    speedBox.setJustificationType (juce::Justification::centred);
    // Item id 1 (0.25x) exists only when the variable is 1. Otherwise the box starts at id 2.
    if (model->getIntVariable ("showTempoField025") == 1)
        speedBox.addItem ("0.25x", 1);
    speedBox.addItem ("0.5x", 2);
    speedBox.addItem ("1.0x", 3);
    speedBox.addItem ("2.0x", 4);
    speedBox.onChange = [this]
    {
        const double speed = speedForItemId (speedBox.getSelectedId());
        // The speeds are fixed constants, so an exact comparison tells whether the value really
        // changed.
        if (speed != generatorModel->speedModificator)
            applySetting (false, [this, speed] { generatorModel->speedModificator = speed; },
                          GeneratorModel::speedModificatorChangeMessage);
    };
    addAndMakeVisible (speedBox);

    octaveSlider.setName ("octaveSlider");
    // The octave range is -3 to 3 in the wide case and -2 to 2 otherwise.
    const bool wideOctaves = model->isAlverineIdentity || model->getStringVariable ("loadPatchesInTvlDirectory").isNotEmpty();
    setUpBarSlider (octaveSlider, wideOctaves ? -3.0 : -2.0, wideOctaves ? 3.0 : 2.0, 1.0);
    octaveSlider.setColour (juce::Slider::backgroundColourId, Palette::GeneratorPanels::octaveSliderBackground);
    rasterLookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, Palette::GeneratorPanels::octaveTextBoxOutline);
    // The look-and-feel member must be detached again in the destructor.
    octaveSlider.setLookAndFeel (&rasterLookAndFeel);
    octaveSlider.onValueChange = [this]
    {
        // The step of 1 keeps the value whole, so the cast drops nothing.
        const int shift = (int) octaveSlider.getValue();
        if (shift != generatorModel->octaveShift)
            applySetting (true, [this, shift] { generatorModel->octaveShift = shift; },
                          GeneratorModel::octShiftChangeMessage);
    };
    addAndMakeVisible (octaveSlider);

    inputLabel.setText ("Input");
    velocityLabel.setText ("Velocity");
    inputBox.setName ("inputBox");
    velocityBox.setName ("velocityBox");

    if (showInputRow)
    {
        // The panel grows from its default height of 20 to make room for the second row.
        heightCalculated = 46;

        inputBox.setJustificationType (juce::Justification::centred);
        for (const auto& item : inputItems)
            if (item.text == nullptr)
                inputBox.addSeparator();
            else
                inputBox.addItem (item.text, item.id);

        velocityBox.setJustificationType (juce::Justification::centred);
        velocityBox.addItem ("Auto", 1);
        velocityBox.addSeparator();
        // Each velocity gets id value + 1, so the stored choice equals the velocity itself. For
        // example, 10 is id 11 and stores 10, "Auto" is id 1 and stores 0, and 127 is id 128 and
        // stores 127.
        for (int v = 10; v <= 60; v += 10)
            velocityBox.addItem (juce::String (v), v + 1);
        for (int v = 65; v <= 125; v += 5)
            velocityBox.addItem (juce::String (v), v + 1);
        velocityBox.addItem ("127", 128);

        inputBox.onChange = [this]
        {
            // The same id-minus-one rule as the input table.
            const int choice = inputBox.getSelectedId() - 1;
            if (choice != generatorModel->externalInputChoice)
                applySetting (false, [this, choice] { generatorModel->externalInputChoice = choice; },
                              GeneratorModel::externalInputChoiceChangeMessage);
        };
        velocityBox.onChange = [this]
        {
            const int choice = velocityBox.getSelectedId() - 1;
            if (choice != generatorModel->velocityInputChoice)
                applySetting (false, [this, choice] { generatorModel->velocityInputChoice = choice; },
                              GeneratorModel::velocityChoiceChangeMessage);
        };

        addAndMakeVisible (inputLabel);
        addAndMakeVisible (inputBox);
        addAndMakeVisible (velocityLabel);
        addAndMakeVisible (velocityBox);
    }
    else
    {
        // Added hidden, and resized never places them, so the unused row stays invisible.
        addChildComponent (inputLabel);
        addChildComponent (inputBox);
        addChildComponent (velocityLabel);
        addChildComponent (velocityBox);
    }
}

SwingAndOctavePanel::~SwingAndOctavePanel()
{
    // Detaches the slider from the look-and-feel before the members are destroyed.
    octaveSlider.setLookAndFeel (nullptr);
}

double SwingAndOctavePanel::speedForItemId (int id)
{
    // Id 3 and any unknown id, including 0, give 1.0.
    switch (id)
    {
        case 1: return 0.25;
        case 2: return 0.5;
        case 4: return 2.0;
        default: return 1.0;
    }
}

int SwingAndOctavePanel::itemIdForSpeed (double speed)
{
    // Any speed other than these three shows as 1.0x.
    if (speed == 0.25)
        return 1;
    if (speed == 0.5)
        return 2;
    if (speed == 2.0)
        return 4;
    return 3;
}

// The previews are cleaned up exactly once, either before or after the store. The renders are
// invalidated and the message is sent only after the new value is in place.
void SwingAndOctavePanel::applySetting (bool stopPreviewsFirst, const std::function<void()>& store, const char* message)
{
    auto& generator = *generatorModel;

    if (stopPreviewsFirst)
        generator.cleanUpPlayback();

    store();

    if (! stopPreviewsFirst)
        generator.cleanUpPlayback();

    generator.invalidateRenders();
    generator.sendMessageIfEnabled (message);
}

void SwingAndOctavePanel::swingDragEnded()
{
    swingDragging = false;
    const double value = swingSlider.getValue();

    // A drag that ends on the stored value stores nothing, but the label is still reset.
    if (value != generatorModel->swing)
        applySetting (false, [this, value] { generatorModel->swing = value; }, GeneratorModel::swingChangeMessage);

    swingLabel.setText ("Swing");
}

void SwingAndOctavePanel::resized()
{
    // Fixed positions for the first row. The speed box sits 2 px higher because it is 17 px tall
    // against the sliders' 13.
    const int y = 4;
    octaveLabel.setBounds (0, y, 49, 12);
    octaveSlider.setBounds (54, y, 51, 13);
    swingLabel.setBounds (120, y, 42, 12);
    swingSlider.setBounds (167, y, 56, 13);
    swingGrid8Button.setBounds (226, y, 16, 13);
    swingGrid16Button.setBounds (242, y, 16, 13);
    speedBox.setBounds (270, y - 2, 62, 17);

    if (showInputRow)
    {
        // The second row is 312 wide: label 40, box 145, gap 12, label 50, box 65. It is centred
        // like the sound row.
        const int x0 = (getWidth() - 312) / 2;
        inputLabel.setBounds (x0, y + 24, 40, 15);
        inputBox.setBounds (x0 + 40, y + 23, 145, 17);
        velocityLabel.setBounds (x0 + 197, y + 24, 50, 15);
        velocityBox.setBounds (x0 + 247, y + 23, 65, 17);
    }
}

void SwingAndOctavePanel::setDisplayFromModel (const juce::String&)
{
    const auto& generator = *generatorModel;
    swingSlider.setValue (generator.swing, juce::dontSendNotification);
    octaveSlider.setValue (generator.octaveShift, juce::dontSendNotification);
    speedBox.setSelectedId (itemIdForSpeed (generator.speedModificator), juce::dontSendNotification);

    if (showInputRow)
    {
        // Adding one undoes the minus one used when the choice was stored.
        inputBox.setSelectedId (generator.externalInputChoice + 1, juce::dontSendNotification);
        velocityBox.setSelectedId (generator.velocityInputChoice + 1, juce::dontSendNotification);
    }

    // The radio group switches the other button off.
    (generator.swingType == 16 ? swingGrid16Button : swingGrid8Button).setToggleState (true, juce::dontSendNotification);
}
