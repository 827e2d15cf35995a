/*
 * Builds the chooser page and lays it out: the info labels, the generate, import, load and back
 * buttons, a settings button and the MIDI drop area, each wired to the chord-progression model or
 * to a dialog. The constructor hides some parts for the Alverine identity and then calls
 * setDisplayFromModel. That call refreshes the recent names and decides which buttons are visible,
 * and resized stacks only the visible ones. Help and about texts go through UserInteraction as a
 * modal window or an async message box. A help window's link button opens a site URL through the
 * result callback.
 */
#include "ui/generator/choosepage/ChordProgressionChooseComponent.h"

#include "chords/ChordProgressionModel.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "tools/BuildInfo.h"
#include "tools/Tools.h"
#include "tools/UserInteraction.h"
#include "ui/generator/sidebar/GeneratorSettingsMenu.h"
#include "ui/generator/sidebar/ModificatorComponentsHolder.h"
#include "ui/shared/EmbeddedIcons.h"
#include "ui/shared/ModalWindowComponent.h"
#include "ui/shared/Palette.h"

namespace
{
// A help text in a label above a row of buttons: a link button (result 1) and "Close" (0).
class HelpWindowContent : public ModalWindowComponent
{
public:
    // The label fills width × height, and the two 200 px buttons sit 8 px below it, one on each
    // side of the centre with a 20 px gap between them. The 46 px added to the height is 8 + 30 +
    // 8. For width 450 the link is at x 15 and Close at x 235.
    HelpWindowContent (const juce::String& text, juce::Justification justification, int width, int height,
                       const juce::String& linkButtonText)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setFont (juce::Font (16.0f));
        label.setBorderSize ({ 2, 2, 2, 2 });
        label.setBounds (0, 0, width, height);
        addAndMakeVisible (label);

        link.setButtonText (linkButtonText);
        // 1 is the only result for which showHelpWindow's callback opens the URL.
        link.onClick = [this] { closeWindow (1); };
        close.onClick = [this] { closeWindow (0); };
        link.setBounds (width / 2 - 210, height + 8, 200, 30);
        close.setBounds (width / 2 + 10, height + 8, 200, 30);
        addAndMakeVisible (link);
        addAndMakeVisible (close);
        setSize (width, height + 46);
    }

    juce::Label label;
    juce::TextButton link, close { "Close" };
};

// The content's ownership moves into the request, and the window is anchored on the editor. The
// URL is captured by value, so the callback keeps its own copy after this returns.
void showHelpWindow (PluginModel& model, const juce::String& title, std::unique_ptr<HelpWindowContent> content,
                     const juce::String& url)
{
    UserInteraction::ModalWindowRequest request;
    request.title = title;
    request.content = std::move (content);
    request.owner = model.editorHooks.editor;
    UserInteraction::get().showModalWindow (std::move (request), [url] (int result)
    {
        // Any other result, including 0 from Close, opens nothing.
        if (result == 1)
            UserInteraction::get().openUrl (juce::URL (url));
    });
}
}

