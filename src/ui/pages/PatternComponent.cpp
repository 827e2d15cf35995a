/*
 * Shows and edits one pattern row. Control callbacks write straight to the PatternModel, and the
 * row listens to its pattern and to the plug-in model, refreshing through setDisplayFromModel.
 * When the pattern is off, only the power button stays visible. The constructor first sets up and
 * adds the children, then registers listeners, then shows the pattern. setPatternModel moves a row
 * to another pattern without rebuilding it.
 */
#include "ui/pages/PatternComponent.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "ui/inputtransform/InputTransformEditor.h"
#include "ui/shared/EmbeddedIcons.h"
#include "ui/shared/Palette.h"

namespace
{
// A combo item whose id doubles as the value stored in the pattern.
struct Item
{
    const char* text;
    int id;
};

// Ids are the noteLength values. Each triplet value is two thirds of the straight one, for example
// 96 and 64 for 1/4 and 1/4 T.
const Item stepSizes[] { { "1", 384 },   { "1/2", 192 },   { "1/4", 96 },    { "1/4 T", 64 },
                         { "1/8", 48 },  { "1/8 T", 32 },  { "1/16", 24 },   { "1/16 T", 16 },
                         { "1/32", 12 }, { "1/32 T", 8 },  { "1/64", 6 },    { "1/64 T", 4 } };

// Ids 1 to 8 are the pattern's mode values. The single-note list lacks 2, 7 and 8, which
// shownModeId maps onto entries it has.
const Item chordModes[] { { "Input notes", 1 },         { "All input notes together", 2 },
                          { "Scale", 3 },               { "Scale (safe)", 4 },
                          { "Input notes + scale", 5 }, { "Input notes + scale (safe)", 6 },
                          { "Bass note + scale", 7 },   { "Bass note + scale (safe)", 8 } };

const Item singleNoteModes[] { { "Input note", 1 },    { "Scale", 3 },                { "Scale (safe)", 4 },
                               { "Input + scale", 5 }, { "Input + scale (safe)", 6 } };

// With single notes the modes that need a chord show as their single-note neighbours.
int shownModeId (int mode, bool singleNotes)
{
    // Example: mode 7 under single notes shows as 5, "Input + scale". The stored mode changes only
    // if the user picks an item.
    if (! singleNotes)
        return mode;

    switch (mode)
    {
        case 2: return 1;
        case 7: return 5;
        case 8: return 6;
        default: return mode;
    }
}

// Tinted once per process; the button keeps copies of its own.
void setIcon (juce::DrawableButton& button, const char* resourceName)
{
    const auto* off = EmbeddedIcons::tinted (resourceName, Palette::patternIconOff);
    const auto* on = EmbeddedIcons::tinted (resourceName, Palette::patternIconOn);

    // If either tint is missing, the button keeps whatever images it had.
    if (off == nullptr || on == nullptr)
        return;

    button.setImages (off, nullptr, nullptr, nullptr, on);
}

// The icon at twice the button's size: halved on screen it stays crisp, and it has
// room for a zoomed editor.
void setIcon (juce::ImageButton& button, const char* resourceName, int width, int height)
{
    const auto image = EmbeddedIcons::createImage (resourceName, width, height, 2);
    const auto over = Palette::patternIconOff.brighter (1.2f);
    // The icon uses the plain icon colour normally, a brighter one under the mouse and the accent
    // colour while pressed.
    button.setImages (false, true, true, image, 1.0f, Palette::patternIconOff, image, 1.0f, over, image, 1.0f,
                      Palette::patternAccent);
}

// Bar sliders without a text box, moving in whole steps.
void setUpBarSlider (juce::Slider& slider, double minimum, double maximum)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, 1.0);
    slider.setColour (juce::Slider::trackColourId, Palette::patternAccent);
}
}

