/*
 * Tests the chord-progression chooser page through the scripted user side. They cover the layout
 * of its button column, drop area and link labels as the visible rows change, and when the back
 * and generate buttons appear. They also cover what differs under the other identity, the about
 * box that only the version label opens, and the texts behind the import and preset links. The
 * last test covers the menus opened by the cog and by the generate button. Each test builds its
 * page on the fixture's model at 900 by 510.
 */
#include "ui/generator/choosepage/ChooserPageFixture.h"
#include "ui/generator/choosepage/ChordProgressionChooseComponent.h"

using namespace viewharness;

class ChordProgressionChooseComponentTest : public ChooserPageFixture
{
protected:
    void TearDown() override
    {
        // The page is released before the base tear-down runs, so it never outlives what that
        // tear-down clears.
        page.reset();
        ChooserPageFixture::TearDown();
    }

    // Any earlier page is replaced; every layout number below assumes these 900 by 510 bounds.
    ChordProgressionChooseComponent& makePage()
    {
        page = std::make_unique<ChordProgressionChooseComponent> (plugin.get());
        page->setBounds (0, 0, 900, 510);
        return *page;
    }

    // The label text inside the window still open.
    juce::String openWindowText()
    {
        // With no window open there is no text, and an empty string is returned.
        if (ui.openWindowContents.empty())
            return {};

        // The entry taken is the last one in the container's order, read from its first label.
        auto* label = findChild<juce::Label> (ui.openWindowContents.rbegin()->second->getComponent());
        return label != nullptr ? label->getText() : juce::String();
    }

    std::unique_ptr<ChordProgressionChooseComponent> page;
};

// Layout case by case: buttons 26 high step 32, or 31 when back is shown or the second link is
// shown without generate. The drop area spans the rows, the links start below the last row, and
// the headline sits 39 above the first.
TEST_F (ChordProgressionChooseComponentTest, LayoutFollowsTheVisibleRows)
{
    struct Case
    {
        bool back, secondLink, generate;
        int y0;
        std::vector<int> rows;   // y of generate (when shown), import, load, back (when shown)
        int dropHeight, linkY, headlineY;
    };

    // Worked for row one: the drop area is 374 + 26 - 342 = 58 high, the link sits at 374 + 26 +
    // 14 = 414, and the headline at 342 - 39 = 303.
    const Case cases[] = {
        { false, false, false, 342, { 342, 374 }, 58, 414, 303 },
        { false, false, true, 342, { 342, 374, 406 }, 90, 446, 303 },
        { true, false, true, 326, { 326, 357, 388, 419 }, 119, 458, 287 },
        { true, true, false, 302, { 302, 333, 364 }, 88, 403, 263 },
        { false, true, true, 327, { 327, 359, 391 }, 90, 431, 288 },
    };

    auto& p = makePage();

    for (const auto& c : cases)
    {
        // The trace is three digits: back, second link, generate.
        SCOPED_TRACE (juce::String ((int) c.back) + juce::String ((int) c.secondLink) + juce::String ((int) c.generate));
        p.backToExistingChordsButton.setVisible (c.back);
        p.info2ExtraLabel.setVisible (c.secondLink);
        p.generateChordProgressionButton.setVisible (c.generate);
        // Changing visibility alone does not rerun the layout, so it is forced here.
        p.resized();

        std::vector<int> rows;
        // The buttons are listed top to bottom, so rows collects the y of each visible one in
        // screen order.
        for (auto* b : { &p.generateChordProgressionButton, &p.importMidiChordsButton, &p.loadChordProgressionButton,
                         &p.backToExistingChordsButton })
            if (b->isVisible())
            {
                rows.push_back (b->getY());
                // Every visible button is 258 by 26 at x 183, whatever its row.
                EXPECT_EQ (b->getBounds().withY (0), juce::Rectangle<int> (183, 0, 258, 26));
            }

        EXPECT_EQ (rows, c.rows);
        // The drop area stands to the right of the buttons, from the first row down.
        EXPECT_EQ (p.midiDropArea.getBounds(), juce::Rectangle<int> (468, c.y0, 258, c.dropHeight));
        EXPECT_EQ (p.infoExtraLabel.getBounds(), juce::Rectangle<int> (226, c.linkY, 448, 25));
        EXPECT_EQ (p.info2ExtraLabel.getBounds(), juce::Rectangle<int> (226, c.linkY + 25, 448, 25));
        // The top-corner labels and the cog keep fixed bounds in every case.
        EXPECT_EQ (p.infoMainLabel.getBounds(), juce::Rectangle<int> (26, c.headlineY, 848, 25));
        EXPECT_EQ (p.versionInformationLabel.getBounds(), juce::Rectangle<int> (688, 14, 198, 25));
        EXPECT_EQ (p.settingsButton.getBounds(), juce::Rectangle<int> (14, 14, 32, 25));
    }
}

