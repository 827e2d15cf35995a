/*
 * A full-window overlay that edits one pattern of the live current page. The constructor connects
 * the buttons to the plug-in model's pattern actions and installs an Opener in
 * editorHooks.openPatternEditor. open binds the pattern, keeps the receiver and the reference
 * text, and shows the page. While a pattern is bound, the page listens to the plug-in model, the
 * pattern and every step, and it refreshes the step sequencer on their messages. OK and Cancel
 * both hide the step-effects editor, restore the page silently through pasteToPage and hide the
 * overlay; OK first gives the receiver the pattern string, or "" when unchanged, and then finalize
 * ("OK").
 */
#include "ui/patterneditor/PatternPageComponent.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/StepData.h"
#include "storage/LoadSave.h"
#include "subprojects/RowButtons.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/shared/Palette.h"

// What the model's openPatternEditor holds while this editor exists; lets the destructor
// tell its own hook from that of a newer editor of the same model.
struct PatternPageComponent::Opener
{
    // A raw pointer; the destructor removes the hook only while it still points at this page.
    PatternPageComponent* page = nullptr;

    bool operator() (PatternModel& pattern, const juce::String& referenceText, CallBackReceiver& receiver) const
    {
        // The result is open's, which is always true.
        return page->open (pattern, referenceText, receiver);
    }
};

PatternPageComponent::PatternPageComponent (PluginModel* model) : pluginModel (model)
{
    // Every method dereferences pluginModel without checking it.
    jassert (pluginModel != nullptr);

    addAndMakeVisible (stepSequencer);

    lengthSlider.setSliderStyle (juce::Slider::IncDecButtons);
    lengthSlider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_AutoDirection);
    lengthSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 32, 24);
    lengthSlider.setRange (1.0, 512.0, 1.0);
    lengthSlider.onValueChange = [this]
    {
        // Without a bound pattern, length changes go nowhere. setDisplayFromModel sets the value
        // without notification, so a refresh does not write the length back.
        if (patternModel != nullptr)
            patternModel->setLength ((int) lengthSlider.getValue());
    };
    addAndMakeVisible (lengthSlider);

    actionsButton.onClick = [this] { doReset(); };
    copyButton.onClick = [this]
    {
        withPattern ([this] (PatternModel& p)
        {
            pluginModel->copyPattern (&p);

            // In developer mode, the copy is followed by the developer's copy menu.
            if (pluginModel->devMode)
                showCopyMenu();
        });
    };
    // These actions go through withPattern, so each one first hides the step-effects editor and
    // does nothing without a bound pattern.
    pasteButton.onClick = [this] { withPattern ([this] (PatternModel& p) { pluginModel->pasteToPattern (&p); }); };
    loadButton.onClick = [this] { withPattern ([this] (PatternModel& p) { pluginModel->loadPattern (&p); }); };
    saveButton.onClick = [this] { withPattern ([this] (PatternModel& p) { pluginModel->savePattern (&p); }); };
    importButton.onClick = [this] { withPattern ([this] (PatternModel& p) { pluginModel->showMidiConverterComponent (&p); }); };
    okButton.onClick = [this] { doOk(); };
    cancelButton.onClick = [this] { doCancel(); };

    importButton.setColour (juce::TextButton::buttonColourId, Palette::patternPageImportButton);

    for (auto* button : { &actionsButton, &copyButton, &pasteButton, &loadButton, &saveButton, &okButton, &cancelButton })
        addAndMakeVisible (button);

    // Import is added hidden and shown only in developer mode; resized still gives it the sixth
    // place in the button row.
    addChildComponent (importButton);
    importButton.setVisible (pluginModel->devMode);

    scaleHint.setText ("You can set the scale in the main window (bottom row).", juce::dontSendNotification);
    scaleHint.setJustificationType (juce::Justification::centredTop);
    scaleHint.setColour (juce::Label::textColourId, Palette::patternPageScaleHint);
    addChildComponent (scaleHint);

    pluginModel->addActionListener (this);
    // This replaces whatever hook an earlier editor of the same model set.
    pluginModel->editorHooks.openPatternEditor = Opener { this };
}