PatternComponent::PatternComponent (PatternModel* p, bool first, PluginModel* model)
    : pattern (p), pluginModel (model), isFirst (first)
{
    jassert (pattern != nullptr && pluginModel != nullptr);

    setUpButtons();
    setUpBoxesAndSliders();
    setUpCaptions();
    addChildren();
    applyRowColour();

    // Only this line can disable paste; afterwards pastePatternIsPossibleMessage only enables it.
    pasteButton.setEnabled (pluginModel->patternCopyString.isNotEmpty());

    pattern->addActionListener (this);
    pluginModel->addActionListener (this);
    setDisplayFromModel();
}

PatternComponent::~PatternComponent()
{
    pattern->removeActionListener (this);
    pluginModel->removeActionListener (this);
    // The slider must drop its pointer to the row's own look-and-feel.
    octaveSlider.setLookAndFeel (nullptr);
}

void PatternComponent::setUpButtons()
{
    setIcon (activeButton, EmbeddedIcons::power);
    activeButton.setToggleable (true);
    activeButton.onClick = [this]
    {
        // Any non-zero active value counts as on and turns off to 0.
        pattern->setActive (pattern->active != 0 ? 0 : 1, true);
        resized();
    };

    setIcon (startHereButton, EmbeddedIcons::startHere);
    // Any value other than 1 turns start-here on.
    startHereButton.onClick = [this] { pattern->setStartHere (pattern->startHere != 1 ? 1 : 0); };

    cfxButton.onClick = [this] { editTransformation(); };

    resetButton.onClick = [this]
    {
        // After re-initialising, the pattern is forced on. The reset message is sent only when the
        // pattern may notify, and this row answers it with a repaint.
        pattern->init (false, true);
        pattern->setActive (1, true);

        if (pattern->mayNotify())
            pattern->sendActionMessage (PatternModel::doResetMessage);
    };

    setIcon (inputSourceButton, EmbeddedIcons::link, 24, 12);
    inputSourceButton.onClick = [this]
    {
        // Switches between -1, the child state setDisplayFromModel tests, and 0.
        pattern->setInputSource (pattern->inputSource != -1 ? -1 : 0);
        resized();
    };

    // The values 0, -1 and -2 must match those in selectRepeatButton.
    const std::pair<juce::ImageButton*, int> repeats[] { { &repeatNewButton, 0 }, { &repeatOnceButton, -1 },
                                                         { &repeatKeepButton, -2 } };

    for (auto [button, value] : repeats)
    {
        button->setRadioGroupId (repeatRadioGroup);
        button->setClickingTogglesState (true);
        // The group also calls onClick of the button it turns off.
        button->onClick = [this, button = button, value = value]
        {
            // Only the button turned on writes the repeat value.
            if (button->getToggleState())
                pattern->setRepeat (value);
        };
    }

    setIcon (repeatNewButton, EmbeddedIcons::repeatNew, 22, 16);
    setIcon (repeatOnceButton, EmbeddedIcons::repeatOnce, 22, 12);
    setIcon (repeatKeepButton, EmbeddedIcons::repeatKeep, 22, 15);

    copyButton.onClick = [this] { pluginModel->copyPattern (pattern); };
    pasteButton.onClick = [this] { pluginModel->pasteToPattern (pattern); };
    saveButton.onClick = [this] { pluginModel->savePattern (pattern); };
    loadButton.onClick = [this] { pluginModel->loadPattern (pattern); };
    importButton.onClick = [this] { pluginModel->showMidiConverterComponent (pattern); };
}

