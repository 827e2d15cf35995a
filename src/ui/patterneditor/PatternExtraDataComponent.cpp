/*
 * Keeps one step-effects editor per plug-in model, created lazily as a hidden child of the model's
 * main content component and found again through _instances. showForStep binds the editor to a
 * step, places it below the step view and shows it. While bound, it listens to the step's pattern
 * so it can drop the binding when that pattern is replaced or deleted. OK keeps edits, Cancel
 * restores the text saved at binding, and copy and paste go through a string shared by all
 * instances.
 */
#include "ui/patterneditor/PatternExtraDataComponent.h"

#include "core/PluginModel.h"
#include "model/StepData.h"
#include "ui/shared/Palette.h"

// Owns no editor: each one is a child of its frame and is deleted only through deleteInstance.
juce::HashMap<PluginModel*, PatternExtraDataComponent*> PatternExtraDataComponent::_instances;
// Static, so effects copied in one plug-in instance's editor can be pasted in another's.
juce::String PatternExtraDataComponent::copyString;

const juce::Array<juce::Colour> PatternExtraDataComponent::distinctColors {
    juce::Colour (0xffe6194b), juce::Colour (0xfff58231), juce::Colour (0xffffe119), juce::Colour (0xffbfef45),
    juce::Colour (0xff3cb44b), juce::Colour (0xff42d4f4), juce::Colour (0xff4363d8), juce::Colour (0xff911eb4),
    juce::Colour (0xfff032e6), juce::Colour (0xffffe119), juce::Colour (0xffa9a9a9)
};

PatternExtraDataComponent::PatternExtraDataComponent (PluginModel* model) : pluginModel (model)
{
    setComponentID (componentId);
    buildRows();

    for (auto* b : { &resetButton, &copyButton, &pasteButton, &okButton, &cancelButton })
        addAndMakeVisible (*b);

    resetButton.onClick = [this] { resetEffects(); };
    copyButton.onClick = [this] { copyEffects(); };
    pasteButton.onClick = [this] { pasteEffects(); };
    cancelButton.onClick = [this] { cancel(); };
    // Hiding and unbinding without restoring keeps every edit made since binding.
    okButton.onClick = [this]
    {
        setVisible (false);
        unbind();
    };
}

PatternExtraDataComponent::~PatternExtraDataComponent()
{
    // Removes the pattern listener, so the pattern holds no pointer to a deleted editor.
    unbind();
}

//==============================================================================
void PatternExtraDataComponent::createInstanceIfNeeded (PluginModel* model)
{
    // Without a main content component nothing is created, so getInstance then returns null.
    if (model != nullptr && model->editorHooks.mainContentComponent != nullptr)
        createInstanceIfNeeded (model, *model->editorHooks.mainContentComponent);
}

void PatternExtraDataComponent::createInstanceIfNeeded (PluginModel* model, juce::Component& frame)
{
    if (model == nullptr || _instances.contains (model))
        return;

    auto* editor = new PatternExtraDataComponent (model);
    // addChildComponent adds it hidden; showForStep or placeBelow decide where and when it
    // appears.
    editor->setBounds (100, 181, editorWidth, editorHeight);
    frame.addChildComponent (editor);
    _instances.set (model, editor);
}

PatternExtraDataComponent* PatternExtraDataComponent::getInstance (PluginModel* model)
{
    createInstanceIfNeeded (model);
    // juce::HashMap's operator[] gives null for a model without an editor.
    return _instances[model];
}

void PatternExtraDataComponent::hideFor (PluginModel* model)
{
    if (auto* editor = _instances[model])
        editor->setVisible (false);
}

void PatternExtraDataComponent::deleteInstance (PluginModel* model, juce::Component& frame)
{
    auto* editor = _instances[model];

    // Only the frame that holds the editor may delete it; a call with another frame leaves the map
    // entry in place.
    if (editor == nullptr || editor->getParentComponent() != &frame)
        return;

    // The entry is removed before deletion so no lookup finds a dangling pointer; deleting the
    // component also takes it out of its frame.
    _instances.remove (model);
    delete editor;
}

