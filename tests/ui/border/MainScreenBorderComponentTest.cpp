/*
 * Tests the bar across the top of the editor, built over a real model. It covers the layout at
 * full and narrow width, the painting, and the page and main-screen buttons kept in step with the
 * model. It also covers the loudspeaker button, the sound-font menu, the version label's about box
 * and the right-click menu. A scripted interaction object records the dialogs and menus that would
 * be shown and answers menus with a chosen item. A helper swaps the user's sounds folder for
 * generated sine fonts in the tests that need font files.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "sound/SoundTestSupport.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "tools/Tools.h"
#include "ui/border/MainScreenBorderComponent.h"
#include "ui/border/MidiDragDropComponent.h"
#include "ui/shared/Palette.h"

using testenv::MessageRecorder;

namespace
{
// Two build configurations that differ only in their second field: with "0" the model has no
// sub-project, and with "1" it has one, as the sub-project test checks.
const BuildConfig player { "Tonalyx", "0" };
const BuildConfig withSubProject { "Tonalyx", "1" };

const char* const soundHint = "Please click on the loudspeaker symbol to activate or deactivate sound output. "
                              "Switching sounds won't do this for you automatically.";

// The file that records that the sound hint was shown. Bar deletes it before and after each test,
// so every test starts with the hint unseen.
juce::File soundHintMarker() { return LoadSave::settingsDirectory().getChildFile ("soundChangeInstructionShown.dat"); }

juce::File userSoundsFolder()
{
    return SoundFontFolders { Tools::getBaseDirectory ("Tonalyx", false), {} }.userSoundsFolder();
}

// A model and the bar over it, 900 wide and 50 high as in the editor.
struct Bar
{
    // beforeBar runs on the model after the marker is cleared and before the bar exists, so the
    // bar is built over whatever it sets.
    explicit Bar (const BuildConfig& config = player, std::function<void (PluginModel&)> beforeBar = {})
        : model (config)
    {
        soundHintMarker().deleteFile();

        if (beforeBar)
            beforeBar (model);

        bar = std::make_unique<MainScreenBorderComponent> (&model);
        // The expected rectangles in the layout tests assume this 900 by 50 size.
        bar->setBounds (0, 0, 900, 50);
    }

    ~Bar()
    {
        bar.reset();
        soundHintMarker().deleteFile();
    }

    juce::Button& button (const juce::String& textOrName)
    {
        auto* b = viewharness::findButton (*bar, textOrName);
        EXPECT_NE (b, nullptr) << textOrName;
        // A missing button fails the expectation and returns the spare button, so the caller's
        // chained calls still have an object to work on.
        return b != nullptr ? *b : fallback;
    }

    juce::Label& versionLabel()
    {
        // Finds the label by its component name, not by its text.
        return *viewharness::findChild<juce::Label> (*bar, [] (juce::Label& l) { return l.getName() == "versionInformationLabel"; });
    }

    // The texts of the buttons that are on, joined by blanks.
    juce::String buttonsOn (const juce::StringArray& texts)
    {
        juce::StringArray on;
        // For example, with only page 5 on, buttonsOn (pageTexts()) gives "5".
        for (const auto& t : texts)
            if (button (t).getToggleState())
                on.add (t);
        return on.joinIntoString (" ");
    }

    static juce::StringArray pageTexts()
    {
        juce::StringArray t;
        // Page buttons are labelled 1 to 12 while model page numbers start at 0, so button "5"
        // stands for page 4.
        for (int i = 1; i <= 12; ++i)
            t.add (juce::String (i));
        return t;
    }

    PluginModel model;
    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<MainScreenBorderComponent> bar;
    // Returned by button when no match is found.
    juce::TextButton fallback;
};

// While it lives, the user's sounds folder holds only the sine fonts named (each
// "name.sf2"; "Beta" with a gain file of 0.5); what was there comes back afterwards.
struct SoundFontsInFolder
{
    explicit SoundFontsInFolder (const juce::StringArray& names)
    {
        // The user's existing folder is moved to a sibling here and moved back in the destructor.
        if (folder.exists())
            folder.moveFileTo (aside);

        folder.createDirectory();

        for (const auto& name : names)
            soundtest::writeSineFont (folder.getChildFile (name + ".sf2"));

        // Written even when "Beta" is not among the names; 0.5 is the gain that a loaded Beta must
        // show.
        folder.getChildFile ("Betagain.txt").replaceWithText ("0.5");
    }

    ~SoundFontsInFolder()
    {
        // The test folder is deleted first so the original can take its place.
        folder.deleteRecursively();

        if (aside.exists())
            aside.moveFileTo (folder);
    }

    const juce::File folder = userSoundsFolder();
    const juce::File aside = folder.getSiblingFile ("sounds-aside");
};

struct TwoSoundFonts : SoundFontsInFolder
{
    TwoSoundFonts() : SoundFontsInFolder ({ "Alpha", "Beta" }) {}
};
}

//==============================================================================
TEST (MainScreenBorder, LaysTheControlsOutAcrossTheBar)
{
    Bar b;

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (b.button (juce::String (i + 1)).getBounds(), juce::Rectangle<int> (22 + 28 * i, 11, 28, 27)) << i;

    EXPECT_EQ (b.button ("12").getRight(), 358);
    EXPECT_EQ (b.button ("Sequencer").getBounds(), juce::Rectangle<int> (641, 11, 90, 27));
    EXPECT_EQ (b.button ("Presets").getBounds(), juce::Rectangle<int> (731, 11, 82, 27));
    EXPECT_EQ (b.button ("More").getBounds(), juce::Rectangle<int> (813, 11, 65, 27));
    EXPECT_EQ (b.versionLabel().getBounds(), juce::Rectangle<int> (425, 15, 120, 20));
    EXPECT_EQ (b.versionLabel().getText(), "Tonalyx v2.6.0");

    auto* dragArea = viewharness::findChild<MidiDragDropComponent> (*b.bar);
    ASSERT_NE (dragArea, nullptr);
    // The drag area spans 710 to 799, so it overlaps both the Sequencer and the Presets buttons.
    EXPECT_EQ (dragArea->getBounds(), juce::Rectangle<int> (710, 11, 89, 27));

    // A bar too narrow for everything: each control gets what remains, down to nothing.
    b.bar->setBounds (0, 0, 100, 50);
    // At 100 wide, buttons 1 and 2 keep their 28, button 3 gets the 22 left over (22 + 28 + 28 +
    // 22 = 100), and every later button gets 0.
    const int widths[] = { 28, 28, 22, 0 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.button (juce::String (i + 1)).getWidth(), widths[i]) << i;
    EXPECT_EQ (b.button ("More").getWidth(), 0);
    EXPECT_EQ (b.button ("Sequencer").getWidth(), 0);
}

TEST (MainScreenBorder, PaintsItsBackgroundWithAnOutlineAndABottomLine)
{
    Bar b;
    const auto image = viewharness::paintComponent (*b.bar);

    // Row 25 shows the fill. Rows 0, 48 and 49 carry the outline colour: the top edge and a
    // two-pixel line at the bottom.
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (5, 25), Palette::borderBarBackground));
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (5, 0), Palette::borderBarOutline));
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (5, 48), Palette::borderBarOutline));
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (5, 49), Palette::borderBarOutline));
}

TEST (MainScreenBorder, PageButtonsFollowTheModelAndSwitchIt)
{
    // Page 11 is set before the bar is built, so button "12" must be on from construction.
    Bar b (player, [] (PluginModel& m) { m.setCurrentPageNumber (11, false); });
    const auto pages = Bar::pageTexts();

    EXPECT_EQ (b.buttonsOn (pages), "12");

    b.model.setCurrentPageNumber (0, false);
    // The bar learns of the model's change through posted messages, which must be delivered before
    // the buttons update.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (b.buttonsOn (pages), "1");

    viewharness::clickButton (b.button ("5"));
    EXPECT_EQ (b.model.currentPageNumber, 4);
    EXPECT_EQ (b.buttonsOn (pages), "5");

    // A page switch the model refuses leaves the buttons showing the model's page.
    b.model.pageSwitchingEnabled = false;
    viewharness::clickButton (b.button ("7"));
    EXPECT_EQ (b.model.currentPageNumber, 4);
    EXPECT_EQ (b.buttonsOn (pages), "5");
}

TEST (MainScreenBorder, MainScreenButtonsShowOnlyWithoutASubProject)
{
    const juce::StringArray mainButtons { "Sequencer", "Presets", "More" };

    for (const auto* config : { &player, &withSubProject })
    {
        Bar b (*config);
        // Only the configuration without a sub-project shows the main-screen buttons.
        const bool shown = config == &player;
        EXPECT_EQ (b.model.subProject == nullptr, shown);

        // (Page 1 is left out: the preset scan it starts needs a display.)
        b.model.setMainScreenPage (2);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        for (const auto& t : mainButtons)
            EXPECT_EQ (b.button (t).isVisible(), shown) << t;

        // Page 2 shows as "More" being on. The Sequencer click then sets page 0 and moves the
        // highlight to Sequencer.
        EXPECT_EQ (b.buttonsOn (mainButtons), "More");

        viewharness::clickButton (b.button ("Sequencer"));
        EXPECT_EQ (b.model.mainScreenPage, 0);
        EXPECT_EQ (b.buttonsOn (mainButtons), "Sequencer");
    }
}

//==============================================================================
TEST (MainScreenBorder, WithoutSoundFontsTheLoudspeakerSwitchesBetweenSilenceAndSine)
{
    SoundFontsInFolder none ({});
    Bar b;
    ASSERT_TRUE (b.model.synthAudioSource->getAvailableSoundFontNames().isEmpty());
    // Backdates construction by 1.0e6 ms so that the check on internalChangeNumber below can see
    // the change.
    b.model.constructionTimeMs = b.model.nowMs() - 1.0e6;   // the host may hear of changes

    auto& sound = b.button ("soundButton");
    // Without fonts the sound button is 50 wide and the menu button is hidden; with fonts, the
    // next test expects 55.
    EXPECT_EQ (sound.getBounds(), juce::Rectangle<int> (617, 11, 50, 27));
    EXPECT_FALSE (b.button ("...").isVisible());
    EXPECT_FALSE (sound.getToggleState());

    const int changesBefore = b.model.internalChangeNumber;
    viewharness::clickButton (sound);
    // Without fonts the toggle switches between mode 0 and mode 2; mode 3 appears only when a font
    // plays.
    EXPECT_EQ (b.model.synthAudioSource->soundMode, 2);
    EXPECT_TRUE (sound.getToggleState());
    EXPECT_NE (b.model.internalChangeNumber, changesBefore);

    viewharness::clickButton (sound);
    EXPECT_EQ (b.model.synthAudioSource->soundMode, 0);
    EXPECT_FALSE (sound.getToggleState());
}

TEST (MainScreenBorder, WithSoundFontsTheMenuAreaCoversTheChevron)
{
    TwoSoundFonts fonts;
    Bar b;

    EXPECT_EQ (b.button ("soundButton").getBounds(), juce::Rectangle<int> (617, 11, 55, 27));
    auto& menuButton = b.button ("...");
    EXPECT_TRUE (menuButton.isVisible());
    // The menu button is invisible at alpha 0 but spans 648 to 672, ending where the 55-wide sound
    // button ends (617 + 55), so clicks over the sound button's right part reach the menu.
    EXPECT_EQ (menuButton.getBounds(), juce::Rectangle<int> (648, 11, 24, 27));
    EXPECT_EQ (menuButton.getAlpha(), 0.0f);
}

TEST (MainScreenBorder, AnAudioUnitOffersNeitherSoundControl)
{
    TwoSoundFonts fonts;
    Bar b (player, [] (PluginModel& m) { m.isAudioUnitWrapper = true; });

    EXPECT_FALSE (b.button ("soundButton").isVisible());
    // An audio unit gets neither control: the sound button is hidden and the menu button has empty
    // bounds.
    EXPECT_TRUE (b.button ("...").getBounds().isEmpty());
}

TEST (MainScreenBorder, TheSoundMenuListsTheFontsAndTicksTheCurrentOne)
{
    struct Case
    {
        const char* current;
        int tickedId;   // 0: none
    };

    // Item ids are the one-based list positions, Alpha 1 and Beta 2. A current name that is not in
    // the list ticks no item.
    for (const auto& c : { Case { "Beta", 2 }, Case { "Alpha", 1 }, Case { "Gamma", 0 } })
    {
        Bar b (player, [] (PluginModel& m) { m.synthAudioSource->soundFontNames = { "Alpha", "Beta" }; });
        b.model.synthAudioSource->soundName = c.current;
        // Scripts a dismissed menu, so the click shows the menu but chooses nothing.
        b.ui.dismissMenu();

        viewharness::clickButton (b.button ("..."));

        const auto* menu = b.ui.lastMenu();
        ASSERT_NE (menu, nullptr);
        ASSERT_EQ (menu->items.size(), 2u);
        // The menu is shown over the editor named in the model's hooks, not over the bar.
        EXPECT_EQ (menu->target, b.model.editorHooks.editor);

        for (const auto& item : menu->items)
        {
            EXPECT_TRUE (item.enabled);
            EXPECT_EQ (item.ticked, item.id == c.tickedId) << c.current << " " << item.text;
        }

        EXPECT_EQ (menu->items[0].text, "Alpha");
        EXPECT_EQ (menu->items[1].id, 2);
        EXPECT_EQ (b.model.synthAudioSource->soundName, c.current);   // dismissed: nothing chosen
    }
}

TEST (MainScreenBorder, ChoosingAFontWhileSilentKeepsSilenceAndHintsOnce)
{
    Bar b (player, [] (PluginModel& m) { m.synthAudioSource->soundFontNames = { "Alpha", "Beta" }; });
    auto& synth = *b.model.synthAudioSource;
    synth.previewGain = 0.3f;
    synth.soundFontGain = 0.7;

    // Chosen before the click, so the scripted menu answers with it when shown.
    b.ui.chooseMenuItem ("Beta");
    viewharness::clickButton (b.button ("..."));

    EXPECT_EQ (synth.soundName, "Beta");
    // Choosing a font while silent keeps mode 0 and sets previewGain back to 1.
    EXPECT_EQ (synth.soundMode, 0);
    EXPECT_FALSE (b.button ("soundButton").getToggleState());
    EXPECT_EQ (synth.previewGain, 1.0f);
    EXPECT_EQ (synth.soundFontGain, 0.7);       // the font's own gain is not touched

    ASSERT_EQ (b.ui.boxes.size(), 1);
    EXPECT_EQ (b.ui.boxes[0].title, "Important info");
    EXPECT_EQ (b.ui.boxes[0].message, soundHint);
    EXPECT_EQ (b.ui.boxes[0].buttons, juce::StringArray ("OK"));
    EXPECT_TRUE (soundHintMarker().existsAsFile());

    b.ui.chooseMenuItem ("Alpha");
    viewharness::clickButton (b.button ("..."));
    EXPECT_EQ (synth.soundName, "Alpha");
    // The marker now exists, so the second choice shows no further box.
    EXPECT_EQ (b.ui.boxes.size(), 1);
}

TEST (MainScreenBorder, ChoosingAFontWhileOneIsPlayingLoadsItAtOnce)
{
    TwoSoundFonts fonts;
    Bar b;
    auto& synth = *b.model.synthAudioSource;
    synth.soundName = "Alpha";
    viewharness::clickButton (b.button ("soundButton"));
    // With fonts present and Alpha named, the loudspeaker click gives mode 3 and a font gain of 1.
    ASSERT_EQ (synth.soundMode, 3);
    ASSERT_EQ (synth.soundFontGain, 1.0);

    b.ui.chooseMenuItem ("Beta");
    viewharness::clickButton (b.button ("..."));

    EXPECT_EQ (synth.soundName, "Beta");
    EXPECT_EQ (synth.soundMode, 3);
    EXPECT_EQ (synth.soundFontGain, 0.5);       // Beta's gain file was read: Beta is loaded
    EXPECT_TRUE (b.button ("soundButton").getToggleState());
}

TEST (MainScreenBorder, ChoosingAFontResetsThePreviewGainOfWhatSounds)
{
    Bar b (player, [] (PluginModel& m)
    {
        auto& synth = *m.synthAudioSource;
        synth.soundFontNames = { "Alpha" };
        synth.highPassCutoff = 20.0;
        synth.volumeGain = 0.5f;
        synth.previewGain = 0.4f;
        synth.prepareToPlay (512, 44100.0);
        // Sound number 2 is selected with previewGain 0.4 and volumeGain 0.5 before the bar
        // exists.
        synth.setSoundNumber (2);
    });
    auto& synth = *b.model.synthAudioSource;

    soundtest::queue (synth, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127));
    auto audio = soundtest::renderBlocks (synth, 2, 512, 8192);
    // 0.2 is the preview gain of 0.4 times the volume gain of 0.5. Once the menu choice resets
    // previewGain to 1, only the volume gain remains, giving 0.15 times 0.5.
    ASSERT_NEAR (audio.getMagnitude (0, 4096, 4096), 0.15f * 0.2f, 0.0005f);

    b.ui.chooseMenuItem ("Alpha");
    viewharness::clickButton (b.button ("..."));

    audio = soundtest::renderBlocks (synth, 2, 512, 8192);
    EXPECT_NEAR (audio.getMagnitude (0, 4096, 4096), 0.15f * 0.5f, 0.0005f);
}

TEST (MainScreenBorder, AMenuAnsweredAfterTheBarHasGoneChangesNothing)
{
    Bar b (player, [] (PluginModel& m) { m.synthAudioSource->soundFontNames = { "Alpha", "Beta" }; });
    b.ui.chooseMenuItem ("Beta");

    // Calling onClick directly keeps the menu's answer queued until messages are delivered, which
    // happens after the bar is gone.
    b.button ("...").onClick();             // the menu is shown and its answer queued
    ASSERT_EQ (b.ui.menus.size(), 1);
    b.bar.reset();
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // The sound name stays at the model's starting value, and no hint box appears.
    EXPECT_EQ (b.model.synthAudioSource->soundName, "Grand Piano");
    EXPECT_TRUE (b.ui.boxes.isEmpty());
}

//==============================================================================
TEST (MainScreenBorder, ARightClickOffersToResetTheScalingInsteadOfTheAboutBox)
{
    Bar b;
    auto& label = b.versionLabel();

    // The label is right-clicked with the bar as the event's origin component, then the bar's own
    // background is right-clicked; each must open the same one-item menu.
    viewharness::rightClick (label, { 10.0f, 10.0f }, b.bar.get());
    viewharness::rightClick (*b.bar, { 5.0f, 25.0f });

    ASSERT_EQ (b.ui.menus.size(), 2);
    for (const auto& menu : b.ui.menus)
    {
        ASSERT_EQ (menu.items.size(), 1u);
        EXPECT_EQ (menu.items[0].text, "Reset UI scaling.");
        EXPECT_TRUE (menu.items[0].enabled);
        EXPECT_EQ (menu.target, b.model.editorHooks.editor);
    }

    EXPECT_TRUE (b.ui.boxes.isEmpty());
}

TEST (MainScreenBorder, AClickOnTheVersionShowsTheAboutBoxWithThePluginType)
{
    struct Case
    {
        bool vst3, au;
        const char* type;
    };

    // With both wrapper flags false, the about box names the third type.
    for (const auto& c : { Case { true, false, "VST3" }, Case { false, true, "AU" }, Case { false, false, "VST2" } })
    {
        Bar b (player, [&] (PluginModel& m) { m.isVst3Wrapper = c.vst3; m.isAudioUnitWrapper = c.au; });

        viewharness::click (*b.bar, { 5.0f, 25.0f });   // the bar's own background: nothing
        EXPECT_TRUE (b.ui.boxes.isEmpty());
        EXPECT_TRUE (b.ui.menus.isEmpty());

        // A left click on the version label opens a non-modal box whose title and first lines name
        // the version and the plug-in type.
        viewharness::click (b.versionLabel(), { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, b.bar.get());

        ASSERT_EQ (b.ui.boxes.size(), 1) << c.type;
        const auto& box = b.ui.boxes[0];
        EXPECT_EQ (box.title, "About Tonalyx v2.6.0");
        EXPECT_TRUE (box.message.startsWith (juce::String ("Build date: 2025-12-15\nPlug-in type: ") + c.type + "\n"))
            << box.message;
        // Beyond its fixed opening lines the message holds more text, which is checked only by its
        // length.
        EXPECT_GT (box.message.length(), 60);
        EXPECT_EQ (box.buttons, juce::StringArray ("OK"));
        EXPECT_FALSE (box.modal);
        EXPECT_TRUE (b.ui.menus.isEmpty());
    }
}