void PatternComponent::setUpBoxesAndSliders()
{
    modeBox.setJustificationType (juce::Justification::centred);
    // The selected id is the mode value itself, as in chordModes and singleNoteModes.
    modeBox.onChange = [this] { pattern->setMode (modeBox.getSelectedId()); };

    stepSizeBox.setJustificationType (juce::Justification::centred);
    for (const auto& item : stepSizes)
        stepSizeBox.addItem (item.text, item.id);
    stepSizeBox.onChange = [this] { pattern->setNoteLength (stepSizeBox.getSelectedId()); };

    rasterLookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, Palette::patternSliderTextBoxOutline);
    octaveSlider.setName ("octaveSlider");
    setUpBarSlider (octaveSlider, -4.0, 4.0);
    octaveSlider.setLookAndFeel (&rasterLookAndFeel);
    // Whole octaves from -4 to 4.
    octaveSlider.onValueChange = [this] { pattern->setOctShift ((int) octaveSlider.getValue()); };

    lengthSlider.setName ("lengthSlider");
    lengthSlider.setSliderStyle (juce::Slider::IncDecButtons);
    lengthSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 32, 24);
    // Length from 1 to 512 in whole steps.
    lengthSlider.setRange (1.0, 512.0, 1.0);
    lengthSlider.onValueChange = [this] { pattern->setLength ((int) lengthSlider.getValue()); };

    weightSlider.setName ("weightSlider");
    setUpBarSlider (weightSlider, 0.0, 50.0);
    // A double click sets weightDoubleClickValue.
    weightSlider.setDoubleClickReturnValue (true, weightDoubleClickValue);
    weightSlider.setTextValueSuffix (" relative weight");
    weightSlider.onValueChange = [this] { pattern->setWeight ((int) weightSlider.getValue()); };
}

void PatternComponent::setUpCaptions()
{
    weightCaption.setText ("Weight");
    weightCaption.setShowsArrow (true);
    octaveCaption.setText ("Octave");
    octaveCaption.setShowsArrow (true);
    modeCaption.setText ("Mode");
    stepSizeCaption.setText ("Step size");
    runModeCaption.setText ("Run mode");
}

void PatternComponent::addChildren()
{
    // The backdrops first: they lie behind the buttons they group.
    for (auto* c : std::initializer_list<juce::Component*> {
             &repeatBackdrop, &linkBackdrop, &activeButton, &startHereButton, &cfxButton, &resetButton,
             &inputSourceButton, &modeBox, &stepSizeBox, &copyButton, &pasteButton, &saveButton, &loadButton,
             &importButton, &octaveSlider, &repeatNewButton, &repeatOnceButton, &repeatKeepButton, &lengthSlider,
             &weightSlider, &stepView, &weightCaption, &octaveCaption, &modeCaption, &stepSizeCaption,
             &runModeCaption })
        addAndMakeVisible (c);
}

juce::Colour PatternComponent::rowColourFor (int patternId)
{
    // Example: id 5 gives 1, red. A negative id gives a negative remainder and falls to teal.
    switch (patternId % 4)
    {
        case 0: return Palette::patternRowGreen;
        case 1: return Palette::patternRowRed;
        case 2: return Palette::patternRowPurple;
        default: return Palette::patternRowTeal;
    }
}

void PatternComponent::applyRowColour()
{
    // Runs again on rebinding, as the colour follows the pattern's id.
    rowColour = rowColourFor (pattern->id);

    for (auto* button : std::initializer_list<juce::Button*> { &activeButton, &startHereButton, &cfxButton })
        button->setColour (juce::TextButton::buttonOnColourId, rowColour);
}

//==============================================================================
void PatternComponent::setPatternModel (PatternModel* newPattern)
{
    if (newPattern == nullptr)
        return;

    // Compared before the swap, as active and inputSource decide what paint draws.
    const bool looksDifferent = newPattern->active != pattern->active || newPattern->inputSource != pattern->inputSource;

    pattern->removeActionListener (this);
    pattern = newPattern;
    pattern->addActionListener (this);
    applyRowColour();
    setDisplayFromModel();

    if (looksDifferent)
        repaint();
}

int PatternComponent::currentPageTriggerType() const
{
    // With no pages, or no current page, the row assumes trigger type 1.
    const auto* page = pluginModel->pages.isEmpty() ? nullptr : pluginModel->getCurrentPage();
    return page != nullptr ? page->patternTriggerType : 1;
}

void PatternComponent::refillModeBox (bool singleNotes)
{
    const auto& items = singleNotes ? singleNoteModes : chordModes;
    const int numItems = singleNotes ? (int) std::size (singleNoteModes) : (int) std::size (chordModes);

    // The list is left alone when it already holds the wanted items, judged by count and first
    // text. For example, single notes give 5 items starting with "Input note".
    if (modeBox.getNumItems() == numItems && modeBox.getItemText (0) == items[0].text)
        return;

    modeBox.clear (juce::dontSendNotification);

    for (int i = 0; i < numItems; ++i)
        modeBox.addItem (items[i].text, items[i].id);
}

