/*
 * Tests the MIDI converter dialog in its two modes. Flavour "3" builds mode 0, which exports the
 * conversion and has no Cancel. Other flavours build mode 1, which imports into a target pattern
 * and can cancel. Each test builds a fresh PluginModel and dialog through make(), whose editor
 * hook lets showMidiConverterComponent show the dialog. It then drives buttons, combos, choosers
 * and menus through viewharness and ScriptedUserInteraction and reads back the MidiConverterModel
 * and the PatternModel. Many changes reach the dialog or the pattern as posted messages, so tests
 * call deliverPostedMessages before checking them. SetUp writes two three-note MIDI files that
 * differ only in velocity.
 */
#include <gtest/gtest.h>

#include "converter/MidiConverterModel.h"
#include "converter/MidiFileBuilder.h"
#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/converter/MidiConverterComponent.h"
#include "ui/shared/Palette.h"

using testenv::MessageRecorder;

namespace
{
// Builds notes 60, 62 and 64, each 48 ticks long, starting at ticks 0, 96 and 192, all at the
// given velocity.
testmidi::Track threeNotes (int velocity)
{
    testmidi::Track t;
    t.note (60, velocity, 0, 48).note (62, velocity, 96, 144).note (64, velocity, 192, 240);
    return t;
}

// Reads the whole pattern, from step 0 to its length, as a step string.
juce::String stepsOf (const PatternModel& p)
{
    return p.getPatternStringForArea (0, p.length);
}
}