//==============================================================================
void PatternExtraDataComponent::showForStep (StepData& step, juce::Component& stepView)
{
    auto* pattern = step.patternModel;
    // A step with no pattern has no way to its plug-in model, so nothing is shown.
    auto* editor = pattern != nullptr ? getInstance (PluginModel::of (pattern->owner)) : nullptr;

    if (editor == nullptr)
        return;

    // An editor open for a step is closed as by OK: its edits stay.
    if (editor->isVisible())
    {
        editor->setVisible (false);
        editor->unbind();
    }

    editor->bindToStep (&step);
    editor->placeBelow (stepView);
    editor->setVisible (true);
}

void PatternExtraDataComponent::placeBelow (juce::Component& stepView)
{
    auto* frame = getParentComponent();

    if (frame == nullptr)
        return;

    const auto viewTopLeft = frame->getLocalPoint (&stepView, juce::Point<int>());
    const int frameWidth = frame->getWidth(), frameHeight = frame->getHeight();

    int x = viewTopLeft.x;
    // Keeps 5 pixels from either side: in an 800-wide frame, a 500-wide editor under a view at x
    // 400 moves to x 295.
    if (x + getWidth() > frameWidth - 5)
        x = frameWidth - getWidth() - 5;
    else if (x < 6)
        x = 5;

    // Never below the window's edge, where the panel could not be reached.
    const int y = juce::jmax (0, juce::jmin (viewTopLeft.y + 218, frameHeight - getHeight() - 5));

    setTopLeftPosition (x, y);
}

void PatternExtraDataComponent::bindToStep (StepData* step)
{
    unbind();
    stepData = step;

    if (step == nullptr)
        return;

    // The backup is the text at bind time; Cancel restores it.
    backupString = step->getExtraDataString();

    if (step->patternModel != nullptr)
    {
        // Only the step's own pattern is listened to; unbind above removed any earlier listener,
        // so at most one is registered.
        listenedPattern = step->patternModel;
        listenedPattern->addContentListener (this);
    }

    setDisplayFromModel();
}

void PatternExtraDataComponent::unbind()
{
    if (listenedPattern != nullptr)
        listenedPattern->removeContentListener (this);

    listenedPattern = nullptr;
    stepData = nullptr;
    backupString = {};
}

void PatternExtraDataComponent::patternContentWillBeReplaced (PatternModel& pattern) { forgetPattern (pattern); }
void PatternExtraDataComponent::patternWillBeDeleted (PatternModel& pattern) { forgetPattern (pattern); }

void PatternExtraDataComponent::forgetPattern (PatternModel& pattern)
{
    // Messages for other patterns leave the binding alone; for the bound one the editor hides and
    // forgets the step before it can be used.
    if (&pattern != listenedPattern)
        return;

    setVisible (false);
    unbind();
}

//==============================================================================
void PatternExtraDataComponent::cancel()
{
    setVisible (false);

    if (stepData == nullptr)
        return;

    // Clearing first makes the restore exact: effects added since binding do not survive.
    stepData->clearExtraDataValues();
    stepData->setExtraDataValuesFromString (backupString);
}

void PatternExtraDataComponent::resetEffects()
{
    if (stepData == nullptr)
        return;

    stepData->clearExtraDataValues();
    setDisplayFromModel();
}

void PatternExtraDataComponent::copyEffects()
{
    if (stepData != nullptr)
        copyString = stepData->getExtraDataString();
}

void PatternExtraDataComponent::pasteEffects()
{
    if (stepData == nullptr)
        return;

    // Pasting replaces rather than merges; an empty copyString leaves the step without effects.
    stepData->clearExtraDataValues();
    stepData->setExtraDataValuesFromString (copyString);
    setDisplayFromModel();
}

//==============================================================================
void PatternExtraDataComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (Palette::stepEffectsOutline);
    g.drawRect (getLocalBounds(), 1);
}

void PatternExtraDataComponent::resized()
{
    layOutRows();

    const int w = getWidth(), h = getHeight();
    // The buttons sit 38 pixels above the bottom; Reset, Copy and Paste keep fixed x positions,
    // while Cancel and OK stay anchored to the right edge.
    resetButton.setBounds (30, h - 38, 70, 28);
    copyButton.setBounds (108, h - 38, 70, 28);
    pasteButton.setBounds (180, h - 38, 70, 28);
    cancelButton.setBounds (w - 164, h - 38, 70, 28);
    okButton.setBounds (w - 92, h - 38, 70, 28);
}