PatternPageComponent::~PatternPageComponent()
{
    // The window closes with the editor open: the page goes back to what it was.
    if (isVisible())
        doCancel();

    // Listeners on the pattern and its steps are removed before this page's memory is gone.
    unbindPattern();
    pluginModel->removeActionListener (this);

    // target<Opener> is null when the hook holds some other callable. The page check leaves in
    // place a hook installed by a newer editor.
    if (auto* opener = pluginModel->editorHooks.openPatternEditor.target<Opener>(); opener != nullptr && opener->page == this)
        pluginModel->editorHooks.openPatternEditor = nullptr;
}

//==============================================================================
bool PatternPageComponent::open (PatternModel& pattern, const juce::String& referenceText, CallBackReceiver& receiver)
{
    // Binding first refreshes the controls before the page is shown. referenceText is what doOk
    // compares the final pattern string with.
    bindPattern (&pattern);
    callBackReceiver = &receiver;
    openingPatternString = referenceText;
    // Kept at its place among the frame's children: the step-effects editor and the MIDI
    // import dialog, which it opens, lie above it.
    setVisible (true);
    return true;
}

void PatternPageComponent::bindPattern (PatternModel* pattern)
{
    // Unbinding first keeps the page from being registered twice on the same pattern or steps.
    unbindPattern();

    patternModel = pattern;
    stepSequencer.bindPattern (pattern);

    if (patternModel != nullptr)
    {
        patternModel->addActionListener (this);
        patternModel->addContentListener (this);
        listenToNewSteps();
    }

    // This runs with a null pattern too, which shows the defaults: length 4, mode 2 and grouping
    // 4.
    setDisplayFromModel();
}

void PatternPageComponent::unbindPattern()
{
    for (auto* step : listenedSteps)
        step->removeActionListener (this);

    // clearQuick empties the list but keeps its storage.
    listenedSteps.clearQuick();

    if (patternModel != nullptr)
    {
        patternModel->removeContentListener (this);
        patternModel->removeActionListener (this);
    }

    patternModel = nullptr;
}

void PatternPageComponent::listenToNewSteps()
{
    if (patternModel == nullptr)
        return;

    // Steps are only ever appended to a pattern, so the new ones are at the end.
    for (int i = listenedSteps.size(); i < patternModel->steps.size(); ++i)
    {
        auto* step = patternModel->steps.getUnchecked (i);
        step->addActionListener (this);
        listenedSteps.add (step);
    }
}

// Only the bound pattern matters. The sequencer is unbound as well, because unbindPattern leaves
// it holding the pattern.
void PatternPageComponent::patternWillBeDeleted (PatternModel& pattern)
{
    if (&pattern != patternModel)
        return;

    unbindPattern();
    stepSequencer.bindPattern (nullptr);
}

//==============================================================================
void PatternPageComponent::setDisplayFromModel()
{
    // The "2" flavour leaves the page's display untouched.
    if (pluginModel->isFlavour ("2"))
        return;

    const int grouping = patternModel != nullptr ? StepSequencerComponent::labelGroupingFor (patternModel->noteLength) : 4;
    const int mode = patternModel != nullptr ? patternModel->mode : 2;
    const int length = patternModel != nullptr ? patternModel->length : 4;

    stepSequencer.setVisible (true);
    lengthSlider.setValue (length, juce::dontSendNotification);

    stepSequencer.setLabelGrouping (grouping);

    const auto* page = pluginModel->getCurrentPage();
    // Without a current page, trigger type 0 decides whether strum is shown.
    stepSequencer.setShowStrum (StepSequencerComponent::showsStrum (mode, page != nullptr ? page->patternTriggerType : 0));
    stepSequencer.setDisplayFromModel();
}

void PatternPageComponent::actionListenerCallback (const juce::String& message)
{
    // Every message from the model, the pattern or a step refreshes the scale hint. Every message
    // also picks up steps added since the last one, since a longer pattern grows its step list.
    if (patternModel != nullptr)
    {
        scaleHint.setVisible (patternModel->pageModel != nullptr && patternModel->pageModel->needsAScale());
        listenToNewSteps();
    }

    // A step-offset change only scrolls the sequencer; the paste-possible notice causes no
    // refresh; any other message reloads the whole display.
    if (message == PatternModel::displayStepOffsetChangeMessage)
        stepSequencer.pageHasChanged();
    else if (message != PluginModel::pastePatternIsPossibleMessage)
        setDisplayFromModel();

    if (message == PatternModel::activeChangeMessage || message == PatternModel::doResetMessage
        || message == PatternModel::inputSourceChangeMessage)
        repaint();
}