void PatternComponent::selectRepeatButton (int repeat)
{
    const std::pair<juce::Button*, int> repeats[] { { &repeatNewButton, 0 }, { &repeatOnceButton, -1 },
                                                    { &repeatKeepButton, -2 } };

    for (auto [button, value] : repeats)
        button->setToggleState (repeat == value, juce::dontSendNotification);
}

void PatternComponent::setDisplayFromModel()
{
    if (pluginModel->isFlavour ("2"))
        return;

    const bool a = pattern->active != 0;
    const bool child = pattern->inputSource == -1;
    const int triggerType = currentPageTriggerType();
    // The mode list follows the current page, while the CFX button follows the pattern's own page,
    // falling back to the current one.
    const bool singleNotes = triggerType == 0;
    const int ownPageTriggerType = pattern->pageModel != nullptr ? pattern->pageModel->patternTriggerType : triggerType;

    refillModeBox (singleNotes);
    activeButton.setToggleState (a, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> {
             &startHereButton, &resetButton, &modeBox, &stepSizeBox, &copyButton, &pasteButton, &saveButton,
             &loadButton, &importButton, &octaveSlider, &repeatNewButton, &repeatOnceButton, &repeatKeepButton,
             &lengthSlider, &weightSlider, &stepView, &weightCaption, &octaveCaption, &modeCaption,
             &stepSizeCaption, &runModeCaption, &repeatBackdrop })
        c->setVisible (a);

    // The first row never offers the link to the row above.
    inputSourceButton.setVisible (a && ! isFirst);
    linkBackdrop.setVisible (a && ! isFirst);
    cfxButton.setVisible (a && ownPageTriggerType != 0);

    // Child rows hide start-here and weight even when active.
    if (child)
    {
        startHereButton.setVisible (false);
        weightSlider.setVisible (false);
        weightCaption.setVisible (false);
    }

    inputSourceButton.setToggleState (child, juce::dontSendNotification);
    startHereButton.setToggleState (pattern->startHere == 1, juce::dontSendNotification);
    cfxButton.setToggleState (pattern->inputTransformer.dataString.isNotEmpty(), juce::dontSendNotification);

    modeBox.setSelectedId (shownModeId (pattern->mode, singleNotes), juce::dontSendNotification);
    stepSizeBox.setSelectedId (pattern->noteLength, juce::dontSendNotification);
    octaveSlider.setValue (pattern->octShift, juce::dontSendNotification);
    lengthSlider.setValue (pattern->length, juce::dontSendNotification);
    weightSlider.setValue (pattern->weight, juce::dontSendNotification);

    selectRepeatButton (pattern->repeat);

    // The step view is made and bound only while it shows: a page has thirty rows, and
    // most of them are off.
    if (auto* shown = a ? pattern : nullptr; stepView.patternModel != shown)
        stepView.bindPattern (shown);

    // Step labels are grouped according to the note length.
    stepView.setLabelGrouping (StepSequencerComponent::labelGroupingFor (pattern->noteLength));

    stepView.setShowStrum (StepSequencerComponent::showsStrum (pattern->mode, triggerType));
    stepView.setDisplayFromModel();
}

//==============================================================================
void PatternComponent::editTransformation()
{
    auto* model = pluginModel;
    const int patternId = pattern->id;
    // Chord-sequence handling applies only when the current page uses trigger type 2.
    const bool chordChange = currentPageTriggerType() == 2;

    // The dialog lives in the editor's full-screen view, which goes before the model; the
    // pattern is looked up again, as the row may show another one by then.
    InputTransformEditor::edit (pattern->inputTransformer.dataString, chordChange, model->editorHooks.mainContentComponent, model,
                                [model, patternId] (const juce::String& result)
                                {
                                    if (result == "cancel")
                                        return;

                                    if (auto* target = model->getPatternModelForId (patternId))
                                        target->inputTransformer.setValuesFromString (result);
                                });
}

