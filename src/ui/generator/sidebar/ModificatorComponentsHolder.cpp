/*
 * Runs the generator's side bar: chord buttons, export, playback progress, a gain knob, a settings
 * cog, optional search and swing panels stacked at the top, and an optional package picture
 * between the panels and the button row. In the other identity the button row and knob are added
 * hidden. The holder listens to the generator's action messages and refreshes everything in
 * setDisplayFromModel. Button clicks are deferred through callWhenIdle and guarded by a
 * SafePointer, so a holder deleted in the meantime is skipped. resized stacks the panels and
 * records panelsBottom, which paint and the package layout read afterwards.
 */
#include "ui/generator/sidebar/ModificatorComponentsHolder.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderExecutor.h"
#include "model/PageModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "tools/Tools.h"
#include "tools/PictureFile.h"
#include "tools/UserInteraction.h"
#include "ui/generator/packages/PackageCoverPicture.h"
#include "ui/generator/panels/SwingAndOctavePanel.h"
#include "ui/generator/panels/TagSearchPanel.h"
#include "ui/generator/sidebar/GeneratorSettingsMenu.h"
#include "ui/shared/Palette.h"
#include "ui/shared/EmbeddedIcons.h"

ModificatorComponentsHolder::ModificatorComponentsHolder (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      playbackDisplay (model)
{
    const bool alverine = pluginModel->isAlverineIdentity;
    // In the other identity the row controls become children but stay hidden; elsewhere they show
    // at once.
    const auto addChild = [this, alverine] (juce::Component& c)
    {
        if (alverine)
            addChildComponent (c);
        else
            addAndMakeVisible (c);
    };

    editChordsButton.onClick = [this] { editChordProgressionButtonClicked(); };
    editChordsButton.setColour (juce::TextButton::buttonColourId, Palette::GeneratorSideBar::editChordsButton);
    editChordsLookAndFeel.leftColour = Palette::GeneratorSideBar::editChordsLeft;
    editChordsLookAndFeel.rightColour = Palette::GeneratorSideBar::editChordsRight;
    editChordsButton.setLookAndFeel (&editChordsLookAndFeel);
    addChild (editChordsButton);

    changeChordsButton.onClick = [this] { changeChordsButtonClicked(); };
    changeChordsLookAndFeel.leftColour = Palette::GeneratorSideBar::changeChordsLeft;
    changeChordsLookAndFeel.rightColour = Palette::GeneratorSideBar::changeChordsRight;
    changeChordsButton.setLookAndFeel (&changeChordsLookAndFeel);
    changeChordsButton.setColour (juce::TextButton::buttonColourId, Palette::GeneratorSideBar::changeChordsButton);
    addChild (changeChordsButton);

    exportButton.onClick = [this] { exportMidiFilesButtonClicked(); };
    // The other identity keeps the export button hidden, because setDisplayFromModel applies this
    // flag on every refresh.
    showExportButton = ! alverine;
    addChild (exportButton);

    addChild (playbackDisplay);
    playbackDisplay.startTimer (PlaybackDisplayComponent::startIntervalMs);

    gainSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The knob sweeps from 1.2π to 2.8π, which is 288 degrees, and stops at both ends.
    gainSlider.setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
    gainSlider.setRange (0.0, 1.0, 0.01);
    gainSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Loaded without notification, so the initial value is not written straight back to the synth.
    gainSlider.setValue (pluginModel->synthAudioSource->volumeGain, juce::dontSendNotification);
    gainSlider.onValueChange = [this]
    {
        // The audio thread ramps to volume x the sound's own gain.
        auto& synth = *pluginModel->synthAudioSource;
        synth.volumeGain = (float) gainSlider.getValue();
        // The new volume is stored before the gain target is recomputed, so the target includes
        // it.
        synth.updateOutputGainTarget();
    };
    gainSlider.setColour (juce::Slider::rotarySliderFillColourId, Palette::GeneratorSideBar::gainFill);
    gainSlider.setColour (juce::Slider::rotarySliderOutlineColourId, Palette::GeneratorSideBar::gainOutline);
    gainSlider.setColour (juce::Slider::thumbColourId, Palette::GeneratorSideBar::gainThumb);
    addChild (gainSlider);

    gainLabel.setJustificationType (juce::Justification::centredBottom);
    gainLabel.setFont (juce::Font (11.2f, juce::Font::plain));
    gainLabel.setColour (juce::Label::textColourId, Palette::GeneratorSideBar::gainLabelText);
    addChild (gainLabel);

    cogImage = EmbeddedIcons::create (cogIcon);
    settingsButton.setImages (cogImage.get());
    settingsButton.onClick = [this] { settingsButtonClicked(); };
    addChild (settingsButton);

    // Panels come first, so the package field is added on top of them in z-order.
    addPanels();
    setUpPackageField();

    // The holder accepts keyboard focus.
    setWantsKeyboardFocus (true);
    // The destructor removes this listener, and it does so first.
    generatorModel->addActionListener (this);
}

ModificatorComponentsHolder::~ModificatorComponentsHolder()
{
    generatorModel->removeActionListener (this);
    // The buttons are detached before the look-and-feel members they point to are destroyed.
    editChordsButton.setLookAndFeel (nullptr);
    changeChordsButton.setLookAndFeel (nullptr);
    panels.clear (true);
}

void ModificatorComponentsHolder::addPanels()
{
    // Each panel gets this width value, which defaults to 0 when the variable is unset.
    const int width = pluginModel->getIntVariable ("modificatorPanelWidth", 0);

    const auto add = [this] (ModificatorPanel* panel)
    {
        addAndMakeVisible (panel);
        panels.add (panel);
    };

    // Each panel exists only when its variable is exactly 1. Adding search before swing fixes
    // their top-to-bottom order in resized.
    if (pluginModel->getIntVariable ("showTagSearchField", 0) == 1)
        add (new ModificatorPanel (pluginModel, "Search", width, new TagSearchPanel (pluginModel, this)));

    if (pluginModel->getIntVariable ("showSwingAndOctaveField", 0) == 1)
    {
        // The title names the input choice only when the external input field is shown.
        const auto title = pluginModel->getIntVariable ("showExternalInputChoiceField", 0) == 1
                               ? "Octave settings, swing, speed, and input"
                               : "Octave settings, swing, and speed";
        add (new ModificatorPanel (pluginModel, title, width, new SwingAndOctavePanel (pluginModel)));
    }
}

void ModificatorComponentsHolder::setUpPackageField()
{
    packageInfoLabel.setName ("packageInfoLabel");
    packageInfoLabel.setColour (juce::Label::backgroundColourId, Palette::GeneratorSideBar::packageLabelBackground);
    packageInfoLabel.setColour (juce::Label::textColourId, Palette::GeneratorSideBar::packageLabelText);
    packageInfoLabel.setJustificationType (juce::Justification::centred);
    packageInfoLabel.setText ("Active package", juce::dontSendNotification);
    packageInfoLabel.setFont (juce::Font (13.2f, juce::Font::plain));

    packageButton.onClick = [this] { packageButtonClicked(); };
    packageButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    packageButton.setTooltip ("Click here to view all packages.");

    // The label and button are configured either way, but only become visible here; resized and
    // setDisplayFromModel use packageButton.isVisible() as the sign that this field is on.
    if (pluginModel->getIntVariable ("showPackageField", 0) != 1)
        return;

    const auto underlay = PictureFile::loadCached (dataFolder().getChildFile ("underThePackages.png"));
    packageUnderlay.setImage (underlay);

    // A missing underlay image leaves its component hidden, while the button and label still show.
    if (underlay.isValid())
        addAndMakeVisible (packageUnderlay);
    else
        addChildComponent (packageUnderlay);

    addAndMakeVisible (packageButton);
    addAndMakeVisible (packageInfoLabel);
    // The underlay and label let clicks through, so the whole picture area reaches packageButton.
    packageUnderlay.setInterceptsMouseClicks (false, false);
    packageInfoLabel.setInterceptsMouseClicks (false, false);
}

juce::File ModificatorComponentsHolder::dataFolder() const
{
    return Tools::getBaseDirectory (pluginModel->productIdentity(), false).getChildFile ("data");
}

//==============================================================================
void ModificatorComponentsHolder::paint (juce::Graphics& g)
{
    // The band runs from bandTop to 2 pixels past the lowest panel; it is painted only when
    // resized has made that height positive.
    const int bandHeight = panelsBottom - bandTop + 2;

    if (bandHeight > 0)
    {
        g.setColour (pluginModel->getColourVariable ("cModificatorComponentsHolder"));
        g.fillRect (0, bandTop, getWidth(), bandHeight);
    }
}

void ModificatorComponentsHolder::resized()
{
    const int w = getWidth(), h = getHeight();
    const int rowY = h - rowOffsetFromBottom;
    // With the export button, the row starts at 83 with chord buttons 105 wide and the knob at w -
    // 46. Without it, the row is centred: for w = 378, x0 = 43, the edit button sits at 154 with
    // width 97, the cog at 255, and the knob at w - 67.
    int x0 = 83, b = 105, a = 12;

    if (showExportButton)
        exportButton.setBounds (14, rowY, 65, rowHeight);
    else
    {
        x0 = w / 2 - 146;
        b = 107;
        a = -9;
    }

    changeChordsButton.setBounds (x0, rowY, b, rowHeight);
    editChordsButton.setBounds (x0 + b + 4, rowY, b - 10, rowHeight);
    settingsButton.setBounds (x0 + 2 * b - 2, rowY, rowHeight, rowHeight);
    gainSlider.setBounds (w + a - 58, h - 46, 33, 33);
    gainLabel.setBounds (w + a - 58, h - 14, 33, 11);

    int y = 0;
    // Starting at -panelGap means that, with no panels, the playback display lands at y = 0.
    panelsBottom = -panelGap;

    for (auto* panel : panels)
    {
        // A panel's height is its content height plus an extra margin, which is larger for titled
        // panels.
        const int panelHeight = panel->contentHeight + (panel->title.isEmpty() ? untitledPanelExtra : titledPanelExtra);
        panel->setBounds (0, y, w, panelHeight);
        panelsBottom = y + panelHeight;
        y = panelsBottom + panelGap;
    }

    bandTop = 0;
    playbackDisplay.setBounds (0, panelsBottom + panelGap, w,
                               pluginModel->getIntVariable ("cModificatorPanelProgressBarHeight", 3));

    if (packageButton.isVisible())
    {
        const int packageX = pluginModel->getIntVariable ("packageStartX", 53);
        const int packageW = pluginModel->getIntVariable ("packageWidth", 267);
        const int packageH = pluginModel->getIntVariable ("packageHeight", 96);
        const int underH = pluginModel->getIntVariable ("underPackageHeight", 200);
        int packageTop = pluginModel->getIntVariable ("packageStartY", 0);
        int underTop = pluginModel->getIntVariable ("underPackageStartY", 239);

        // A packageStartY of 0 means the picture is centred between the panels and the row. For
        // rowY = 600 and panelsBottom = 200, the centre line is 390, so the picture starts at 342
        // and the underlay at 290.
        if (packageTop == 0)
        {
            const int centreLine = (rowY + panelsBottom) / 2 - 10;
            packageTop = centreLine - packageH / 2;
            underTop = centreLine - underH / 2;
        }

        packageUnderlay.setBounds (pluginModel->getIntVariable ("underPackageStartX", 0), underTop,
                                   pluginModel->getIntVariable ("underPackageWidth", 378), underH);
        packageButton.setBounds (packageX, packageTop, packageW, packageH);
        // The label is centred under the picture and overlaps its bottom by 4 pixels.
        packageInfoLabel.setBounds (packageX + (packageW - packageLabelWidth) / 2, packageTop + packageH - 4,
                                    packageLabelWidth, packageLabelHeight);
    }

    // The band in paint depends on panelsBottom, which has just changed.
    repaint();
}

//==============================================================================
void ModificatorComponentsHolder::actionListenerCallback (const juce::String& message)
{
    setDisplayFromModel (message);
}

void ModificatorComponentsHolder::setDisplayFromModel (const juce::String& message)
{
    // Refreshes the knob from the synth without notification, so the knob does not write back.
    gainSlider.setValue (pluginModel->synthAudioSource->volumeGain, juce::dontSendNotification);
    playbackDisplay.repaint();

    for (auto* panel : panels)
        if (panel->content != nullptr)
            panel->content->setDisplayFromModel (message);

    // Applied on every refresh, which keeps the export button hidden in the other identity.
    exportButton.setVisible (showExportButton);

    const auto& active = generatorModel->activePackageName;

    // The picture is rebuilt only when the field is shown and a non-empty active package name
    // differs from the last one handled.
    if (packageButton.isVisible() && active.isNotEmpty() && active != lastShownPackageName)
        showPackagePicture (active);
}

void ModificatorComponentsHolder::showPackagePicture (const juce::String& packageName)
{
    auto* browser = generatorModel->packageBrowserModel.get();

    if (browser == nullptr)
        return;

    // The browser looks the name up among its packages; a package's cover is found
    // inside its own folders only. A name that no package bears focuses none (the browser
    // still remembers the last one, which is not shown again).
    browser->setFocusedPackageName (packageName);

    // isFocused guards against a stale focusedPackage left over from an earlier name that matched.
    if (auto* package = browser->focusedPackage; package != nullptr && package->isFocused)
    {
        auto picture = PackageCoverPicture::make (*package);
        const auto overlay = PictureFile::loadCached (dataFolder().getChildFile ("packageOverlay.png"));

        // The overlay is drawn onto a transparent copy the size of the cover, so any part of the
        // overlay beyond the cover is cut off.
        if (overlay.isValid() && picture.isValid())
        {
            juce::Image combined (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
            juce::Graphics g (combined);
            g.drawImageAt (picture, 0, 0);
            g.drawImageAt (overlay, 0, 0);
            picture = combined;
        }

        packageImage = std::make_unique<juce::DrawableImage> (picture);
        packageButton.setImages (packageImage.get());
    }

    // The name is recorded even when no package matched, so the lookup is not repeated until the
    // active name changes.
    lastShownPackageName = packageName;
}

//==============================================================================
void ModificatorComponentsHolder::exportMidiFilesButtonClicked()
{
    // Deferred until the generator is idle; the SafePointer skips the work if the holder was
    // deleted in the meantime.
    generatorModel->callWhenIdle ([safeThis = SafePointer<ModificatorComponentsHolder> (this)]
    {
        if (safeThis == nullptr)
            return;

        // Developer mode offers a menu of export and import actions instead of the plain export.
        if (safeThis->pluginModel->devMode)
            safeThis->showDeveloperExportMenu();
        else
            safeThis->generatorModel->exportAllPatchesToDirectory ({});
    });
}

void ModificatorComponentsHolder::showDeveloperExportMenu()
{
    juce::PopupMenu menu;
    int id = 1;
    // Gives items ids counting up from 1, since each item is told apart only by its action.
    const auto add = [&menu, &id] (const juce::String& text, std::function<void()> action)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id++;
        item.action = std::move (action);
        menu.addItem (std::move (item));
    };

    auto* generator = generatorModel;
    auto* model = pluginModel;
    add ("Standard export", [generator] { generator->exportAllPatchesToDirectory ({}); });
    menu.addSeparator();
    add ("Get calculated patches data", [generator] { generator->copyCalculatedPatchesDataToClipboard(); });
    add ("Add Tonalyx package (Import package)", [model] { model->loadPage (nullptr, -1); });
    add ("Add Tonalyx package (Paste from clipboard)", [safeThis = SafePointer<ModificatorComponentsHolder> (this)]
    {
        if (safeThis != nullptr)
            safeThis->pastePackagesFromClipboard();
    });

    const auto mouse = juce::Desktop::getMousePosition();
    // Falls back to this holder when the model knows no editor.
    auto* target = pluginModel->editorHooks.editor != nullptr ? pluginModel->editorHooks.editor : static_cast<juce::Component*> (this);
    UserInteraction::get().showPopupMenu (menu, juce::PopupMenu::Options()
                                                    .withTargetComponent (target)
                                                    .withMinimumWidth (100)
                                                    .withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 }));
}

