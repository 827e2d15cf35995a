/*
 * The rhythm sub-project's view: a generate-variation button with a busy bar beneath it, the
 * shared page header and the built-in background. The bar appears on a click or on a
 * changed-parameters message from the owner, and a timer hides it once the owner is no longer
 * generating. The destructor detaches the listener and stops the timer.
 */
#include "ui/subprojects/SubProjectZindoComponent.h"

#include "subprojects/SubProjectZindo.h"
#include "ui/pageheader/PageBorderComponent.h"
#include "ui/subprojects/SubProjectViewLayout.h"

SubProjectZindoComponent::SubProjectZindoComponent (SubProjectZindo& o, PluginModel& model) : owner (o)
{
    generateVariationButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5187ad));
    generateVariationButton.onClick = [this]
    {
        showBusyBar();
        owner.generateNewVariation();
    };
    addAndMakeVisible (generateVariationButton);

    progressBar.setPercentageDisplay (false);
    addChildComponent (progressBar);

    // The destructor removes this listener so the owner never calls into a freed view.
    owner.addActionListener (this);

    pageHeader = SubProjectViewLayout::createPageHeader (owner, model);
    if (pageHeader != nullptr)
        addAndMakeVisible (*pageHeader);
}

SubProjectZindoComponent::~SubProjectZindoComponent()
{
    owner.removeActionListener (this);
    stopTimer();
}

void SubProjectZindoComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    if (const auto image = owner.getBuiltInBackground(); image.isValid())
        g.drawImageAt (image, 0, 0);
}

void SubProjectZindoComponent::resized()
{
    SubProjectViewLayout::placeControls (owner);

    if (pageHeader != nullptr)
        SubProjectViewLayout::placePageHeader (*pageHeader, *this);

    generateVariationButton.setBounds (652, 278, 200, 50);
    progressBar.setBounds (652, 328, 200, 7);
}

void SubProjectZindoComponent::showBusyBar()
{
    progressBar.setVisible (true);
    progress = 2.0;   // outside 0 ... 1: the bar shows its busy display
    // The bar stays up for at least 700 ms, after which timerCallback polls every 100 ms.
    startTimer (700);
    progressBar.repaint();
}

void SubProjectZindoComponent::actionListenerCallback (const juce::String& message)
{
    // The sub-project generates the page itself; the view only shows that it does.
    if (message == SubProject::changedParametersMessage)
        showBusyBar();
}

void SubProjectZindoComponent::timerCallback()
{
    // Keep polling while the owner still generates; once it stops, the bar is reset and hidden.
    if (owner.isGenerating)
    {
        startTimer (100);
        return;
    }

    progress = 0.0;
    progressBar.setVisible (false);
    stopTimer();
}
