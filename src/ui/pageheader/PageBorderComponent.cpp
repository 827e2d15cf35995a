/*
 * Builds and drives the page header for one PageModel at a time. The public constructors delegate
 * to a private one. It sets up the sliders, the swing grid buttons, the menu buttons and the
 * captions, registers with the plug-in model and, when given a page, listens to it, builds its
 * scale chooser and fills the controls. Control callbacks write straight into the page's setters.
 * The page answers with action messages, which actionListenerCallback routes to
 * setDisplayFromModel; that method reads every value back with notifications off, so nothing
 * loops. A header that follows the current page moves to the new page through setNewPageModel.
 */
#include "ui/pageheader/PageBorderComponent.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProjectBase.h"
#include "ui/shared/EmbeddedIcons.h"
#include "ui/shared/Palette.h"

namespace
{
void setIcon (juce::DrawableButton& button, const char* resourceName)
{
    // The button keeps its own copy.
    if (auto icon = EmbeddedIcons::create (resourceName))
        button.setImages (icon.get());
}

void setUpBarSlider (juce::Slider& slider, double minimum, double maximum, double step)
{
    // LinearBar with no text box draws the slider as a thin filled bar in the accent colour; the
    // step sets the values it snaps to.
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, step);
    slider.setColour (juce::Slider::trackColourId, Palette::pageHeaderAccent);
}

void setUpSwingGridButton (juce::TextButton& button, int connectedEdges)
{
    // Both grid buttons share swingRadioGroup, so turning one on turns the other off;
    // connectedEdges makes them look like one joined pair.
    button.setRadioGroupId (PageBorderComponent::swingRadioGroup);
    button.setClickingTogglesState (true);
    button.setConnectedEdges (connectedEdges);
    button.setColour (juce::TextButton::buttonOnColourId, Palette::pageHeaderAccent);
}
}

PageBorderComponent::PageBorderComponent (PluginModel* model, bool showPresetList)
    : PageBorderComponent (model,
                           model != nullptr && ! model->pages.isEmpty() ? model->getCurrentPage() : nullptr,
                           showPresetList, true)
{
}

PageBorderComponent::PageBorderComponent (PageModel* page, bool showPresetList)
    : PageBorderComponent (page != nullptr ? PluginModel::of (page->owner) : nullptr, page, showPresetList, false)
{
}

PageBorderComponent::PageBorderComponent (PluginModel* model, PageModel* page, bool showPresetList, bool followCurrentPage)
    : pluginModel (model), presetListShown (showPresetList), followsCurrentPage (followCurrentPage)
{
    // Every method uses pluginModel without a check, so a header needs a model.
    jassert (pluginModel != nullptr);
    // showTonicLabel depends on the model's product identity and gates the tonic caption in
    // updateScaleChooserVisibility.
    showTonicLabel = pluginModel->productIdentity() == "Tonalyx";

    presetList.setName ("presetList");
    presetList.comboBox->setJustificationType (juce::Justification::centred);
    // The selected id is one above the index of its entry in presetItems.
    presetList.comboBox->onChange = [this] { loadPresetFromList (presetList.comboBox->getSelectedId()); };
    // addChildComponent keeps the list hidden unless presetListShown makes it visible below.
    addChildComponent (presetList);

    rasterLookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, Palette::pageHeaderSliderTextBoxOutline);

    octaveSlider.setName ("octaveSlider");
    setUpBarSlider (octaveSlider, -4.0, 4.0, 1.0);
    octaveSlider.setLookAndFeel (&rasterLookAndFeel);
    // Whole octaves from -4 to 4 reach the page, and only while a page is set; with no page,
    // moving the slider changes nothing.
    octaveSlider.onValueChange = [this]
    {
        if (pageModel != nullptr)
            pageModel->setOctaveShift ((int) octaveSlider.getValue());
    };

    swingSlider.setName ("swingSlider");
    setUpBarSlider (swingSlider, 0.5, 0.8, 0.01);
    // The value pops up while dragging and on hover, and the hover popup goes away after 2000 ms.
    swingSlider.setPopupDisplayEnabled (true, true, this, 2000);
    swingSlider.setTextValueSuffix (" swing amount");
    swingSlider.onValueChange = [this]
    {
        // Swing runs from 0.5 to 0.8 in steps of 0.01.
        if (pageModel != nullptr)
            pageModel->setSwing (swingSlider.getValue());
    };

    setUpSwingGridButton (swingType8Button, juce::Button::ConnectedOnRight);
    setUpSwingGridButton (swingType16Button, juce::Button::ConnectedOnLeft);
    // The radio group also calls onClick of the button it turns off.
    swingType8Button.onClick = [this]
    {
        // Only the button that is now on writes the swing type, so a click sets it once even
        // though both handlers run.
        if (pageModel != nullptr && swingType8Button.getToggleState())
            pageModel->setSwingType (8);
    };
    swingType16Button.onClick = [this]
    {
        if (pageModel != nullptr && swingType16Button.getToggleState())
            pageModel->setSwingType (16);
    };

    newButton.onClick = [this] { clickOnNew(); };
    setIcon (settingsButton, EmbeddedIcons::gear);
    settingsButton.onClick = [this] { clickOnSettings(); };
    setIcon (clipboardButton, EmbeddedIcons::clipboard);
    clipboardButton.onClick = [this] { clickOnClipboard(); };

    octaveCaption.setText ("Octave");
    octaveCaption.setShowsArrow (true);
    swingCaption.setText ("Swing");
    swingCaption.setShowsArrow (true);
    tonicCaption.setText ("Tonic");

    for (auto* c : std::initializer_list<juce::Component*> { &octaveSlider, &swingSlider, &swingType16Button,
                                                             &swingType8Button, &newButton, &settingsButton,
                                                             &clipboardButton, &octaveCaption, &swingCaption,
                                                             &tonicCaption })
        addAndMakeVisible (c);

    if (presetListShown)
    {
        presetList.setVisible (true);
        preparePresetListForFolder ({}, false);
    }

    // Templates added later do not bring the button back.
    newButton.setVisible (! LoadSave::getPresetsNew().isEmpty());

    // The model's messages drive the following of the current page; the destructor removes this
    // listener.
    pluginModel->addActionListener (this);

    // With no page, the control callbacks do nothing and scaleChooser stays null until
    // setNewPageModel supplies a page.
    if (page != nullptr)
    {
        listenTo (page);
        rebuildScaleChooser();
        setDisplayFromModel();
    }
}