ChordProgressionChooseComponent::ChordProgressionChooseComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      chordProgressionModel (&model->generatorModel->chordProgressionModel),
      midiDropArea (model)
{
    // With the Alverine identity, the version label and the settings button stay hidden. Each is
    // set visible or not before addChildComponent, which keeps that state.
    const bool alverine = pluginModel->isAlverineIdentity;

    versionInformationLabel.setName ("versionInformationLabel");
    versionInformationLabel.setColour (juce::Label::backgroundColourId, Palette::ChordChooser::versionLabelBackground);
    versionInformationLabel.setJustificationType (juce::Justification::centred);
    versionInformationLabel.setVisible (! alverine);
    addChildComponent (versionInformationLabel);
    // The page hears the label's mouse events so that mouseUp can open the about box. The
    // destructor removes this listener again.
    versionInformationLabel.addMouseListener (this, false);

    infoMainLabel.setName ("infoMainLabel");
    infoMainLabel.setText ("Pick one of these options to load a chord progression:", juce::dontSendNotification);
    infoMainLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (infoMainLabel);
    infoMainLabel.addMouseListener (this, false);

    infoExtraLabel.setName ("infoExtraLabel");
    // The host type is checked once, here, and the text is not changed later.
    infoExtraLabel.setButtonText (hostNeedsSetupInstructions() ? "Please read: MIDI import requirements and instructions for this host"
                                                   : "Please read: MIDI import requirements");
    infoExtraLabel.underline = true;
    infoExtraLabel.onClick = [this] { showImportRequirements(); };
    addAndMakeVisible (infoExtraLabel);

    info2ExtraLabel.setName ("info2ExtraLabel");
    info2ExtraLabel.setButtonText ("How to make your own presets");
    info2ExtraLabel.underline = true;
    info2ExtraLabel.onClick = [this] { showHowToMakePresets(); };
    // Shown only for the Ovidane or Alverine identity. resized reads this visibility to shift the
    // button block upward.
    info2ExtraLabel.setVisible (pluginModel->isOvidaneOrAlverine);
    addChildComponent (info2ExtraLabel);

    // The colour comes from the plug-in's colour variables, with the palette value as the default.
    const auto buttonColour = pluginModel->getColourVariable (Palette::ChordChooser::buttonsVariable,
                                                              Palette::ChordChooser::buttonsDefault);

    // Only the three main buttons get this colour. The back button keeps its default look.
    for (auto* b : { &generateChordProgressionButton, &loadChordProgressionButton, &importMidiChordsButton })
    {
        b->setColour (juce::TextButton::buttonColourId, buttonColour);
        addAndMakeVisible (*b);
    }

    // Starts hidden until setDisplayFromModel finds a transformed sequence with events.
    addChildComponent (backToExistingChordsButton);

    loadChordProgressionButton.onClick = [this] { generalLoadButtonClicked(); };
    generateChordProgressionButton.onClick = [this]
    { chordProgressionModel->letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus(); };
    importMidiChordsButton.onClick = [this] { loadMidiFileButtonClicked(); };
    backToExistingChordsButton.onClick = [this] { chordProgressionModel->transformedChordProgressionIsOK(); };

    cogImage = EmbeddedIcons::create (ModificatorComponentsHolder::cogIcon);
    settingsButton.setImages (cogImage.get());
    settingsButton.setColour (juce::DrawableButton::backgroundColourId, Palette::ChordChooser::settingsButton);
    settingsButton.setColour (juce::TextButton::buttonColourId, Palette::ChordChooser::settingsButton);
    settingsButton.onClick = [this] { clickOnSettings(); };
    settingsButton.setVisible (! alverine);
    addChildComponent (settingsButton);

    setVersionInformationLabelText();

    addAndMakeVisible (midiDropArea);

    // Runs last, so the button visibility, and through it the layout, matches the model from the
    // start.
    setDisplayFromModel();
}

ChordProgressionChooseComponent::~ChordProgressionChooseComponent()
{
    // Resetting the choosers ends any open dialog while the page is still whole. Their callbacks
    // capture this, so they must not run afterwards.
    versionInformationLabel.removeMouseListener (this);
    infoMainLabel.removeMouseListener (this);
    midiFileChooser.reset();
    converterChooser.reset();
}

bool ChordProgressionChooseComponent::hostNeedsSetupInstructions() const
{
    // The model stores the host type as an int, so the enum is cast for the comparison.
    return pluginModel->hostType == (int) juce::PluginHostType::FruityLoops;
}

void ChordProgressionChooseComponent::setVersionInformationLabelText()
{
    versionInformationLabel.setText (pluginModel->productIdentity() + " v" + TONALYX_VERSION_STRING,
                                     juce::dontSendNotification);
}

void ChordProgressionChooseComponent::setDisplayFromModel()
{
    recentChordProgressionNames.clear();
    const auto names = ChordProgressionModel::getListOfLastChordProgressions();

    // Copies the model's list in reverse order, so [a, b, c] becomes [c, b, a] and the last entry
    // is listed first in the load menu.
    for (int i = names.size(); --i >= 0;)
        recentChordProgressionNames.add (names[i]);

    // The Alverine identity never shows the back button, so its layout is never changed here.
    if (! pluginModel->isAlverineIdentity)
    {
        const bool showBack = chordProgressionModel->transformedSequence.getNumEvents() > 0;

        // resized is called only when the visibility actually flips, because the row count and the
        // vertical offset depend on it.
        if (showBack != backToExistingChordsButton.isVisible())
        {
            backToExistingChordsButton.setVisible (showBack);
            resized();
        }
    }

    // Shown only when the generator has at least one algorithm name to offer.
    generateChordProgressionButton.setVisible (! chordProgressionModel->generator.algorithmNames.isEmpty());
}