//==============================================================================
void PatternPageComponent::doOk()
{
    hideStepEffectsEditor();
    // The receiver is copied because prepareToLeave clears callBackReceiver.
    auto* receiver = callBackReceiver;

    juce::String text;

    if (patternModel != nullptr)
    {
        // The text is read before prepareToLeave, whose pasteToPage rewrites the page and would
        // overwrite the edits.
        text = patternModel->getPatternStringForArea (0, patternModel->length);

        if (text == openingPatternString)
            text = {};
    }

    prepareToLeave();

    if (receiver != nullptr)
    {
        receiver->callback (text);
        receiver->finalize ("OK");
    }

    setVisible (false);
}

// Cancel hands nothing back; the restore in prepareToLeave undoes the edits on the live page.
void PatternPageComponent::doCancel()
{
    hideStepEffectsEditor();
    prepareToLeave();
    setVisible (false);
}

void PatternPageComponent::prepareToLeave()
{
    // Reloaded silently: neither the page nor its patterns and steps tell anyone while
    // they are rewritten.
    if (auto* page = pluginModel->getCurrentPage())
    {
        const bool wasMuted = page->muted;
        // Muting is set around the restore and then returned to its previous value rather than set
        // to false, so a page that was already muted stays muted.
        page->muted = true;
        pluginModel->pasteToPage (page, true);
        page->muted = wasMuted;
    }

    callBackReceiver = nullptr;

    // The cached state XML is discarded only when a loadSave object exists.
    if (pluginModel->loadSave != nullptr)
        pluginModel->stateXml.deleteCachedXml();

    pluginModel->pageSwitchingEnabled = true;
}

void PatternPageComponent::hideStepEffectsEditor()
{
    PatternExtraDataComponent::hideFor (pluginModel);
}

void PatternPageComponent::withPattern (const std::function<void (PatternModel&)>& what)
{
    hideStepEffectsEditor();

    // The editor is hidden even when no pattern is bound.
    if (patternModel != nullptr)
        what (*patternModel);
}

//==============================================================================
void PatternPageComponent::mouseDown (const juce::MouseEvent&)
{
    // Only clicks that reach the page itself, outside its child controls, land here.
    hideStepEffectsEditor();
}

void PatternPageComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (Palette::patternPageOverlay);

    // The panel takes 70% of the width and 65% of the height and is centred; a 1000 by 800 page
    // gets a 700 by 520 panel at (150, 140).
    const int panelWidth = (int) (0.7 * w), panelHeight = (int) (0.65 * h);
    const juce::Rectangle<int> panel ((w - panelWidth) / 2, (h - panelHeight) / 2, panelWidth, panelHeight);

    auto& lookAndFeel = getLookAndFeel();
    // The look-and-feel background is made fully opaque so the dimmed overlay does not show
    // through the panel; black is used when no background colour is set.
    const auto background = lookAndFeel.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                                ? lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).withAlpha (1.0f)
                                : juce::Colours::black;

    g.setColour (background);
    g.fillRect (panel);
    g.setColour (Palette::patternPagePanelOutline);
    g.drawRect (panel, 1);
}

void PatternPageComponent::resized()
{
    const int m = getWidth() / 2;
    const int bottomY = (int) (0.7 * getHeight());

    // The layout is 550 pixels wide, centred on m.
    stepSequencer.setBounds (m - 275, 120, 550, 167);
    scaleHint.setBounds (m - 275, 329, 550, 20);

    int x = m - 273;

    // Buttons are 60 wide at a 70-pixel pitch, so the sixth ends at m + 137, clear of the length
    // slider at m + 204.
    for (auto* button : { &actionsButton, &copyButton, &pasteButton, &loadButton, &saveButton, &importButton })
    {
        button->setBounds (x, 297, 60, 24);
        x += 70;
    }

    lengthSlider.setBounds (m + 204, 297, 71, 24);
    // Cancel and OK sit at 70% of the height, one on each side of the centre with a 10-pixel gap.
    cancelButton.setBounds (m - 105, bottomY, 100, 30);
    okButton.setBounds (m + 5, bottomY, 100, 30);
}