TEST_F (ChordProgressionChooseComponentTest, BackAppearsOnceAProgressionIsLoadedAndTheBlockMovesUp)
{
    // With no algorithm names the generate button stays hidden.
    cpm().generator.algorithmNames.clear();
    auto& p = makePage();
    EXPECT_FALSE (p.backToExistingChordsButton.isVisible());
    EXPECT_FALSE (p.generateChordProgressionButton.isVisible());
    EXPECT_EQ (p.importMidiChordsButton.getY(), 342);

    cpm().loadTestChordProgression (false);
    // The page takes its visibility from the model only when told to.
    p.setDisplayFromModel();

    EXPECT_TRUE (p.backToExistingChordsButton.isVisible());
    // 326 with steps of 31 is the back-shown row of the layout table.
    EXPECT_EQ (p.importMidiChordsButton.getY(), 326);
    EXPECT_EQ (p.loadChordProgressionButton.getY(), 326 + 31);
    EXPECT_EQ (p.backToExistingChordsButton.getY(), 326 + 62);

    // Once an algorithm exists, a refresh shows the generate button.
    cpm().generator.algorithmNames = { "Pop" };
    p.setDisplayFromModel();
    EXPECT_TRUE (p.generateChordProgressionButton.isVisible());

    // Back keeps the loaded chords and goes on to the presets.
    testenv::MessageRecorder messages (cpm());
    clickButton (p.backToExistingChordsButton);
    // Back sends exactly one transformed-is-ok message.
    EXPECT_EQ (messages.count (ChordProgressionModel::transformedIsOkMessage), 1);
}

TEST_F (ChordProgressionChooseComponentTest, TheOtherIdentityHidesVersionCogAndBackAndShowsTheSecondLink)
{
    useAlverine();
    plugin->generatorModel->chordProgressionModel.loadTestChordProgression (false);
    // The progression is loaded before the page is built and refreshed.
    auto& p = makePage();
    p.setDisplayFromModel();

    EXPECT_FALSE (p.versionInformationLabel.isVisible());
    EXPECT_FALSE (p.settingsButton.isVisible());
    // Back stays hidden under this identity even with a progression loaded.
    EXPECT_FALSE (p.backToExistingChordsButton.isVisible());
    EXPECT_TRUE (p.info2ExtraLabel.isVisible());
    EXPECT_TRUE (p.midiDropArea.isVisible());

    makePage();
    // The literal is joined at compile time with the version macro.
    EXPECT_EQ (page->versionInformationLabel.getText(), "Alverine v" TONALYX_VERSION_STRING);
}

