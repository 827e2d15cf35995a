/*
 * Builds the side bar's logo, section labels and playback line, and keeps the labels in step with
 * the generator's page index through its page-index message. A section label's click goes through
 * labelClicked(), which finds the generator view among its ancestors' children and lets the preset
 * page or the chord editor finish before the page changes. Export reaches the preset page's side
 * bar, Settings opens the settings menu, and the logo opens the About box.
 */
#include "ui/generator/alverine/AlverineSideBarComponent.h"

#include <cmath>

#include "BinaryData.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "tools/BuildInfo.h"
#include "tools/UserInteraction.h"
#include "ui/generator/GeneratorViewWrapperComponent.h"
#include "ui/generator/editpage/ChordProgressionEditComponent.h"
#include "ui/generator/presetpage/GeneratorMainComponent.h"
#include "ui/generator/sidebar/GeneratorSettingsMenu.h"
#include "ui/generator/sidebar/ModificatorComponentsHolder.h"
#include "ui/shared/Palette.h"

AlverineSideBarComponent::AlverineSideBarComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      playbackDisplay (model)
{
    // Every method uses generatorModel without checking it.
    jassert (generatorModel != nullptr);

    // As a public member this default can be replaced; labelClicked() calls it only when it is
    // set.
    confirmChordEditor = [] (ChordProgressionEditComponent& editor) { editor.okButtonClicked(); };

    addAndMakeVisible (playbackDisplay);
    playbackDisplay.startTimer (PlaybackDisplayComponent::startIntervalMs);

    setUpLogo();

    struct LabelSetup
    {
        ClickableLabelButtonWithActivityState& label;
        const char* name;
        const char* text;
        std::function<void()> action;
    };

    // Each row gives a label's name, text and click action. Only Export starts hidden, and
    // setLabelStates() below sets its visibility from the page.
    const LabelSetup labels[] = {
        { startLabel, "startLabel", "Home", [this] { labelClicked (0); } },
        { chordsLabel, "chordsLabel", "Chords", [this] { labelClicked (1); } },
        { packagesLabel, "packagesLabel", "Packages", [this] { labelClicked (2); } },
        { exportLabel, "exportLabel", "Export", [this] { exportClicked(); } },
        { settingsLabel, "settingsLabel", "Settings", [this] { clickOnSettings(); } },
    };

    for (const auto& l : labels)
    {
        l.label.setName (l.name);
        l.label.setButtonText (l.text);
        l.label.justification = juce::Justification::centredLeft;
        l.label.onClick = l.action;

        if (&l.label == &exportLabel)
            addChildComponent (l.label);
        else
            addAndMakeVisible (l.label);
    }

    generatorModel->addActionListener (this);
    setLabelStates();
}

AlverineSideBarComponent::~AlverineSideBarComponent()
{
    generatorModel->removeActionListener (this);
}

juce::String AlverineSideBarComponent::logoResourceName (const juce::String& productIdentity)
{
    return "logo" + productIdentity + "_png";
}

void AlverineSideBarComponent::setUpLogo()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (logoResourceName (pluginModel->productIdentity()).toRawUTF8(), size);
    // With no valid image the logo button is never added, and resized() starts the labels at
    // labelsTopWithoutLogo.
    const auto image = data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();

    if (! image.isValid())
        return;

    logoImage = image;
    const auto clear = juce::Colours::transparentBlack;
    // The same image at full opacity with no overlay is used for the normal, hover and pressed
    // states, so pointing at the logo or pressing it does not change its look.
    logoButton.setImages (true, true, true,
                          logoImage, 1.0f, clear,
                          logoImage, 1.0f, clear,
                          logoImage, 1.0f, clear, 0.0f);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.onClick = [this] { showAboutBox(); };
    addAndMakeVisible (logoButton);
}

void AlverineSideBarComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::AlverineFrame::sideBarBackground);
    g.setColour (Palette::AlverineFrame::sideBarEdge);
    // A one-pixel line along the right edge, drawn over the background.
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

void AlverineSideBarComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    playbackDisplay.setBounds (0, 0, w, progressLineHeight);

    int y = labelsTopWithoutLogo;

    if (logoImage.isValid())
    {
        // Half-way values round away from zero.
        const auto scaled = (double) logoImage.getHeight() * logoWidth / (double) logoImage.getWidth();
        // The logo height follows the image's aspect ratio at width 122 and is at least 1. For
        // example, a 244×100 image gives 50, and the labels then start at 50 + 74 = 124.
        const int logoHeight = juce::jmax (1, (int) std::lround (scaled));
        logoButton.setBounds (logoX, logoY, logoWidth, logoHeight);
        y = logoHeight + labelsBelowLogo;
    }

    startLabel.setBounds (labelX, y, labelWidth, labelHeight);
    // The three section labels sit 32 apart: starting at y 35 they land at 35, 67 and 99.
    chordsLabel.setBounds (labelX, y + labelStep, labelWidth, labelHeight);
    packagesLabel.setBounds (labelX, y + 2 * labelStep, labelWidth, labelHeight);
    // Export and Settings are anchored to the bottom edge: in a 469-high bar they sit at 383 and
    // 415.
    exportLabel.setBounds (labelX, h - exportFromBottom, labelWidth, labelHeight);
    settingsLabel.setBounds (labelX, h - settingsFromBottom, labelWidth, labelHeight);
}