void PatternComponent::informHostAndCurrentPage (const juce::String& message)
{
    // Only the current page is told, not necessarily the pattern's own page, and nothing is sent
    // when it may not notify.
    auto* page = pluginModel->pages.isEmpty() ? nullptr : pluginModel->getCurrentPage();

    if (page == nullptr || ! page->mayNotify())
        return;

    pluginModel->informHostAboutChanges();
    page->sendActionMessage (message);
}

void PatternComponent::actionListenerCallback (const juce::String& message)
{
    // Step-offset changes only move the step view, without a full refresh.
    if (message == PatternModel::displayStepOffsetChangeMessage)
    {
        stepView.pageHasChanged();
        return;
    }

    if (message == PluginModel::pastePatternIsPossibleMessage)
    {
        pasteButton.setEnabled (true);
        return;
    }

    setDisplayFromModel();

    // These four messages can change the background or child strip, so they also repaint.
    if (message == PatternModel::activeChangeMessage || message == PatternModel::doResetMessage
        || message == PatternModel::inputSourceChangeMessage || message == PluginModel::repaintEverythingMessage)
        repaint();

    // Mode and transformation changes also reach the host and the current page.
    if (message == PatternModel::modeChangeMessage || message == InputTransformer::setValuesMessage)
        informHostAndCurrentPage (message);
}

//==============================================================================
void PatternComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool active = pattern->active != 0;
    const bool child = pattern->inputSource == -1;
    // The row background leaves 75 px free at the left and 3 px at the bottom.
    const juce::Rectangle<int> background (75, 0, w - 75, h - 3);

    g.setColour (active ? Palette::patternRowActive : Palette::patternRowInactive);
    g.fillRect (background);
    g.setColour (Palette::patternRowOutline);
    g.drawRect (background, 1);

    if (! active)
        return;

    if (child)
    {
        g.setColour (Palette::patternRowChildStrip);
        // The 11 px child strip sits just inside the outline.
        g.fillRect (76, 1, 11, h - 5);
    }

    // The dashed line in the row colour follows the strip for child rows, at 85.75 instead of
    // 75.75. It is drawn 3 on, 1 off and 1.5 px wide.
    const float x = child ? 85.75f : 75.75f;
    const float dashes[] { 3.0f, 1.0f };
    g.setColour (rowColour);
    g.drawDashedLine ({ x, 1.0f, x, (float) (h - 5) }, dashes, 2, 1.5f);
}

void PatternComponent::resized()
{
    // Fixed places, whatever the row's size.
    activeButton.setBounds (24, 62, 38, 38);
    cfxButton.setBounds (24, 104, 38, 22);
    startHereButton.setBounds (24, 130, 38, 22);
    inputSourceButton.setBounds (117, 5, 24, 12);
    linkBackdrop.setBounds (109, -3, 40, 26);
    modeBox.setBounds (104, 57, 194, 29);
    stepSizeBox.setBounds (309, 57, 93, 29);
    repeatNewButton.setBounds (316, 116, 22, 16);
    repeatOnceButton.setBounds (344, 118, 22, 12);
    repeatKeepButton.setBounds (373, 117, 22, 15);
    repeatBackdrop.setBounds (310, 113, 92, 22);
    weightSlider.setBounds (168, 116, 102, 11);
    octaveSlider.setBounds (168, 130, 102, 11);
    stepView.setBounds (426, 10, 550, 167);

    const std::pair<juce::Button*, int> column[] { { &resetButton, 10 }, { &copyButton, 35 }, { &pasteButton, 54 },
                                                   { &loadButton, 73 },  { &saveButton, 92 }, { &importButton, 111 } };
    // The side buttons share column x = 1000, each 71 × 20, at the given y.
    for (auto [button, y] : column)
        button->setBounds (1000, y, 71, 20);

    lengthSlider.setBounds (1000, 151, 71, 24);

    weightCaption.setBounds (110, 115, 53, 12);
    octaveCaption.setBounds (110, 130, 53, 12);
    modeCaption.setBounds (110, 83, 46, 15);
    stepSizeCaption.setBounds (325, 83, 61, 15);
    runModeCaption.setBounds (325, 133, 61, 15);
}