PageBorderComponent::~PageBorderComponent()
{
    // Unregisters from both broadcasters first, then detaches the octave slider from
    // rasterLookAndFeel before the members are destroyed.
    stopListening();
    pluginModel->removeActionListener (this);
    octaveSlider.setLookAndFeel (nullptr);
}

void PageBorderComponent::listenTo (PageModel* page)
{
    // Removing the listener from the previous page first means the header listens to at most one
    // page at a time.
    stopListening();
    pageModel = page;
    pageModel->addActionListener (this);
}

void PageBorderComponent::stopListening()
{
    // pageModel keeps its value here; callers either replace it right away or are destroying the
    // header.
    if (pageModel != nullptr)
        pageModel->removeActionListener (this);
}

void PageBorderComponent::rebuildScaleChooser()
{
    // The chooser is bound to one scale for life, so a new page gets a new chooser.
    const auto* sub = pluginModel->subProject.get();
    // Assigning to the unique_ptr deletes the old chooser, which also removes it from this
    // component. Style 0 is used when there is no sub-project.
    scaleChooser = std::make_unique<ScaleChooserComponent> (&pageModel->scaleModel, sub != nullptr ? sub->scaleChooserStyle : 0,
                                                            pluginModel->buildConfig);
    scaleChooser->setName ("scaleChooser");
    // The chooser is added hidden; updateScaleChooserVisibility decides whether it shows.
    addChildComponent (*scaleChooser);
    // resized gives the new chooser its bounds, which it does not have yet.
    resized();
}

void PageBorderComponent::setNewPageModel (PageModel* page)
{
    if (page == nullptr)
        return;

    listenTo (page);
    rebuildScaleChooser();
    setDisplayFromModel();
    // This header receives the message too and pulls its display once more; other listeners of the
    // page get it the same way.
    pageModel->sendActionMessage (pageModelSetDisplayFromModelMessage);
}

void PageBorderComponent::showCurrentPageOfModel()
{
    // A page number outside the array, for example 3 when there are three pages, is ignored, so
    // getCurrentPage is called only for an existing page.
    if (juce::isPositiveAndBelow (pluginModel->currentPageNumber.load(), pluginModel->pages.size()))
        setNewPageModel (pluginModel->getCurrentPage());
}

//==============================================================================
void PageBorderComponent::setDisplayFromModel()
{
    if (pageModel == nullptr)
        return;

    // dontSendNotification stops these writes from running the onValueChange handlers and writing
    // the values back to the page.
    swingSlider.setValue (pageModel->swing, juce::dontSendNotification);
    octaveSlider.setValue (pageModel->octaveShift, juce::dontSendNotification);

    // Any swing type other than 16 turns the 8 button on.
    if (pageModel->swingType == 16)
        swingType16Button.setToggleState (true, juce::dontSendNotification);
    else
        swingType8Button.setToggleState (true, juce::dontSendNotification);

    // The preset selection is kept in line with the page only while the list is visible.
    if (presetList.isVisible())
        selectPresetOfPage();

    updateScaleChooserVisibility();

    if (scaleChooser != nullptr)
        scaleChooser->setDisplayFromModel();
}

