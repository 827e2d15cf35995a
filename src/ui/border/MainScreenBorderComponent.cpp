/*
 * Builds the top bar's controls, keeps their toggle and visibility states in step with the model
 * and preview synth, and lays them out. Each click handler writes to the model or synth and then
 * calls setDisplayFromModel. Model and synth messages lead to the same call, so every refresh
 * reads all state back. The page buttons and main-screen buttons each sit in a radio group and are
 * set without notification. The sound icon is rebuilt only when its kind changes.
 */
#include "ui/border/MainScreenBorderComponent.h"

#include "core/PluginModel.h"
#include "sound/SynthAudioSource.h"
#include "ui/border/MidiDragDropComponent.h"
#include "ui/shared/EmbeddedIcons.h"
#include "ui/shared/Palette.h"

namespace
{
constexpr int numPageButtons = 12;
constexpr int margin = 22;
// margin is the gap kept at both ends of the bar, and pageButtonWidth is the most each page button
// gets.
constexpr int pageButtonWidth = 28;
}

MainScreenBorderComponent::MainScreenBorderComponent (PluginModel* m) : model (m)
{
    for (int i = 0; i < numPageButtons; ++i)
    {
        auto* button = pageButtons.add (new juce::TextButton (juce::String (i + 1)));
        addAndMakeVisible (button);
        // The framework also calls onClick of the button that the group turns off.
        button->onClick = [this, button, i]
        {
            if (! button->getToggleState())
                return;

            // The model is updated first, and then the display rereads it, so the group's toggles
            // end up matching the model.
            model->setCurrentPageNumber (i, false);
            setDisplayFromModel();
        };
        button->setClickingTogglesState (true);
        button->setRadioGroupId (pageRadioGroup);
        // The first button joins only on its right, the last only on its left and the rest on both
        // sides, so they draw as one strip.
        button->setConnectedEdges (i == 0 ? juce::Button::ConnectedOnRight
                                   : i == numPageButtons - 1 ? juce::Button::ConnectedOnLeft
                                   : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

        // Set without notification, so no onClick runs during construction.
        if (i == model->currentPageNumber)
            button->setToggleState (true, juce::dontSendNotification);
    }

    // soundIconKind starts at -1, so this first call builds the plain icon. The later call
    // switches to the chevron only when sound fonts exist.
    setSoundIcon (false);
    soundButton.setToggleable (true);
    soundButton.onClick = [this] { soundButtonClicked(); };
    addAndMakeVisible (soundButton);

    soundMenuButton.onClick = [this] { showSoundMenu(); };
    addAndMakeVisible (soundMenuButton);
    soundMenuButton.setAlpha (0.0f);    // invisible, yet it takes the clicks on the chevron

    if (hasSoundFonts())
        setSoundIcon (true);

    // resized dereferences midiDragArea, so it is created before setDisplayFromModel first lays
    // out the bar.
    midiDragArea = std::make_unique<MidiDragDropComponent> (*model->midiFileRecorder, model->getCallbackLock());
    addAndMakeVisible (*midiDragArea);

    // Captured by value per button: sequencer 0, presets 1, more 2, which matches the array order
    // in setDisplayFromModel.
    int mainScreenPage = 0;
    for (auto* button : { &sequencerButton, &presetsButton, &moreButton })
    {
        button->onClick = [this, button, mainScreenPage]
        {
            if (! button->getToggleState())
                return;

            model->setMainScreenPage (mainScreenPage);
            setDisplayFromModel();
        };
        addAndMakeVisible (button);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (mainScreenRadioGroup);
        ++mainScreenPage;
    }

    sequencerButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    presetsButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    moreButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // Sequencer starts on. setDisplayFromModel below then selects the model's page when it is 0 to
    // 2.
    sequencerButton.setToggleState (true, juce::dontSendNotification);

    versionLabel.setText (model->productIdentity() + " v" + TONALYX_VERSION_STRING, juce::dontSendNotification);
    versionLabel.setName ("versionInformationLabel");
    addAndMakeVisible (versionLabel);
    // The bar also receives the label's mouse events, so mouseDown sees clicks on the version
    // text. The destructor removes this listener.
    versionLabel.addMouseListener (this, false);

    // Registered after every control exists, because each callback refreshes all of them. The
    // destructor unregisters both.
    model->addActionListener (this);
    model->synthAudioSource->addActionListener (this);
    setDisplayFromModel();
}

MainScreenBorderComponent::~MainScreenBorderComponent()
{
    model->removeActionListener (this);
    model->synthAudioSource->removeActionListener (this);
    versionLabel.removeMouseListener (this);
}

bool MainScreenBorderComponent::hasSoundFonts() const
{
    return ! model->synthAudioSource->getAvailableSoundFontNames().isEmpty();
}

void MainScreenBorderComponent::setSoundIcon (bool withMenu)
{
    const int kind = withMenu ? 1 : 0;

    // When the kind is unchanged, nothing is rebuilt on a refresh.
    if (kind == soundIconKind)
        return;

    // If the icon cannot be created, soundIconKind stays as it was, so the next call tries again.
    if (auto icon = EmbeddedIcons::createWhite (withMenu ? EmbeddedIcons::loudspeakerMenu : EmbeddedIcons::loudspeaker))
    {
        soundButton.setButtonStyle (withMenu ? juce::DrawableButton::ImageOnButtonBackgroundOriginalSize
                                             : juce::DrawableButton::ImageOnButtonBackground);
        soundButton.setImages (icon.get());
        soundIconKind = kind;
    }
}

//==============================================================================
void MainScreenBorderComponent::setDisplayFromModel()
{
    const int page = model->currentPageNumber;

    // An out-of-range index leaves the group as it is. Turning one radio button on turns the
    // others in its group off.
    if (page >= 0 && page < pageButtons.size())
        pageButtons[page]->setToggleState (true, juce::dontSendNotification);

    juce::TextButton* mainScreenButtons[] = { &sequencerButton, &presetsButton, &moreButton };

    if (model->mainScreenPage >= 0 && model->mainScreenPage < 3)
        mainScreenButtons[model->mainScreenPage]->setToggleState (true, juce::dontSendNotification);

    // The sub-project's view takes the place of the main screen's views.
    for (auto* button : mainScreenButtons)
        button->setVisible (model->subProject == nullptr);

    // Any soundMode other than 0 counts as sound on, for both buttons.
    const bool soundOn = model->synthAudioSource->soundMode != 0;
    soundButton.setToggleState (soundOn, juce::dontSendNotification);
    soundMenuButton.setToggleState (soundOn, juce::dontSendNotification);

    // An Audio Unit offers neither sound control.
    const bool withSoundFonts = hasSoundFonts();
    setSoundIcon (withSoundFonts);
    soundButton.setVisible (! model->isAudioUnitWrapper);
    // resized reads this visibility to choose between the two sound layouts.
    soundMenuButton.setVisible (withSoundFonts && ! model->isAudioUnitWrapper);

    // The layout depends on the visibility set above, so it is redone here.
    resized();
}

void MainScreenBorderComponent::actionListenerCallback (const juce::String& message)
{
    // Any other message is ignored.
    if (message == PluginModel::pageChangeMessage || message == PluginModel::mainScreenPageChangeMessage
        || message == SynthAudioSource::synthChangeMessage)
        setDisplayFromModel();
}

//==============================================================================
void MainScreenBorderComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    // a is the height minus one row, kept at 0 for an empty component. The 2-pixel line drawn at a
    // + 1 closes the bar's bottom.
    const int a = getHeight() > 0 ? getHeight() - 1 : 0;

    g.setColour (Palette::borderBarBackground);
    g.fillRect (0, 0, w, a);
    g.setColour (Palette::borderBarOutline);
    g.drawRect (0, 0, w, a, 1);
    g.drawLine (0.0f, (float) (a + 1), (float) w, (float) (a + 1), 2.0f);
}

void MainScreenBorderComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int a = h > 0 ? h - 1 : 0;
    // Buttons are 26 pixels tall and centred: with a height of 41, a is 40, y is 7 and bh is 26.
    const int y = (a - 26) / 2;
    const int bh = juce::jmax (a - 2 * y, 0);

    // Page buttons flow from the left margin, each clipped to the width left. With w 100 the first
    // three get 28, 28 and 22, and the rest get 0.
    int x = juce::jmin (margin, w);

    for (auto* button : pageButtons)
    {
        const int bw = juce::jmax (0, juce::jmin (w - x, pageButtonWidth));
        button->setBounds (x, y, bw, bh);
        x += bw;
    }

    // From the right edge, each taking at most what the page buttons left.
    int remaining = juce::jmax (0, w - x - margin);
    int right = w - margin;
    // With w 900 the page buttons end at 358 and remaining is 520, so more, presets and sequencer
    // get 65, 82 and 90, with right edges at 878, 813 and 731.
    const std::pair<juce::TextButton*, int> fromRight[] = { { &moreButton, 65 }, { &presetsButton, 82 }, { &sequencerButton, 90 } };

    for (const auto& [button, width] : fromRight)
    {
        const int bw = juce::jmin (width, remaining);
        button->setBounds (right - bw, y, bw, bh);
        right -= bw;
        remaining -= bw;
    }

    // The label, sound buttons and drag area sit at fixed x positions that do not depend on the
    // width.
    versionLabel.setBounds (425, (h - 20) / 2, 120, 20);

    // In an Audio Unit both sound buttons are hidden, and only the menu button's bounds are
    // cleared.
    if (model->isAudioUnitWrapper)
        soundMenuButton.setBounds ({});
    else if (! soundMenuButton.isVisible())
        soundButton.setBounds (617, y, 50, bh);
    else
    {
        // With the menu, the loudspeaker widens to 55 and the menu button covers its last 24
        // pixels, 648 to 672, where the chevron is drawn.
        soundButton.setBounds (617, y, 55, bh);
        soundMenuButton.setBounds (648, y, 24, bh);
    }

    midiDragArea->setBounds (710, y, 89, bh);
}
