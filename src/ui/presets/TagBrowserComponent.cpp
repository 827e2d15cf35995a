/*
 * Builds the presets page and keeps it in step with the database model. Model messages re-filter
 * the list and rebuild the tag panel only when categories or values changed. Package strip clicks
 * reset the search to the clicked package's tag. The busy bar is shown on selection, and a timer
 * hides it once no scan is running. The layout uses fixed pixel positions, with only the list
 * width following the component's width.
 */
#include "ui/presets/TagBrowserComponent.h"

#include "ui/presets/PresetCover.h"
#include "ui/presets/PresetFilter.h"
#include "ui/presets/ToggleButtonPropertyComponent.h"
#include "ui/shared/Palette.h"

TagBrowserComponent::TagBrowserComponent (TagBrowserDataModel& m, juce::Component* parent, std::function<void()> scan,
                                          std::function<void()> import)
    : model (m), parentComponent (parent), runScan (std::move (scan)), importPackage (std::move (import))
{
    // This ID names the component, presumably for lookup by ID, and is not shown to users.
    setComponentID ("tagBrowser");

    presetList.setModel (this);
    presetList.setOutlineThickness (1);
    addAndMakeVisible (presetList);

    busyBar.setPercentageDisplay (false);
    // The busy bar starts hidden; it is shown only while a preset loads or a scan runs.
    addChildComponent (busyBar);

    addPackageButton.onClick = [this] { addPackage(); };
    addAndMakeVisible (addPackageButton);
    rescanButton.onClick = [this] { rescanEverything(); };
    addAndMakeVisible (rescanButton);

    searchEditor.onTextChange = [this]
    {
        // The model is written, and the change message sent, only when the text really differs
        // from the model. setDisplayFromModel writes the model's text back without notification,
        // so that write sends nothing.
        if (searchEditor.getText() != model.searchString)
        {
            model.searchString = searchEditor.getText();
            model.sendActionMessage (TagBrowserDataModel::searchStringChangeMessage);
        }
    };
    addAndMakeVisible (searchEditor);
    addAndMakeVisible (searchLabel);
    tagPanel.setMessageWhenEmpty ({});
    addAndMakeVisible (tagPanel);

    coverImage.setImagePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    coverImage.setImage (PresetCover::helpPicture());
    addAndMakeVisible (coverImage);

    packageStrip.addActionListener (this);
    // false: the viewport does not own the strip, which is a member of this component.
    packageViewport.setViewedComponent (&packageStrip, false);
    // A browser opened hidden decodes its covers only when it shows.
    packageStrip.coversWhenPainted = true;
    packageStripHeight = packageStrip.initAndReturnHeight (model.baseDirectory, model.tagGenerator);
    addAndMakeVisible (packageViewport);

    // The model is listened to only after every child exists, since any model message rebuilds the
    // display.
    model.addActionListener (this);
    // This first fill builds the tag panel, because shownCategories starts empty and so no longer
    // matches.
    setDisplayFromModel (false);
}

TagBrowserComponent::~TagBrowserComponent()
{
    model.removeActionListener (this);
    packageStrip.removeActionListener (this);
    presetList.setModel (nullptr);
}

//==============================================================================
void TagBrowserComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));

    g.setColour (findColour (juce::ListBox::backgroundColourId));
    // This is the panel behind the package strip: a list-coloured box with a 32-pixel header in
    // button colour.
    g.fillRect (687, 204, 370, 386);
    g.setColour (findColour (juce::TextButton::buttonColourId));
    g.fillRect (687, 204, 370, 32);

    g.setColour (Palette::presetPackagesHeaderText);
    g.setFont (16.0f);
    g.drawText ("Available packages:", 603, 206, 370, 32, juce::Justification::centred, true);

    g.setColour (findColour (juce::ListBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (687.0f, 204.0f, 369.3f, 386.0f), 1.4f);
}

void TagBrowserComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Example: a width of 1320 gives a list of (1320 − 220) / 2 = 550 pixels, and the right column
    // starts at 820.
    const int listWidth = (int) ((w - 220) * 0.5);
    const int right = listWidth + 270;

    searchLabel.setBounds (0, 0, 60, 30);
    searchEditor.setBounds (60, 0, 190, 30);
    tagPanel.setBounds (10, 40, 240, h - 40);
    presetList.setBounds (260, 0, listWidth, h);
    busyBar.setBounds (261, h - 11, listWidth - 2, 10);
    coverImage.setBounds (right, 1, 450, 186);

    // When the strip is taller than the space below y = 252, the viewport moves up 10 pixels. The
    // strip also narrows by the scroll bar's thickness, so the scroll bar does not cover the
    // buttons.
    const bool stripScrolls = packageStripHeight > h - 252;
    packageViewport.setBounds (right, stripScrolls ? 242 : 252, 364, h - 252);
    packageStrip.setBounds (0, 0, 364 - (stripScrolls ? packageViewport.getScrollBarThickness() : 0), packageStripHeight);

    addPackageButton.setBounds (1024, 211, 24, 20);
    rescanButton.setBounds (960, 211, 60, 20);
}