void PageBorderComponent::updateScaleChooserVisibility()
{
    if (scaleChooser == nullptr)
        return;

    // The chooser shows when the page needs a scale. For every product identity but one, flavour
    // "0" shows it as well.
    bool visible = pageModel->needsAScale();

    if (pluginModel->productIdentity() != "Tonalyx")
        visible = visible || pluginModel->isFlavour ("0");

    scaleChooser->setVisible (visible);
    tonicCaption.setVisible (visible && showTonicLabel);
}

void PageBorderComponent::actionListenerCallback (const juce::String& message)
{
    // Under flavour "2", every message is ignored, so the header no longer updates from the page
    // or the model.
    if (pluginModel->isFlavour ("2"))
        return;

    // Only a following header reacts to these two messages; a fixed-page header checks them
    // against the later branches, none of which match.
    if (followsCurrentPage && (message == PluginModel::pageChangeMessage || message == PluginModel::repaintEverythingMessage))
    {
        showCurrentPageOfModel();
    }
    else if (message == PageModel::patternTriggerTypeChangeMessage)
    {
        setDisplayFromModel();
        // After refreshing itself, the header passes the trigger-type change on to every pattern
        // of the page.
        if (pageModel != nullptr)
            pageModel->sendNewMessageToAllPatterns (PageModel::patternTriggerTypeChangeMessage);
    }
    else if (message == PageModel::swingChangeMessage || message == PageModel::swingTypeChangeMessage
             || message == PageModel::presetNameChangeMessage || message == PatternModel::octShiftChangeMessage
             || message == PatternModel::modeChangeMessage || message == InputTransformer::setValuesMessage
             || message == pageModelSetDisplayFromModelMessage)
    {
        setDisplayFromModel();
    }
    else if (message == PageModel::presetListHasChangedMessage)
    {
        // The refill is forced because the folder's contents changed even though the folder shown
        // did not.
        if (presetList.isVisible())
            preparePresetListForFolder (currentFolder, true);
        setDisplayFromModel();
    }
}

//==============================================================================
void PageBorderComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour (Palette::borderBarBackground);
    // The fill starts one pixel down, and the two-pixel line at y = 0 draws the top edge over it.
    g.fillRect (0, 1, w, h - 1);
    g.setColour (Palette::borderBarOutline);
    g.drawRect (0, 1, w, h - 1, 1);
    g.drawLine (0.0f, 0.0f, (float) w, 0.0f, 2.0f);
}

void PageBorderComponent::resized()
{
    const auto* sub = pluginModel->subProject.get();
    const int w = getWidth();
    // Controls start at x 31 when there is a sub-project and at 73 when there is not.
    const int x0 = sub != nullptr ? 31 : 73;
    const int n = getHeight() - 1 - 26;
    const int y = n / 2;
    // n is the height left after the top line and the 26-pixel row. y centres the row, and r grows
    // by one when n is odd. Example: a height of 40 gives n = 13, y = 6 and r = 27.
    const int r = 26 + n % 2;
    const bool showOctave = sub == nullptr || sub->showOctaveControls;
    const bool showSwing = sub == nullptr || sub->showSwingControls;

    // Rows of hidden controls go far below the header.
    const int outOfSight = 1000;
    // With both rows shown, octave sits at 27 and swing at 13; a single shown row sits at 20; a
    // hidden swing row, or a hidden octave row with swing shown, goes to 1000.
    const int yo = showOctave ? (showSwing ? 27 : 20) : (showSwing ? outOfSight : 20);
    const int ys = showSwing ? (showOctave ? 13 : 20) : outOfSight;

    if (showOctave)
        octaveSlider.setBounds (x0 + 58, yo, 101, 11);
    if (showSwing)
        swingSlider.setBounds (x0 + 58, ys, 66, 11);

    // The grid buttons and both captions always use ys and yo, so they move out of sight together
    // with their row.
    swingType8Button.setBounds (x0 + 127, ys, 16, 11);
    swingType16Button.setBounds (x0 + 143, ys, 16, 11);

    if (scaleChooser != nullptr)
    {
        // Style 1 puts the chooser in the top half of the row and the tonic caption in the bottom
        // half. Example: r = 27 gives a chooser 14 high at y and a caption 12 high starting 16
        // below y.
        if (sub != nullptr && sub->scaleChooserStyle == 1)
        {
            tonicCaption.setBounds (x0 + 169, y + (r - r / 2) + 2, 200, (r - r / 2) - 2);
            scaleChooser->setBounds (x0 + 169, y, 200, r / 2 + 1);
        }
        else
        {
            scaleChooser->setBounds (x0 + 200, y, 200, r);
        }
    }

    // With a sub-project, the preset list takes the place of the New button; without one, the list
    // gets no bounds here.
    if (sub != nullptr)
        presetList.setBounds (w - 424, y, 290, r);
    else
        newButton.setBounds (w - 166, y, 53, r);

    settingsButton.setBounds (w - 105, y, 35, r);
    clipboardButton.setBounds (w - 62, y, 35, r);

    swingCaption.setBounds (x0, ys - 1, 53, 12);
    octaveCaption.setBounds (x0, yo, 53, 12);
}