class MidiConverterComponentTest : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        folder = home.getChildFile ("midi");
        soft = testmidi::write (folder.getChildFile ("soft.mid"), { threeNotes (40) });
        loud = testmidi::write (folder.getChildFile ("loud.mid"), { threeNotes (120) });
    }

    void TearDown() override
    {
        // The dialog was made from plugin.get(), so it is destroyed first. Its pending messages
        // are then delivered while the plugin still exists, and only then is the plugin destroyed.
        dialog.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    // A dialog of the flavour's mode, sized as the editor is, opened by the model as the frame does.
    MidiConverterComponent& make (const char* flavour, int width = 1100, int height = 660)
    {
        // Drops any earlier dialog before its plugin is replaced.
        dialog.reset();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", flavour });
        // Flavour "3" gives mode 0, and any other flavour gives mode 1.
        dialog = std::make_unique<MidiConverterComponent> (plugin.get(), juce::String (flavour) == "3" ? 0 : 1);
        dialog->setSize (width, height);
        // A mode 0 dialog is shown at once. A mode 1 dialog stays hidden until the model calls the
        // editor hook.
        dialog->setVisible (juce::String (flavour) == "3");
        plugin->editorHooks.showMidiConverterDialog = [this] { dialog->setVisible (true); };
        return *dialog;
    }

    MidiConverterModel& converter() { return *plugin->midiConverterModel; }

    PatternModel& firstPattern() { return *plugin->getPatternModelForId (plugin->getCurrentPage()->patternIds[0]); }

    // What the converter writes for the current group now.
    juce::String conversion()
    {
        // Builds a detached pattern, with no plugin, from the converter's string for the current
        // group, so it can be compared with stepsOf of the real pattern in the same format.
        PatternModel p (converter().getPatternStringForGroupId (converter().currentGroupId), nullptr);
        return stepsOf (p);
    }

    void loadAndSelect (const juce::File& file)
    {
        // Loads, selects every note and delivers the posted updates, so the model and the dialog
        // agree before the test goes on.
        ASSERT_TRUE (converter().loadMidiFile (file, false));
        converter().selectAllNotes();
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<PluginModel> plugin;
    std::unique_ptr<MidiConverterComponent> dialog;
    juce::File folder, soft, loud;
};

//==============================================================================
TEST_F (MidiConverterComponentTest, LaysOutBothModesWithoutOverlaps)
{
    struct Case
    {
        const char* flavour;
        int width, height;
    };
    // Both modes are laid out at the editor's size and at a smaller one.
    const Case cases[] = { { "1", 1100, 660 }, { "3", 1100, 660 }, { "1", 900, 465 }, { "3", 900, 465 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " " + juce::String (c.width) + "x" + juce::String (c.height));
        auto& d = make (c.flavour, c.width, c.height);
        const bool mode0 = d.mode == 0;
        // R is the right end of the left-growing button row: Export in mode 0 and Cancel in mode
        // 1. Open, Reset and Select all sit at 85-pixel steps to its left. For example, mode 0 at
        // width 1100 gives R = 1010, with Open at 880, Reset at 795 and Select all at 710.
        const int W = c.width, H = c.height, R = mode0 ? W - 90 : W - 175;
        // The group row sits 40 pixels above the button row at H - 50. In mode 0 the editor ends
        // at H - 110, just above it.
        const int groupsY = H - 90;

        struct Expected
        {
            juce::Component* child;
            bool visible;
            juce::Rectangle<int> bounds;
        };
        const Expected expected[] = {
            { &d.midiEditor, true, { 10, 10, W - 20, mode0 ? H - 120 : H - 80 } },
            { &d.sustainButton, true, { 10, H - 50, 155, 30 } },
            { &d.normalizeButton, true, { 170, H - 50, 140, 30 } },
            { &d.actionsButton, true, { 315, H - 50, 80, 30 } },
            { &d.exportButton, true, { W - 90, H - 50, 80, 30 } },
            { &d.cancelButton, ! mode0, { W - 175, H - 50, 80, 30 } },
            { &d.openButton, true, { R - 130, H - 50, 120, 30 } },
            { &d.resetButton, true, { R - 215, H - 50, 80, 30 } },
            { &d.selectAllButton, true, { R - 300, H - 50, 80, 30 } },
            { d.groupButtons[0], mode0, { 10, groupsY, 30, 30 } },
            { d.groupButtons[5], mode0, { 180, groupsY, 30, 30 } },
            { &d.modeCombo, mode0, { 220, groupsY + 3, 200, 24 } },
            { &d.octaveCombo, mode0, { 424, groupsY + 3, 130, 24 } },
            { &d.repeatCombo, mode0, { 558, groupsY + 3, 150, 24 } },
        };

        // Group buttons are 34 pixels apart (button 5 at 10 + 5 * 34 = 180). The combos begin
        // after them at 220.
        for (const auto& e : expected)
        {
            SCOPED_TRACE (e.child->getName() + " " + e.bounds.toString());
            EXPECT_EQ (e.child->isVisible(), e.visible);
            EXPECT_EQ (e.child->getBounds(), e.bounds);
        }

        EXPECT_EQ (d.groupButtons.size(), 6);
        EXPECT_EQ (d.exportButton.getButtonText(), mode0 ? "Export" : "Import");

        // No two visible children share a pixel, and all lie inside the dialog.
        juce::Array<juce::Component*> shown;
        // Checks every pair of visible children, and each against the dialog's bounds, for both
        // sizes and modes.
        for (auto* child : d.getChildren())
            if (child->isVisible())
                shown.add (child);

        for (int i = 0; i < shown.size(); ++i)
        {
            EXPECT_TRUE (d.getLocalBounds().contains (shown[i]->getBounds())) << shown[i]->getBounds().toString();

            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i]->getBounds().intersects (shown[j]->getBounds()))
                    << shown[i]->getBounds().toString() << " and " << shown[j]->getBounds().toString();
        }
    }
}