//==============================================================================
void TagBrowserComponent::actionListenerCallback (const juce::String& message)
{
    // Any other non-empty message from the model refreshes the list. An empty message is ignored.
    if (message == PackageBrowserComponent::packageClickedMessage)
        packageClicked();
    else if (message == TagBrowserDataModel::rescanPackageBrowserMessage)
        rebuildPackageStrip();
    else if (message.isNotEmpty())
        setDisplayFromModel (false);
}

void TagBrowserComponent::timerCallback()
{
    // While a scan runs, the bar stays up and the scan is checked again every 100 ms.
    if (model.isScanning)
    {
        startTimer (100);
        return;
    }

    // The bar is hidden and its progress reset only once the model reports no scan.
    busyProgress = 0.0;
    stopTimer();
    busyBar.setVisible (false);
}

//==============================================================================
void TagBrowserComponent::setDisplayFromModel (bool force)
{
    // Rebuilding the tag panel throws away its open and closed state, so it happens only when
    // forced or when the tags changed.
    if (force || tagPanelIsOutOfDate())
        rebuildTagPanel();

    searchEditor.setText (model.searchString, juce::dontSendNotification);

    model.filteredFiles = PresetFilter::filter (model);
    // The list draws from displayedFiles, which is a copy of the model's filtered list.
    displayedFiles = model.filteredFiles;

    // Any selection is dropped, because row numbers refer to the old list.
    presetList.deselectAllRows();
    presetList.scrollToEnsureRowIsOnscreen (0);
    presetList.updateContent();
    presetList.repaint();
}

bool TagBrowserComponent::tagPanelIsOutOfDate() const
{
    // StringArray comparison is order-sensitive, so reordered categories also count as a change.
    if (shownCategories != model.categories)
        return true;

    for (const auto& category : shownCategories)
        if (! shownValuesByCategory.contains (category)
            || shownValuesByCategory[category] != model.valuesByCategory[category])
            return true;

    return false;
}

void TagBrowserComponent::rebuildTagPanel()
{
    shownCategories = model.categories;
    shownValuesByCategory.clear();
    tagPanel.clear();

    // Sections are added in category order, so i is each section's index for setSectionOpen.
    for (int i = 0; i < shownCategories.size(); ++i)
    {
        const auto& category = shownCategories[i];
        const auto values = model.valuesByCategory[category];

        juce::Array<juce::PropertyComponent*> rows;
        for (const auto& value : values)
            rows.add (new ToggleButtonPropertyComponent (value, model, { category, value }));

        tagPanel.addSection (category, rows, true);
        shownValuesByCategory.set (category, values);
        // Only categories with an active search tag are shown open.
        tagPanel.setSectionOpen (i, ! model.getActiveSearchTagsForCategory (category).isEmpty());
    }
}

//==============================================================================
void TagBrowserComponent::rebuildPackageStrip()
{
    packageStripHeight = packageStrip.initAndReturnHeight (model.baseDirectory, model.tagGenerator);
    // resized() checks again whether the strip needs to scroll at its new height.
    resized();
    packageStrip.resized();
}

void TagBrowserComponent::packageClicked()
{
    // A package click starts a fresh search. The text is cleared first, then every tag, then only
    // the clicked package's tag is added.
    if (model.searchString.isNotEmpty())
    {
        model.searchString.clear();
        model.sendActionMessage (TagBrowserDataModel::searchStringChangeMessage);
    }

    model.activeSearchTags.clear();
    model.sendActionMessage (TagBrowserDataModel::searchTagChangeMessage);

    // An empty tag comes from the all-packages button, which brings back the help picture and
    // filters by no package.
    const bool onePackage = packageStrip.clickedTag.isNotEmpty();
    coverImage.setImage (onePackage ? packageStrip.clickedImage : PresetCover::helpPicture());
    coverImage.setTooltip (packageStrip.clickedInfo);

    // addOrRemoveSearchTag switches a tag on or off; since every tag was just cleared, this always
    // adds it.
    if (onePackage)
        model.addOrRemoveSearchTag (TagInfo::fromString (packageStrip.clickedTag));

    // Forcing a rebuild makes the toggles show the cleared tags.
    setDisplayFromModel (true);
}

void TagBrowserComponent::rescanEverything()
{
    // Both callbacks are optional; an empty one makes its button do nothing.
    if (runScan)
        runScan();
}

void TagBrowserComponent::addPackage()
{
    if (importPackage)
        importPackage();
}