// Stacks the visible buttons in a column at x 183 and gives the drop area beside it the same top
// and height as the column. The whole block moves up when the back button or the second link adds
// rows below.
void ChordProgressionChooseComponent::resized()
{
    const bool back = backToExistingChordsButton.isVisible();
    const bool secondLink = info2ExtraLabel.isVisible();

    // With no back button and no second link the offset is -14. With the back button only it is
    // -30, with the second link only -29, and with both -54. y0 therefore runs from 302 to 342.
    const int top = (back ? -30 : -14) + (secondLink ? (back ? -24 : -15) : 0);
    const int y0 = 356 + top;
    // Rows are 26 px tall. The gap is 5 px when the back button is shown and 6 px otherwise, so
    // the step is 31 or 32.
    const int gap = back ? 5 : 6;
    const int step = 26 + gap;

    int row = 0;

    // Hidden buttons take no row, so the visible ones close up in this order.
    for (auto* b : { &generateChordProgressionButton, &importMidiChordsButton, &loadChordProgressionButton })
        if (b->isVisible())
            b->setBounds (183, y0 + step * row++, 258, 26);

    // Placed in the row after the visible buttons. Its bounds are set even while hidden, so it
    // lands in place when shown.
    backToExistingChordsButton.setBounds (183, y0 + step * row, 258, 26);

    const int n = row + (back ? 1 : 0);
    // The height covers n rows and n - 1 gaps. With three buttons plus the back button, n = 4 and
    // the height is 26·4 + 5·3 = 119.
    const int height = 26 * n + gap * (n - 1);

    midiDropArea.setBounds (468, y0, 258, height);
    // The two links sit below the last row, 8 px and 33 px under y0 + n·step.
    infoExtraLabel.setBounds (226, y0 + n * step + 8, 448, 25);
    info2ExtraLabel.setBounds (226, y0 + n * step + 33, 448, 25);
    infoMainLabel.setBounds (26, y0 - 39, 848, 25);
    // The label is 198 px wide at getWidth() - 212, so its right edge stays 14 px from the page
    // edge, matching the settings button's left margin.
    versionInformationLabel.setBounds (getWidth() - 212, 14, 198, 25);
    settingsButton.setBounds (14, 14, 32, 25);
}

void ChordProgressionChooseComponent::mouseUp (const juce::MouseEvent& e)
{
    // Both labels forward their mouse events here, but only the version label's name matches. A
    // click on the main label therefore does nothing.
    if (e.eventComponent != nullptr && e.eventComponent->getName() == versionInformationLabel.getName())
        showAboutBox();
}

void ChordProgressionChooseComponent::clickOnSettings()
{
    GeneratorSettingsMenu::show (*pluginModel, false, this);
}

void ChordProgressionChooseComponent::showAboutBox()
{
    // Assembled from the build information for the current wrapper, the maker notice and the
    // maker's site URL with an empty path. It is shown without blocking and parented to the
    // editor.
    const auto message = BuildInfo::aboutHeader (pluginModel->isAudioUnitWrapper, pluginModel->isVst3Wrapper)
                       + BuildInfo::makerNotice + " " + PluginModel::makerSiteUrl ({});

    UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon,
                                                juce::String ("About v") + TONALYX_VERSION_STRING,
                                                message, "OK", pluginModel->editorHooks.editor);
}

void ChordProgressionChooseComponent::showImportRequirements()
{
    auto text = juce::String ("When you import a MIDI chord file, it should look like this:      \n\n")
              + "1) Contains only chords, no melodies.\n"
              + "2) Contains only one MIDI channel with data.\n"
              + "3) All notes are quantized to 16th notes.\n"
              + "4) Recommended: Dedicated bass notes.";

    // Every other host gets a plain message box with the four rules only.
    if (! hostNeedsSetupInstructions())
    {
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "MIDI import requirements", text,
                                                    "OK", pluginModel->editorHooks.editor);
        return;
    }

    const auto videoUrl = PluginModel::makerSiteUrl ("setup-video-host");
    // The URL is written into the text as well, and the window's link button opens the same URL
    // through the modal result.
    text << "\n\nThis host and the Quorvels:\n"
         << "Please turn on Song Mode in this host and set the 'allow keystrokes' option in the plug-in settings to "
            "'don't allow'. I recommend having at least one pattern of 4 or 8 bars length in your song.\n\n"
         << "Watch the short setup video (1 minute) to see all steps at a glance.\n"
         << "-> " << videoUrl;

    // A 450 × 300 label with left-aligned text gives a 450 × 346 window.
    showHelpWindow (*pluginModel, "MIDI import + host settings",
                    std::make_unique<HelpWindowContent> (text, juce::Justification::centredLeft, 450, 300,
                                                         "Watch short setup video"),
                    videoUrl);
}

void ChordProgressionChooseComponent::showHowToMakePresets()
{
    const auto productUrl = PluginModel::makerSiteUrl ("tonalyx");
    const auto text = juce::String ("You can use the plug-in Tonalyx to create your own presets. Here's how:      \n\n")
                    + "1) Download Tonalyx at " + productUrl + "\n"
                    + "2) Create a preset and save it in the Tonalyx presets folder.\n"
                    + "3) Restart " + pluginModel->productIdentity() + ". Your preset is in the list now.\n"
                    + "\n\nPlease consult the manual for more infos.";

    // A 520 × 150 label with centred text gives a 520 × 196 window.
    showHelpWindow (*pluginModel, "How to make your own presets",
                    std::make_unique<HelpWindowContent> (text, juce::Justification::centred, 520, 150, "Get Tonalyx"),
                    productUrl);
}