TEST_F (ChordProgressionChooseComponentTest, TheVersionLabelAloneOpensTheAboutBox)
{
    // Three wrapper flag pairs; with neither flag set, the third format is the one expected.
    const std::tuple<bool, bool, const char*> formats[] = { { true, false, "VST3" }, { false, true, "AU" }, { false, false, "VST2" } };

    for (const auto& [vst3, au, format] : formats)
    {
        // The flags are set before the page is rebuilt on each pass.
        plugin->isVst3Wrapper = vst3;
        plugin->isAudioUnitWrapper = au;
        auto& p = makePage();
        EXPECT_EQ (p.versionInformationLabel.getText(), "Tonalyx v" TONALYX_VERSION_STRING);

        // The headline is clicked first; the check for exactly one box below shows that it opens
        // nothing.
        click (p.infoMainLabel, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, &p);
        click (p.versionInformationLabel, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, &p);

        ASSERT_EQ (ui.boxes.size(), 1) << format;
        const auto& box = ui.boxes[0];
        EXPECT_EQ (box.title, "About v" TONALYX_VERSION_STRING);
        EXPECT_EQ (box.icon, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (box.buttons, juce::StringArray ("OK"));
        EXPECT_TRUE (box.message.startsWith ("Build date: "));
        const auto date = box.message.fromFirstOccurrenceOf ("Build date: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
        // The build date must parse as ISO 8601 and be ten characters long, so only a date with no
        // time part passes.
        EXPECT_EQ (juce::Time::fromISO8601 (date).getYear() >= 2025, true) << date;
        EXPECT_EQ (date.length(), 10) << date;
        // The plug-in type line is followed by a blank line.
        EXPECT_TRUE (box.message.contains (juce::String ("\nPlug-in type: ") + format + "\n\n")) << box.message;
        // The boxes are cleared so that the next format again expects exactly one.
        ui.boxes.clear();
    }
}

TEST_F (ChordProgressionChooseComponentTest, TheImportRequirementsAreAMessageBoxOutsideTheOneHost)
{
    auto& p = makePage();
    EXPECT_EQ (p.infoExtraLabel.getButtonText(), "Please read: MIDI import requirements");
    clickButton (p.infoExtraLabel);

    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "MIDI import requirements");
    EXPECT_EQ (ui.boxes[0].message, "When you import a MIDI chord file, it should look like this:      \n\n"
                                    "1) Contains only chords, no melodies.\n"
                                    "2) Contains only one MIDI channel with data.\n"
                                    "3) All notes are quantized to 16th notes.\n"
                                    "4) Recommended: Dedicated bass notes.");
    // Outside the loop host the requirements come as a message box only, with no window.
    EXPECT_TRUE (ui.windows.isEmpty());
}

TEST_F (ChordProgressionChooseComponentTest, InTheLoopHostTheRequirementsWindowOffersTheSetupVideo)
{
    // The host type is stored as the integer value of the enum.
    plugin->hostType = (int) juce::PluginHostType::FruityLoops;
    auto& p = makePage();
    EXPECT_EQ (p.infoExtraLabel.getButtonText(), "Please read: MIDI import requirements and instructions for this host");

    clickButton (p.infoExtraLabel);
    ASSERT_EQ (ui.windows.size(), 1);
    EXPECT_EQ (ui.windows[0].title, "MIDI import + host settings");
    const auto text = openWindowText();
    EXPECT_TRUE (text.startsWith ("When you import a MIDI chord file")) << text;
    EXPECT_TRUE (text.contains ("4) Recommended: Dedicated bass notes.\n\nThis host and the Quorvels:\n")) << text;
    // The window text includes a line that begins with a link.
    EXPECT_TRUE (text.contains ("\n-> https://")) << text;
    EXPECT_TRUE (ui.boxes.isEmpty());

    // "Close" opens nothing; the video button opens the address the text shows.
    auto& content = ui.openWindowContents.rbegin()->second->getComponent();
    // Close records no link.
    clickButton (*findButton (content, "Close"));
    EXPECT_TRUE (ui.urls.isEmpty());

    // Close shut the window, so it is opened again to reach the video button.
    clickButton (p.infoExtraLabel);
    clickButton (*findButton (ui.openWindowContents.rbegin()->second->getComponent(), "Watch short setup video"));
    ASSERT_EQ (ui.urls.size(), 1);
    // The opened link is the tail of the text read earlier.
    EXPECT_TRUE (text.endsWith (ui.urls[0])) << ui.urls[0];
}

TEST_F (ChordProgressionChooseComponentTest, HowToMakePresetsNamesTheRunningIdentityOnlyInItsThirdStep)
{
    useAlverine();
    auto& p = makePage();
    clickButton (p.info2ExtraLabel);

    ASSERT_EQ (ui.windows.size(), 1);
    EXPECT_EQ (ui.windows[0].title, "How to make your own presets");
    const auto text = openWindowText();
    EXPECT_TRUE (text.startsWith ("You can use the plug-in Tonalyx to create your own presets. Here's how:      \n\n1) Download Tonalyx at https://")) << text;
    EXPECT_TRUE (text.contains ("\n2) Create a preset and save it in the Tonalyx presets folder.\n3) Restart Alverine. Your preset is in the list now.\n\n\nPlease consult the manual for more infos.")) << text;

    // The button opens the same link that the text's first step names.
    clickButton (*findButton (ui.openWindowContents.rbegin()->second->getComponent(), "Get Tonalyx"));
    ASSERT_EQ (ui.urls.size(), 1);
    EXPECT_TRUE (text.contains ("Download Tonalyx at " + ui.urls[0] + "\n"));
}

TEST_F (ChordProgressionChooseComponentTest, TheCogShowsTheSettingsMenuWithoutSoundSourceAndGenerateAsksForAnAlgorithm)
{
    auto& p = makePage();
    // The next menu shown is scripted to be dismissed, so the click records the menu and runs no
    // item.
    ui.dismissMenu();
    clickButton (p.settingsButton);
    ASSERT_EQ (ui.menus.size(), 1);
    // find gives nullptr for an entry the menu lacks.
    EXPECT_NE (ui.menus[0].find ("UI scaling"), nullptr);
    EXPECT_EQ (ui.menus[0].find ("Sound source"), nullptr);

    cpm().generator.algorithmNames = { "Pop" };
    p.setDisplayFromModel();
    ASSERT_TRUE (p.generateChordProgressionButton.isVisible());
    ui.dismissMenu();
    clickButton (p.generateChordProgressionButton);
    // The generate click shows a second menu, one for choosing an algorithm.
    EXPECT_EQ (ui.menus.size(), 2);
}
