/*
 * Builds the chord-row sub-project's view and keeps it in step with its owner: the constructor
 * installs callbacks and an action listener on the owner, and the destructor removes them before
 * the owner can call into a freed view. Generating, whether from the button or from a
 * changed-parameters message, shows a busy bar that a timer hides once the owner stops generating.
 * Every action message refreshes the rows and the generate button through the owner, whose row-use
 * callback shows or hides the hint labels over each row.
 */
#include "ui/subprojects/SubProjectTonalyxComponent.h"


#include "core/PluginModel.h"
#include "subprojects/SubProjectTonalyx.h"
#include "ui/shared/Palette.h"
#include "ui/shared/PluginLookAndFeel.h"
#include "ui/pageheader/PageBorderComponent.h"
#include "ui/subprojects/SubProjectViewLayout.h"

namespace
{
// One text per hint label position; index which, from 0 to 2, picks it for every row.
const char* const hintTexts[] { "xxxxxx", "xxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxx" };

// The look and feel whose theme the view shows: the one the editor registered with the
// model, else the view's own when it is ours.
const PluginLookAndFeel* themeSource (const PluginModel* model, juce::Component& view)
{
    // A look and feel registered with the model takes precedence; a view look and feel that is not
    // a PluginLookAndFeel yields null.
    if (model != nullptr)
        if (auto* registered = PluginLookAndFeel::registeredWith (*model))
            return registered;

    return dynamic_cast<const PluginLookAndFeel*> (&view.getLookAndFeel());
}
}

SubProjectTonalyxComponent::SubProjectTonalyxComponent (SubProjectTonalyx& o, PluginModel& m) : owner (o), model (m)
{
    setComponentID ("subProjectView");

    generateButton.setComponentID ("generateNewVariation");
    generateButton.setColour (juce::TextButton::buttonColourId, Palette::generateVariationButton);
    generateButton.onClick = [this]
    {
        // The seed is renewed first, and the busy bar goes up before generate runs so it is
        // visible while generation is in progress.
        owner.createNewRndSeed();
        showBusyIndicator();
        owner.generate();
    };
    addAndMakeVisible (generateButton);

    progressBar.setComponentID ("busyBar");
    progressBar.setPercentageDisplay (false);
    addChildComponent (progressBar);

    // Both callbacks capture this; the destructor clears them.
    owner.onGenerateButtonStateChange = [this] (bool enabled) { generateButton.setEnabled (enabled); };
    owner.onRowUseChange = [this] (int row, bool inUse) { showHintLabels (row, ! inUse); };
    owner.addActionListener (this);

    pageHeader = SubProjectViewLayout::createPageHeader (owner, model);
    if (pageHeader != nullptr)
        addAndMakeVisible (*pageHeader);
}

SubProjectTonalyxComponent::~SubProjectTonalyxComponent()
{
    owner.removeActionListener (this);
    stopTimer();

    owner.onGenerateButtonStateChange = nullptr;
    owner.onRowUseChange = nullptr;
}

void SubProjectTonalyxComponent::addHintLabels()
{
    // Guards against a second call adding twelve more labels.
    if (! hintLabels.isEmpty())
        return;

    // Four rows of three labels, indexed row * 3 + which as resized and showHintLabels read them;
    // e.g. row 2, label 1 is index 7.
    for (int row = 0; row < 4; ++row)
    {
        for (int which = 0; which < 3; ++which)
        {
            auto* label = hintLabels.add (new juce::Label());
            label->setText (hintTexts[which], juce::dontSendNotification);
            label->setFont (juce::Font (14.0f, juce::Font::plain));
            label->setJustificationType (juce::Justification::centred);
            label->setColour (juce::Label::textColourId, Palette::rowHintText);
            addChildComponent (label);
        }
    }
}

void SubProjectTonalyxComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    // With a theme selected, the theme decides: its image or nothing over the fill. The built-in
    // background is drawn only when no theme is active or no look and feel is found.
    if (auto* lookAndFeel = themeSource (&model, *this);
        lookAndFeel != nullptr && lookAndFeel->themeManager.currentThemeName != ThemeManager::noThemeName)
    {
        // A theme without a picture leaves the background colour alone.
        if (lookAndFeel->themeManager.themeImage.isValid())
            g.drawImageAt (lookAndFeel->themeManager.themeImage, 0, 0);

        return;
    }

    if (const auto image = owner.getBuiltInBackground(); image.isValid())
        g.drawImageAt (image, 0, 0);
}

void SubProjectTonalyxComponent::resized()
{
    SubProjectViewLayout::placeControls (owner);

    if (pageHeader != nullptr)
        SubProjectViewLayout::placePageHeader (*pageHeader, *this);

    for (int row = 0; row < 4; ++row)
        for (int which = 0; which < 3; ++which)
            if (auto* label = hintLabels[row * 3 + which])
                label->setBounds (SubProjectTonalyx::hintLabelBounds (SubProjectTonalyx::rowBaseLines[row], which));

    generateButton.setBounds (676, 345, 198, 31);
    progressBar.setBounds (676, 376, 198, 7);
}

void SubProjectTonalyxComponent::showBusyIndicator()
{
    progressBar.setVisible (true);
    progress = 2.0;   // outside 0 ... 1: the bar shows its busy display
    // The first period is the least time the bar stays up, e.g. 700 ms even when generation ends
    // at once.
    startTimer (busyFirstPeriodMs);
    progressBar.repaint();
}

void SubProjectTonalyxComponent::timerCallback()
{
    // While still generating, poll again every repeat period until the flag drops.
    if (owner.isGenerating)
    {
        startTimer (busyRepeatPeriodMs);
        return;
    }

    progress = 0.0;
    stopTimer();
    progressBar.setVisible (false);
}

void SubProjectTonalyxComponent::actionListenerCallback (const juce::String& message)
{
    // The sub-project generates the changed page itself before this message arrives; the
    // view shows that it did.
    if (message == SubProject::changedParametersMessage)
        showBusyIndicator();

    setDisplayFromModel();
}

void SubProjectTonalyxComponent::setDisplayFromModel()
{
    // Runs the row refresh first, then enables the button by the randomize conditions.
    owner.calculateGenerateButtonActiveState();
}

void SubProjectTonalyxComponent::showHintLabels (int row, bool shown)
{
    for (int which = 0; which < 3; ++which)
        if (auto* label = hintLabels[row * 3 + which])
            label->setVisible (shown);
}