void AlverineSideBarComponent::actionListenerCallback (const juce::String& message)
{
    if (message == GeneratorModel::pageIndexMessage)
        setLabelStates();
}

void AlverineSideBarComponent::setLabelStates()
{
    const int page = generatorModel->currentPageIndex;
    startLabel.setActivityState (page == 0 ? 1 : 0);
    chordsLabel.setActivityState (page == 1 ? 1 : 0);
    // Packages is lit, and Export is shown, on page 2 and also on page 3 or any other index.
    packagesLabel.setActivityState (page != 0 && page != 1 ? 1 : 0);
    exportLabel.setVisible (page != 0 && page != 1);
}

GeneratorViewWrapperComponent* AlverineSideBarComponent::findGeneratorView() const
{
    // Walks up the ancestors, looks only at each one's direct children, and returns the first
    // generator view it finds; inside the holder that is this bar's sibling.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        for (auto* child : ancestor->getChildren())
            if (auto* view = dynamic_cast<GeneratorViewWrapperComponent*> (child))
                return view;

    return nullptr;
}

void AlverineSideBarComponent::labelClicked (int target)
{
    auto* generator = generatorModel;
    const int current = generator->currentPageIndex;

    // A click on the current page's label does nothing.
    if (target == current)
        return;

    // The view may be null; findDescendantComponent returns null for a null start, so the lookups
    // below then do nothing.
    auto* view = findGeneratorView();

    if (current == 2)
    {
        auto* tileList = findDescendantComponent<GeneratorMainComponent> (view);

        // Going from the preset page to the chord editor first starts the edit through the preset
        // side bar.
        if (target == 1)
            if (auto* presetSideBar = findDescendantComponent<ModificatorComponentsHolder> (tileList))
                presetSideBar->editChordProgressionButtonClicked();

        // The preset page is left once its render has ended; the click returns at once.
        // "Edit chords" above waits the same way, so it keeps the chords before this runs.
        generator->callWhenIdle ([generator, target] { generator->setCurrentPageIndex (target); });
        return;
    }

    if (current == 1)
    {
        if (auto* editor = findDescendantComponent<ChordProgressionEditComponent> (view))
        {
            if (target == 2)
            {
                // If confirmChordEditor is unset, the chord editor's OK is skipped and the page
                // still switches to the target.
                if (confirmChordEditor)
                    confirmChordEditor (*editor);
            }
            else
            {
                // Going Home from the chord editor recomputes the progression's reference string
                // before the switch to page 0.
                generator->chordProgressionModel.calculateChordProgressionReferenceStringForEdit (true);
                generator->setCurrentPageIndex (0);
            }
        }
    }

    // This is reached from every page except 2, including after the chord-editor branch above.
    generator->setCurrentPageIndex (target);
}

void AlverineSideBarComponent::exportClicked()
{
    // The preset page stays a hidden child of the view on other pages, so from the package browser
    // too the export goes through it. With no view, nothing happens.
    auto* tileList = findDescendantComponent<GeneratorMainComponent> (findGeneratorView());

    if (auto* presetSideBar = findDescendantComponent<ModificatorComponentsHolder> (tileList))
        presetSideBar->exportMidiFilesButtonClicked();
}

void AlverineSideBarComponent::clickOnSettings()
{
    GeneratorSettingsMenu::show (*pluginModel, false, this);
}

juce::String AlverineSideBarComponent::aboutTitle() const
{
    // For example, identity "X" gives "About X v" followed by the version string.
    return "About " + pluginModel->productIdentity() + " v" + TONALYX_VERSION_STRING;
}

juce::String AlverineSideBarComponent::aboutText() const
{
    // The header depends on whether the plug-in runs as an Audio Unit or a VST3, and the maker
    // notice and site address follow on the next line.
    return BuildInfo::aboutHeader (pluginModel->isAudioUnitWrapper, pluginModel->isVst3Wrapper)
         + BuildInfo::makerNotice + "\n" + PluginModel::makerSiteUrl ({});
}

void AlverineSideBarComponent::showAboutBox()
{
    // Asynchronous: the click returns at once, and the box is shown over the editor held in
    // editorHooks.
    UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, aboutTitle(), aboutText(), "OK",
                                                pluginModel->editorHooks.editor);
}