TEST_F (MidiConverterComponentTest, PaintsTheWindowBackgroundAndColoursTheGroupButtons)
{
    auto& d = make ("3");
    // Hides the editor, so the pixel at (500, 300) comes from the dialog's own background.
    d.midiEditor.setVisible (false);
    const auto image = viewharness::paintComponent (d);

    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (500, 300), viewharness::windowBackground()));

    // The nearest colour of the group table to each button's face (beside the "x").
    auto nearestGroupColour = [] (juce::Colour c)
    {
        // Uses the sum of the red, green and blue differences to each of the first ten group
        // colours and returns the index of the closest one.
        int best = -1, bestDistance = 1 << 30;

        for (int i = 0; i < 10; ++i)
        {
            const auto g = Palette::pianoRollGroupColours[i];
            const int d = std::abs (c.getRed() - g.getRed()) + std::abs (c.getGreen() - g.getGreen()) + std::abs (c.getBlue() - g.getBlue());

            if (d < bestDistance)
                std::tie (best, bestDistance) = std::make_pair (i, d);
        }

        return best;
    };

    for (int i = 0; i < 6; ++i)
    {
        const auto centre = d.groupButtons[i]->getBounds().getCentre();
        // Samples 9 pixels left of the centre, beside the "x", and expects button i's face to be
        // nearest to group colour i.
        EXPECT_EQ (nearestGroupColour (image.getPixelAt (centre.x - 9, centre.y)), i);
    }
}

TEST_F (MidiConverterComponentTest, TheCombosAndGroupButtonsShowAndSetTheCurrentGroup)
{
    auto& d = make ("3");

    struct ComboCase
    {
        juce::ComboBox* combo;
        juce::StringArray texts;
        juce::Array<int> ids;
    };
    // Each combo's selected id minus 100 is the group's value. Octave 98 gives -2, repeat 99 gives
    // runMode -1, and mode 107 gives inputMode 7, as the checks below confirm.
    const ComboCase combos[] = {
        { &d.octaveCombo, { "Octave: +2", "Octave: +1", "Octave: 0", "Octave: -1", "Octave: -2" }, { 102, 101, 100, 99, 98 } },
        { &d.repeatCombo, { "Repeat: Normal", "Repeat: Stop", "Repeat: Forever" }, { 100, 99, 98 } },
        { &d.modeCombo,
          { "Mode: Input notes", "Mode: All input notes together", "Mode: Scale", "Mode: Scale (safe)", "Mode: Input notes + scale",
            "Mode: Input notes + scale (safe)", "Mode: Bass note + scale", "Mode: Bass note + scale (safe)" },
          { 101, 102, 103, 104, 105, 106, 107, 108 } },
    };

    for (const auto& c : combos)
    {
        ASSERT_EQ (c.combo->getNumItems(), c.texts.size());
        for (int i = 0; i < c.texts.size(); ++i)
        {
            EXPECT_EQ (c.combo->getItemText (i), c.texts[i]);
            EXPECT_EQ (c.combo->getItemId (i), c.ids[i]);
        }
        EXPECT_EQ (c.combo->getJustificationType().getFlags(), juce::Justification::centred);
    }

    // Group 2 gets its own settings through the combos; group 0 keeps the defaults.
    viewharness::clickButton (*d.groupButtons[2]);
    // Clicking a group button makes that group current in the converter.
    EXPECT_EQ (converter().currentGroupId, 2);

    d.octaveCombo.setSelectedId (98);
    d.repeatCombo.setSelectedId (99);
    d.modeCombo.setSelectedId (107);
    // setSelectedId notifies asynchronously by default, so the group only changes once the posted
    // messages are delivered.
    EXPECT_TRUE (testenv::deliverPostedMessages());

    auto* group2 = converter().groups[2];
    EXPECT_EQ (group2->octave, -2);
    EXPECT_EQ (group2->runMode, -1);
    EXPECT_EQ (group2->inputMode, 7);
    EXPECT_EQ (converter().groups[0]->octave, 0);

    auto texts = [&d]
    {
        juce::StringArray t;
        for (auto* b : d.groupButtons)
            t.add (b->getButtonText());
        return t.joinIntoString (",");
    };

    // Only the current group's button shows "x".
    EXPECT_EQ (texts(), ",,x,,,");

    viewharness::clickButton (*d.groupButtons[0]);
    EXPECT_EQ (texts(), "x,,,,,");
    // Group 0 still shows the defaults: octave 0, runMode 0 and inputMode 1.
    EXPECT_EQ (d.octaveCombo.getSelectedId(), 100);
    EXPECT_EQ (d.repeatCombo.getSelectedId(), 100);
    EXPECT_EQ (d.modeCombo.getSelectedId(), 101);

    // Another group's change elsewhere shows once it is the current one.
    viewharness::clickButton (*d.groupButtons[2]);
    EXPECT_EQ (d.octaveCombo.getSelectedId(), 98);
    EXPECT_EQ (d.repeatCombo.getSelectedId(), 99);
    EXPECT_EQ (d.modeCombo.getSelectedId(), 107);
}