void ModificatorComponentsHolder::pastePackagesFromClipboard()
{
    auto& generator = *generatorModel;

    // A render may hold a preset that is about to go, and the preview the active one.
    generator.renderExecutor->cancelAndWait();
    // Playback stops and the active preset is cleared before the list is emptied, so nothing
    // refers to presets the import may replace.
    generator.cleanUpPlayback();
    generator.setActivePatchModel (nullptr, false);
    generator.sendMessageIfEnabled (GeneratorModel::clearListMessage);

    {
        // The scoped block destroys the scratch page before the preset list is reloaded.
        PageModel scratch (pluginModel, scratchPageIndex);
        LoadSave::handleTvlString (&scratch, UserInteraction::get().getTextFromClipboard(), true);
    }

    // Reloads the list, which now includes the imported packages, then asks listeners to rebuild
    // it.
    generator.loadFullListOfPatches();
    generator.sendMessageIfEnabled (GeneratorModel::recreateListMessage);
}

void ModificatorComponentsHolder::editChordProgressionButtonClicked()
{
    generatorModel->callWhenIdle ([safeThis = SafePointer<ModificatorComponentsHolder> (this)]
    {
        if (safeThis == nullptr)
            return;

        auto& generator = *safeThis->generatorModel;
        auto& chords = generator.chordProgressionModel;
        // The current chord data is saved as the reference string before the page index changes.
        chords.referenceStringForEdit = chords.getChordProgressionDataString();
        generator.setCurrentPageIndex (1);
    });
}

void ModificatorComponentsHolder::changeChordsButtonClicked()
{
    generatorModel->callWhenIdle ([safeThis = SafePointer<ModificatorComponentsHolder> (this)]
    {
        if (safeThis != nullptr)
            safeThis->generatorModel->setCurrentPageIndex (0);
    });
}

void ModificatorComponentsHolder::settingsButtonClicked()
{
    generatorModel->callWhenIdle ([safeThis = SafePointer<ModificatorComponentsHolder> (this)]
    {
        if (safeThis != nullptr)
            GeneratorSettingsMenu::show (*safeThis->pluginModel, true, safeThis);
    });
}

void ModificatorComponentsHolder::packageButtonClicked()
{
    // The browser is focused on the active package at once, without waiting for idle, before the
    // page index changes.
    if (auto* browser = generatorModel->packageBrowserModel.get())
        browser->setFocusedPackageName (generatorModel->activePackageName);

    generatorModel->setCurrentPageIndex (3);
}