TEST_F (MidiConverterComponentTest, EachGroupButtonSetsAndShowsTheGroupOfItsIndex)
{
    auto& d = make ("3");
    ASSERT_EQ (d.groupButtons.size(), 6);
    ASSERT_EQ (converter().groups.size(), 6);

    // Button i chooses input mode i + 1 for its group.
    for (int i = 0; i < 6; ++i)
    {
        // Gives group i the mode id 101 + i, so each group ends up with a different mode.
        viewharness::clickButton (*d.groupButtons[i]);
        d.modeCombo.setSelectedId (101 + i);
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    for (auto* group : converter().groups)
        EXPECT_EQ (group->inputMode, group->groupIndex + 1);

    // Goes in reverse order, so each check must come from group i's own setting and not from the
    // last one set.
    for (int i = 5; i >= 0; --i)
    {
        viewharness::clickButton (*d.groupButtons[i]);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (d.modeCombo.getSelectedId(), 101 + i) << i;
    }
}

TEST_F (MidiConverterComponentTest, TheSwitchesFlipTheModelAndFollowIt)
{
    auto& d = make ("3");
    // Counts the messages the converter sends, so each click can be shown to send exactly one.
    MessageRecorder recorder (converter());

    struct Case
    {
        juce::TextButton* button;
        // A pointer to member lets both switches share one loop.
        bool MidiConverterModel::*flag;
        const char* message;
    };
    const Case cases[] = { { &d.sustainButton, &MidiConverterModel::considerSustainCCs, "mcmSustainHandlingChanged" },
                           { &d.normalizeButton, &MidiConverterModel::normalizeVelocity, "mcmNormalizeHandlingChanged" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        EXPECT_FALSE (c.button->getToggleState());

        viewharness::clickButton (*c.button);
        EXPECT_TRUE (converter().*c.flag);
        EXPECT_TRUE (c.button->getToggleState());
        EXPECT_EQ (recorder.count (c.message), 1);

        viewharness::clickButton (*c.button);
        EXPECT_FALSE (converter().*c.flag);
        EXPECT_FALSE (c.button->getToggleState());

        // A change that does not come from the button still reaches it.
        if (c.flag == &MidiConverterModel::considerSustainCCs)
            converter().setConsiderSustainCCs (true);
        else
            converter().setNormalizeVelocity (true);

        // The button follows the model change only after the posted message is delivered.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_TRUE (c.button->getToggleState());
    }
}

TEST_F (MidiConverterComponentTest, ResetAndSelectAllWorkOnEveryNote)
{
    auto& d = make ("3");
    // Loads without selecting, so the later assignments come only from the buttons.
    ASSERT_TRUE (converter().loadMidiFile (soft, false));

    auto groups = [this]
    {
        juce::Array<int> g;
        for (auto* n : converter().notes)
            g.add (n->groupId);
        return g;
    };

    // Select all puts every note into the current group, 3.
    viewharness::clickButton (*d.groupButtons[3]);
    viewharness::clickButton (d.selectAllButton);
    EXPECT_EQ (groups(), (juce::Array<int> { 3, 3, 3 }));

    // Reset clears each note's group to -1 and its trigger value to 0.
    converter().notes[1]->setTriggerValue (5);
    viewharness::clickButton (d.resetButton);
    EXPECT_EQ (groups(), (juce::Array<int> { -1, -1, -1 }));
    EXPECT_EQ (converter().notes[1]->triggerValue, 0);
}

//==============================================================================
TEST_F (MidiConverterComponentTest, OpenMidiFileLoadsTheChosenFileThroughTheDialog)
{
    auto& d = make ("3");
    // The stored folder becomes the chooser's starting directory.
    plugin->variables.setString ("lastMidiPatternImportFolder", folder.getFullPathName());

    // The next chooser is cancelled, so nothing gets loaded.
    ui.cancelChooser();
    viewharness::clickButton (d.openButton);
    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.initialFileOrDirectory, folder);
    EXPECT_TRUE (converter().midiFileName.isEmpty());

    // The scripted chooser returns the loud file; midiFileName keeps only its name.
    ui.chooseFile (loud);
    viewharness::clickButton (d.openButton);
    EXPECT_EQ (converter().midiFileName, "loud.mid");
}

TEST_F (MidiConverterComponentTest, TheActionsMenuListsItsItemsAndRunsTheChosenOne)
{
    auto& d = make ("3");
    auto track = threeNotes (100);
    // Sustain pedal CC 64 goes down at tick 30 and up at tick 200.
    track.controller (64, 127, 30).controller (64, 0, 200);
    ASSERT_TRUE (converter().loadMidiFile (testmidi::write (folder.getChildFile ("pedal.mid"), { track }), false));

    auto firstSustainTick = [this]
    {
        for (auto* e : converter().ccAndPitches)
            if (e->controller == 64)
                return e->tick;
        return -1;
    };

    // A dismissed menu runs nothing.
    ui.dismissMenu();
    viewharness::clickButton (d.actionsButton);
    ASSERT_EQ (ui.menus.size(), 1);
    const auto& menu = ui.menus[0];
    EXPECT_TRUE (menu.modal);
    // Ten items with ids 1 to 10, worded as MidiConverterActions::menuItemTexts lists them.
    ASSERT_EQ ((int) menu.items.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (menu.items[(size_t) i].id, i + 1);
        EXPECT_EQ (menu.items[(size_t) i].text, MidiConverterActions::menuItemTexts()[i]);
    }

    EXPECT_EQ (firstSustainTick(), 30);   // dismissed: nothing happened
    EXPECT_TRUE (ui.clipboard.isEmpty());

    ui.chooseMenuItem ("Move sustain CCs a bit to the left");
    // Choosing the item by its text moves the first sustain CC from tick 30 to 18.
    viewharness::clickButton (d.actionsButton);
    EXPECT_EQ (firstSustainTick(), 18);

    converter().selectAllNotes();
    // Item 6, with all notes selected, copies to the clipboard a pattern string that starts with
    // the step-length tag.
    ui.chooseMenuItem (6);
    viewharness::clickButton (d.actionsButton);
    EXPECT_TRUE (ui.clipboard.startsWith ("[[ticksPerStep24]] ")) << ui.clipboard;
}

//==============================================================================
TEST_F (MidiConverterComponentTest, AnOpenImportFollowsTheConverterAndCancelRestoresThePattern)
{
    auto& d = make ("1");
    auto& pattern = firstPattern();
    // A known pattern, so the test can check that Cancel restores it.
    pattern.setFromPatternString ("0|1|2|3");
    const auto before = stepsOf (pattern);
    // Makes group 0 current, so conversion() reads the same group the pattern gets.
    converter().setCurrentGroupId (0);

    // Opening records the pattern as the target and saves its current string for Cancel.
    plugin->showMidiConverterComponent (&pattern);
    EXPECT_TRUE (d.isVisible());
    EXPECT_EQ (converter().patternModel, &pattern);
    EXPECT_EQ (converter().patternStringForCancel, before);

    // Loading a file while the dialog is open changes the pattern at once.
    plugin->variables.setString ("lastMidiPatternImportFolder", folder.getFullPathName());
    ui.chooseFile (soft);
    viewharness::clickButton (d.openButton);
    viewharness::clickButton (d.selectAllButton);
    // While the dialog is open, each change is written into the target pattern at once.
    EXPECT_EQ (stepsOf (pattern), conversion());
    EXPECT_NE (stepsOf (pattern), before);

    ui.chooseFile (loud);
    viewharness::clickButton (d.openButton);
    viewharness::clickButton (d.selectAllButton);
    const auto loudSteps = stepsOf (pattern);
    EXPECT_EQ (loudSteps, conversion());

    // Cancel hides the dialog, restores the saved string and forgets both the target and the saved
    // string.
    viewharness::clickButton (d.cancelButton);
    EXPECT_FALSE (d.isVisible());
    EXPECT_EQ (stepsOf (pattern), before);
    EXPECT_EQ (converter().patternModel, nullptr);
    EXPECT_TRUE (converter().patternStringForCancel.isEmpty());

    // Closed, the converter writes into nothing.
    converter().setNormalizeVelocity (true);
    // With no target left, later changes do not reach the pattern.
    viewharness::clickButton (d.resetButton);
    EXPECT_EQ (stepsOf (pattern), before);
}

TEST_F (MidiConverterComponentTest, ImportKeepsTheConversionAndThenLetsThePatternGo)
{
    auto& d = make ("1");
    auto& pattern = firstPattern();
    pattern.setFromPatternString ("0|1|2|3");
    // Loads before opening, so opening alone must write the conversion.
    loadAndSelect (soft);

    plugin->showMidiConverterComponent (&pattern);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    const auto imported = conversion();
    EXPECT_EQ (stepsOf (pattern), imported);

    // In mode 1 this button reads "Import". It hides the dialog and keeps the conversion in the
    // pattern, but drops the target and copies nothing.
    viewharness::clickButton (d.exportButton);
    EXPECT_FALSE (d.isVisible());
    EXPECT_EQ (converter().patternModel, nullptr);
    EXPECT_EQ (stepsOf (pattern), imported);
    EXPECT_TRUE (ui.clipboard.isEmpty());

    // The user edits the pattern; later converter changes leave it alone.
    pattern.setFromPatternString ("5|6|7|8");
    // After the target is dropped, new settings, a new file and a new selection all leave the
    // user's edit alone.
    converter().setNormalizeVelocity (true);
    ASSERT_TRUE (converter().loadMidiFile (loud, false));
    viewharness::clickButton (d.selectAllButton);
    EXPECT_EQ (stepsOf (pattern), "5|6|7|8");
}

TEST_F (MidiConverterComponentTest, AHiddenDialogDoesNotWriteIntoItsTarget)
{
    make ("1");
    auto& pattern = firstPattern();
    pattern.setFromPatternString ("0|1|2|3");
    loadAndSelect (soft);

    // A target without the dialog showing (the editor is closed, say).
    converter().setTargetPattern (&pattern, "0|1|2|3");
    // The target is set directly without showing the dialog; model messages must then leave the
    // pattern unchanged.
    converter().setNormalizeVelocity (true);
    converter().selectAllNotes();
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (stepsOf (pattern), "0|1|2|3");
    // Forgets the target, so no pointer to the pattern outlives the test.
    converter().forgetTargetPattern();
}

TEST_F (MidiConverterComponentTest, ABurstOfNoteMessagesRewritesThePatternOnce)
{
    // Select all and Reset send a message per note; each rewrite of the pattern converts
    // every note, so one rewrite per message would grow with the square of the notes.
    testmidi::Track many;
    // 200 notes, 12 ticks apart and 10 long, cycling through the 24 pitches from 48 to 71.
    for (int i = 0; i < 200; ++i)
        many.note (48 + i % 24, 100, i * 12, i * 12 + 10);

    auto& d = make ("1");
    ASSERT_TRUE (converter().loadMidiFile (testmidi::write (folder.getChildFile ("many.mid"), { many }), false));
    auto& pattern = firstPattern();
    plugin->showMidiConverterComponent (&pattern);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Counts rewrites of the pattern through the content-replaced callback.
    struct Rewrites : PatternModel::ContentListener
    {
        void patternContentWillBeReplaced (PatternModel&) override { ++count; }
        void patternWillBeDeleted (PatternModel&) override {}
        int count = 0;
    } rewrites;
    pattern.addContentListener (&rewrites);

    for (auto* button : { &d.selectAllButton, &d.resetButton })
    {
        rewrites.count = 0;
        viewharness::clickButton (*button);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // A burst of 200 note messages must cause only one or two rewrites, and the pattern must
        // still match the conversion.
        EXPECT_GE (rewrites.count, 1) << button->getButtonText();
        EXPECT_LE (rewrites.count, 2) << button->getButtonText();
        EXPECT_EQ (stepsOf (pattern), conversion()) << button->getButtonText();
    }

    pattern.removeContentListener (&rewrites);
    // Cancel restores the pattern and drops the target before teardown.
    d.doCancel();
}

TEST_F (MidiConverterComponentTest, OpeningForAnotherStepLengthResnapsAndWritesBeforeShowing)
{
    auto& d = make ("1");
    loadAndSelect (loud);
    // Sets a 24-to-216 tick range on 24-tick steps before the pattern asks for other steps.
    converter().setStartPositionInTicks (24);
    converter().setEndPositionInTicks (216);
    ASSERT_EQ (converter().ticksPerStep, 24);

    auto& pattern = firstPattern();
    // The target pattern uses 48-tick steps.
    pattern.noteLength = 48;
    juce::String seenWhenShown;
    // Captures the pattern when the dialog is shown, to prove the conversion was already written
    // at that moment.
    plugin->editorHooks.showMidiConverterDialog = [&] { seenWhenShown = stepsOf (pattern); d.setVisible (true); };

    plugin->showMidiConverterComponent (&pattern);

    // Steps follow the pattern's noteLength. The start and end are snapped to multiples of 48.
    EXPECT_EQ (converter().ticksPerStep, 48);
    EXPECT_EQ (converter().startPositionInTicks % 48, 0);
    EXPECT_EQ (converter().endPositionInTicks % 48, 0);
    EXPECT_EQ (seenWhenShown, conversion());
    EXPECT_NE (seenWhenShown, "0|-|-|-");
    EXPECT_TRUE (d.isVisible());

    d.doCancel();
}

TEST_F (MidiConverterComponentTest, TheConverterFlavourExportsAndHasNothingToCancel)
{
    auto& d = make ("3");
    loadAndSelect (soft);

    // Mode 0 has no Cancel to show.
    EXPECT_FALSE (d.cancelButton.isVisible());

    // Even with a target pattern, doCancel neither restores nor hides.
    auto& pattern = firstPattern();
    pattern.setFromPatternString ("0|1|2|3");
    converter().setTargetPattern (&pattern, "0|1|2|3");
    pattern.setFromPatternString ("4|5|6|7");
    // In mode 0, doCancel leaves the dialog shown and the pattern as edited.
    d.doCancel();
    EXPECT_TRUE (d.isVisible());
    EXPECT_EQ (stepsOf (pattern), "4|5|6|7");
    EXPECT_EQ (converter().patternModel, &pattern);

    // Nor does a model message write into the pattern here: only "Export" does.
    converter().setNormalizeVelocity (true);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (stepsOf (pattern), "4|5|6|7");

    // In mode 0, Export copies group 0's string to the clipboard and writes the conversion into
    // the target, and the dialog stays open.
    viewharness::clickButton (d.exportButton);
    EXPECT_TRUE (d.isVisible());
    EXPECT_EQ (ui.clipboard, converter().getPatternStringForGroupId (0));
    EXPECT_EQ (stepsOf (pattern), conversion());
    // Drops the target before teardown.
    converter().forgetTargetPattern();
}

TEST_F (MidiConverterComponentTest, APatternDeletedWhileTargetedIsForgotten)
{
    auto& d = make ("1");
    loadAndSelect (soft);
    // The test owns this pattern, so it can destroy it while the converter still targets it.
    auto pattern = std::make_unique<PatternModel> ("0|1|2|3", plugin.get());

    plugin->showMidiConverterComponent (pattern.get());
    ASSERT_TRUE (d.isVisible());
    // Destroying the pattern clears the converter's target.
    pattern.reset();

    EXPECT_EQ (converter().patternModel, nullptr);
    // A later change must not write into the destroyed pattern.
    converter().setNormalizeVelocity (true);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Cancel with nothing to restore still hides the dialog.
    viewharness::clickButton (d.cancelButton);
    EXPECT_FALSE (d.isVisible());
}
