/*
 * Each test opens the input-transform editor dialog through the scripted user interaction `ui`,
 * which records every window, its content, the menus shown and the clipboard. `open` calls
 * `InputTransformEditor::edit` with a callback that stores the handed-back text in `result` and
 * counts `answers`. It then finds the new content by the window's index in
 * `ui.openWindowContents`. The tests change boxes with `choose` or clicks, press a button or key,
 * deliver posted messages where the answer comes from the message loop, and compare the text.
 * `model`, `ui`, `result` and `answers` live for the whole test, so dialogs opened one after
 * another share developer mode, variables and the last answer.
 */
#include <gtest/gtest.h>
#include <optional>

#include "core/PluginModel.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/inputtransform/InputTransformEditor.h"
#include "ui/inputtransform/InputTransformEditorContent.h"
#include "ui/shared/Palette.h"
#include "ui/shared/PluginLookAndFeel.h"

using testenv::MessageRecorder;

namespace
{
// The item of the box with this text, chosen as the user chooses it.
void choose (InputTransformBox& box, const juce::String& text)
{
    // The iterator is built without recursion, so only top-level items are searched and items
    // inside submenus are never matched; the first item with equal text wins.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().text == text)
        {
            // A synchronous notification runs the box's listeners before `choose` returns, as a
            // pick from the open menu would, so the dialog's state is already updated when the
            // test reads it.
            box.setSelectedId (it.getItem().itemID, juce::sendNotificationSync);
            return;
        }

    // A missing item is a non-fatal failure: the selection stays as it was and the test goes on,
    // so later expectations show the effect.
    ADD_FAILURE() << "no item \"" << text << "\"";
}

// One entry per box in `stepBoxes`, in that order; the tests compare it with five texts.
juce::StringArray shownSteps (InputTransformEditorContent& content)
{
    juce::StringArray texts;
    for (auto* box : content.stepBoxes)
        texts.add (box->getText());
    return texts;
}
}

class InputTransformEditorTest : public ::testing::Test
{
protected:
    // Opens the editor without a parent; null when no window was shown.
    InputTransformEditorContent* open (const juce::String& data, bool showChordChange = true)
    {
        // The window count before `edit`; the new window is expected at index `before`, and its
        // content is stored under that same index.
        const int before = ui.windows.size();
        InputTransformEditor::edit (data, showChordChange, nullptr, &model, [this] (const juce::String& text)
        {
            result = text;
            ++answers;
        });

        // Null unless `edit` added exactly one window and registered content for it.
        if (ui.windows.size() != before + 1 || ui.openWindowContents.count (before) == 0)
            return nullptr;

        // The cast also gives null if the content is some other component type.
        return dynamic_cast<InputTransformEditorContent*> (ui.openWindowContents[before].get());
    }

    // Clicks the button and returns what the editor handed back.
    juce::String press (juce::Button& button)
    {
        viewharness::clickButton (button);
        // `result` is never reset, so if this click brought no answer, the text from an earlier
        // dialog of the same test is returned; "(no answer)" appears only when no dialog has
        // answered yet.
        return result.value_or ("(no answer)");
    }

    juce::String openAndOk (const juce::String& data, bool showChordChange)
    {
        auto* content = open (data, showChordChange);
        // A marker string instead of a crash lets the case tables report a missing window as an
        // ordinary mismatch.
        return content != nullptr ? press (content->okButton) : juce::String ("(no window)");
    }

    // Shared by every dialog of a test, so `devMode` and the copy variable carry over from one
    // `open` to the next.
    PluginModel model;
    testenv::ScriptedUserInteraction ui;
    std::optional<juce::String> result;
    // Counts callback calls over the whole test, one per answered dialog.
    int answers = 0;
};

//==============================================================================
TEST_F (InputTransformEditorTest, OkWithoutChangesGivesBackTheTextWithoutBlanks)
{
    struct Case
    {
        const char* data;
        bool showChordChange;
        bool devMode;
        const char* expected;
    };

    // OK on an unchanged dialog gives back the input with its blanks removed. For example, " 9, 20
    // ,2,0,0,0,0_ " becomes "9,20,2,0,0,0,0_", while short forms such as "6,0,0_" or "_-5" stay as
    // given and are not padded to seven slots.
    const Case cases[] = {
        { "6,0,0_", true, false, "6,0,0_" },                                  // not the writer's form
        { " 9, 20 ,2,0,0,0,0_ ", true, true, "9,20,2,0,0,0,0_" },
        { "0,0,0,0,0,3,4_", true, false, "0,0,0,0,0,3,4_" },
        { "6,0,0,0,0,0,0_1000", false, false, "6,0,0,0,0,0,0_1000" },          // action kept without its box
        { "9,0,0,0,0,0,0_", true, false, "9,0,0,0,0,0,0_" },                  // developer step, not offered
        { "19,14,15,0,0,0,0_", false, false, "19,14,15,0,0,0,0_" },
        { "6,0,0,0,0,0,0_1003", true, false, "6,0,0,0,0,0,0_1003" },          // action the box does not offer
        { "_-5", true, true, "_-5" },
        { "7,40,0,0,0,0,0_", true, true, "7,40,0,0,0,0,0_" },                 // ids no menu knows
        { "", true, false, "" },
    };

    for (const auto& c : cases)
    {
        // Set before each `open`, because the model persists across the cases.
        model.devMode = c.devMode;
        EXPECT_EQ (openAndOk (c.data, c.showChordChange), c.expected) << "\"" << c.data << "\"";
    }
}

TEST_F (InputTransformEditorTest, EveryPresetSurvivesOpenAndOkByteForByte)
{
    // Four presets, each opened with both modes and both chord-change settings: sixteen dialogs,
    // all expected to give back the exact preset text.
    const char* presets[] = { "6,0,0,0,0,0,0_", "9,20,2,0,0,0,0_", "9,20,0,0,0,0,0_", "12,15,0,0,0,0,0_" };

    for (auto* preset : presets)
        for (bool devMode : { false, true })
            for (bool showChordChange : { false, true })
            {
                model.devMode = devMode;
                EXPECT_EQ (openAndOk (preset, showChordChange), preset)
                    << preset << (devMode ? " dev" : "") << (showChordChange ? " with chord change" : "");
            }
}

TEST_F (InputTransformEditorTest, ValuesWithoutALabelShowAsAnExtraItemUntilTheUserPicksAnother)
{
    // Steps 9 and 20 are in the developer-only list, and 1003 is no offered action, so outside
    // developer mode they show as placeholder items such as "(step 9)".
    auto* content = open ("9,20,2,0,0,0,0_1003");
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (shownSteps (*content),
               juce::StringArray ({ "(step 9)", "(step 20)", "Open chord", "No action", "No action" }));
    EXPECT_EQ (content->chordChangeBox->getText(), "(action 1003)");

    choose (*content->stepBoxes[0], "Remove bass");
    choose (*content->chordChangeBox, "Trigger a '0'");
    // Only the picked boxes change: "Remove bass" writes 1 in place of 9, "Trigger a '0'" writes
    // 1001 in place of 1003, and the untouched step 20 is kept.
    EXPECT_EQ (press (content->okButton), "1,20,2,0,0,0,0_1001");

    // In developer mode the same steps show their labels.
    model.devMode = true;
    content = open ("9,20,2,0,0,0,0_");
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (shownSteps (*content),
               juce::StringArray ({ "Invert everything to sit above tonic (4th oct.)",
                                    "Add original or calculated bass if needed, then move bass close to tonic (3rd oct.) or previous bass",
                                    "Open chord", "No action", "No action" }));
}

TEST_F (InputTransformEditorTest, OkAfterChangingBoxesGivesTheEditedText)
{
    struct Case
    {
        const char* data;
        bool showChordChange;
        std::function<void (InputTransformEditorContent&)> edit;
        const char* expected;
    };

    // These cases show how the text is rebuilt. With an empty input, choosing in the fifth box
    // yields all seven slots. Clearing the only action of "_1003" yields an empty text. Reset with
    // the chord-change box shown empties everything, but with it hidden the action "_1000"
    // survives.
    const Case cases[] = {
        { "0,0,0,0,0,3,4_", true, [] (auto& c) { choose (*c.stepBoxes[0], "Remove bass"); }, "1,0,0,0,0,3,4_" },
        { "", false, [] (auto& c) { choose (*c.stepBoxes[4], "Replace with scale notes"); }, "0,0,0,0,24,0,0_" },
        { "6,0,0_", true, [] (auto& c) { choose (*c.chordChangeBox, "Stop all playing notes"); }, "6,0,0,0,0,0,0_1000" },
        { "_1003", true, [] (auto& c) { choose (*c.chordChangeBox, "No action"); }, "" },
        { "9,20,2,0,0,0,0_", true, [] (auto& c) { choose (*c.stepBoxes[2], "No action"); }, "9,20,0,0,0,0,0_" },
        { "9,20,2,0,0,0,0_1000", true, [] (auto& c) { viewharness::clickButton (c.resetButton); }, "" },
        { "6,0,0,0,0,0,0_1000", false, [] (auto& c) { viewharness::clickButton (c.resetButton); }, "_1000" },
    };

    for (const auto& c : cases)
    {
        // `ASSERT_NE` inside the loop stops the whole test at the first case whose window did not
        // open.
        auto* content = open (c.data, c.showChordChange);
        ASSERT_NE (content, nullptr);
        c.edit (*content);
        EXPECT_EQ (press (content->okButton), c.expected) << "\"" << c.data << "\"";
    }
}

TEST_F (InputTransformEditorTest, CancelAndEscapeGiveCancelWhateverTheBoxesShowAndReturnIsOk)
{
    auto* content = open ("6,0,0,0,0,0,0_");
    ASSERT_NE (content, nullptr);
    choose (*content->stepBoxes[1], "Open chord");
    // Cancel answers "cancel" even though a box was changed, and the window's result is 0.
    EXPECT_EQ (press (content->cancelButton), "cancel");
    EXPECT_EQ (ui.windows.getLast().result, 0);

    content = open ("6,0,0,0,0,0,0_");
    ASSERT_NE (content, nullptr);
    viewharness::clickButton (content->resetButton);
    // `true` means the key was handled; the answer only arrives once the posted messages are
    // delivered.
    EXPECT_TRUE (content->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (result, "cancel");

    content = open ("6,0,0,0,0,0,0_");
    ASSERT_NE (content, nullptr);
    choose (*content->stepBoxes[1], "Open chord");
    EXPECT_TRUE (content->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Return answers like OK, with the edit included: "Open chord" writes 2 into the second slot.
    EXPECT_EQ (result, "6,2,0,0,0,0,0_");
    // 2 is the same window result that the OK button sets.
    EXPECT_EQ (ui.windows.getLast().result, 2);
    // One answer per dialog: cancel, escape and return.
    EXPECT_EQ (answers, 3);
}

TEST_F (InputTransformEditorTest, IsShownWithoutAModalLoopAndAnswersFromTheMessageLoop)
{
    auto* content = open ("6,0,0,0,0,0,0_");
    ASSERT_NE (content, nullptr);
    // -1 means the window is still open with no result, and no modal component exists, so `edit`
    // returned without running a modal loop.
    EXPECT_EQ (ui.windows.getLast().result, -1);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (answers, 0);

    // The click sets the window result at once, but the callback is posted and runs only when the
    // message loop delivers it.
    viewharness::click (content->okButton);     // handled at once
    EXPECT_EQ (ui.windows.getLast().result, 2);
    EXPECT_EQ (answers, 0);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (answers, 1);
    EXPECT_EQ (result, "6,0,0,0,0,0,0_");
    // After answering, the window's content is removed from `openWindowContents`.
    EXPECT_TRUE (ui.openWindowContents.empty());
}

TEST_F (InputTransformEditorTest, CopyStoresTheBoxesAndPasteShowsThem)
{
    struct Case
    {
        const char* chordChange;
        bool devMode;
        const char* expected;
    };

    for (const auto& c : { Case { "Stop all playing notes", false, "1,2,0,0,0,0,0_1000" },
                           Case { "No action", true, "1,2,0,0,0,0,0_" } })
    {
        model.devMode = c.devMode;
        // The clipboard is seeded so the test can tell whether copy wrote to it: only developer
        // mode does, while the model variable is written in both modes.
        ui.clipboard = "before";
        auto* content = open ("6,0,0,0,0,3,4_");
        ASSERT_NE (content, nullptr);
        choose (*content->stepBoxes[0], "Remove bass");
        choose (*content->stepBoxes[1], "Open chord");
        choose (*content->chordChangeBox, c.chordChange);

        viewharness::clickButton (content->copyButton);
        // The copy holds the boxes as shown, so the input's trailing 3,4 become 0,0. "No action"
        // in the chord-change box drops the `_` suffix entirely.
        EXPECT_EQ (model.getStringVariable (InputTransformEditorContent::copyVariable), c.expected);
        EXPECT_EQ (ui.clipboard, c.devMode ? juce::String (c.expected) : juce::String ("before"));
        EXPECT_TRUE (content->pasteButton.isEnabled());
        // Cancelling does not undo the copy; the variable stays for the next dialog.
        EXPECT_EQ (press (content->cancelButton), "cancel");
    }

    // The next dialog pastes it; the given text's last two slots stay.
    auto* content = open ("0,0,0,0,0,3,4_");
    ASSERT_NE (content, nullptr);
    // Pastes the dev-mode copy "1,2,0,0,0,0,0_" from the last loop pass.
    viewharness::clickButton (content->pasteButton);
    EXPECT_EQ (shownSteps (*content),
               juce::StringArray ({ "Remove bass", "Open chord", "No action", "No action", "No action" }));
    EXPECT_EQ (press (content->okButton), "1,2,0,0,0,3,4_");

    // Pasting a developer step outside developer mode keeps it.
    model.devMode = false;
    // Written straight into the variable, so the paste does not depend on what the earlier dialogs
    // copied.
    model.variables.setString (InputTransformEditorContent::copyVariable, "15,0,0,0,0,0,0_1003");
    content = open ("");
    ASSERT_NE (content, nullptr);
    viewharness::clickButton (content->pasteButton);
    EXPECT_EQ (shownSteps (*content)[0], "(step 15)");
    EXPECT_EQ (content->chordChangeBox->getText(), "(action 1003)");
    EXPECT_EQ (press (content->okButton), "15,0,0,0,0,0,0_1003");
}

TEST_F (InputTransformEditorTest, PasteIsDisabledUntilSomethingWasCopied)
{
    for (bool hasVariable : { false, true })
    {
        if (hasVariable)
            model.variables.setString (InputTransformEditorContent::copyVariable, "");

        auto* content = open ("6,0,0,0,0,0,0_");
        ASSERT_NE (content, nullptr);
        EXPECT_FALSE (content->pasteButton.isEnabled());
        // Closes each dialog, so the next `open` finds exactly one new window.
        press (content->cancelButton);
    }
}

TEST_F (InputTransformEditorTest, PresetsMenuFillsTheBoxesAndDismissingChangesNothing)
{
    auto* content = open ("6,0,0,0,0,0,0_1000");
    ASSERT_NE (content, nullptr);

    // The next menu shown is closed without a choice, so the boxes must keep showing the opened
    // text.
    ui.dismissMenu();
    viewharness::clickButton (content->presetsButton);
    ASSERT_NE (ui.lastMenu(), nullptr);
    // The last line recorded by `ui` lists the presets menu with item ids 1 to 4.
    EXPECT_EQ (ui.lines[ui.lines.size() - 1], "menu: [1 \"Calculated closed root\", 2 \"Open chords\", 3 \"Smooth player\", "
                                   "4 \"Smooth player without bass\"]");
    EXPECT_EQ (shownSteps (*content)[0], "Set to calculated closed root position (4th oct.)");

    // Scripts the choice for the next menu; its result arrives as a posted message, hence the
    // delivery after the click.
    ui.chooseMenuItem ("Smooth player without bass");
    viewharness::clickButton (content->presetsButton);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // The preset fills "12,15,0,0,0,0,0_" and clears the chord-change box; step 15 has no label
    // here and shows as "(step 15)".
    EXPECT_EQ (shownSteps (*content), juce::StringArray ({ "Remove bass if needed", "(step 15)", "No action", "No action", "No action" }));
    EXPECT_EQ (content->chordChangeBox->getText(), "No action");
    EXPECT_EQ (press (content->okButton), "12,15,0,0,0,0,0_");
}

TEST_F (InputTransformEditorTest, StepMenuOffersDeveloperStepsOnlyInDeveloperMode)
{
    const juce::Array<int> devOnly { 5, 9, 13, 14, 15, 17, 18, 19, 20 };
    // Ids 0 to 26 without 7 are known, which is 26 ids; taking away the nine developer-only ones
    // leaves 17. The box sizes below are checked against these counts, and -1, 27 and 28 must
    // never be offered.
    for (int id = -1; id <= 28; ++id)
    {
        const bool known = id >= 0 && id <= 26 && id != 7;
        const bool isDevOnly = devOnly.contains (id);
        EXPECT_EQ (InputTransformMenu::steps (true).offers (id), known) << id;
        EXPECT_EQ (InputTransformMenu::steps (false).offers (id), known && ! isDevOnly) << id;
    }

    for (bool devMode : { false, true })
    {
        model.devMode = devMode;
        auto* content = open ("");
        ASSERT_NE (content, nullptr);
        auto& box = *content->stepBoxes[0];
        EXPECT_EQ (box.getNumItems(), devMode ? 26 : 17);
        EXPECT_EQ (box.getItemText (0), "No action");
        EXPECT_EQ (box.getItemText (box.getNumItems() - 1), "Replace with scale notes");
        press (content->cancelButton);
    }
}

TEST_F (InputTransformEditorTest, EveryControlLiesInsideTheDialogAndItsRowAndTakesClicks)
{
    for (bool showChordChange : { false, true })
    {
        auto* content = open ("6,0,0,0,0,0,0_", showChordChange);
        ASSERT_NE (content, nullptr);
        content->setVisible (true);     // as its window shows it
        // One pixel in from each edge, so no control may touch the dialog's border.
        const auto inside = content->getLocalBounds().reduced (1);

        juce::Array<juce::Component*> controls;
        for (auto* box : content->stepBoxes)
            controls.add (box);
        if (showChordChange)
            controls.add (content->chordChangeBox.get());
        for (auto* b : { &content->resetButton, &content->copyButton, &content->pasteButton, &content->presetsButton,
                         &content->cancelButton, &content->okButton })
            controls.add (b);

        for (auto* c : controls)
        {
            EXPECT_TRUE (c->isVisible()) << c->getName();
            EXPECT_TRUE (inside.contains (c->getBounds())) << c->getName() << " " << c->getBounds().toString();
            // The point at the control's centre must hit the control itself or one of its
            // children, so no sibling covers it.
            auto* hit = content->getComponentAt (c->getBounds().getCentre());
            EXPECT_TRUE (hit == c || (hit != nullptr && c->isParentOf (hit))) << c->getName();
        }

        // The button row is as wide as the boxes and holds its four buttons side by side.
        const auto row = content->stepBoxes[0]->getBounds().withY (content->resetButton.getY())
                             .withHeight (content->resetButton.getHeight());
        juce::Button* rowButtons[] = { &content->resetButton, &content->copyButton, &content->pasteButton, &content->presetsButton };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (row.contains (rowButtons[i]->getBounds())) << rowButtons[i]->getButtonText();
            // Strictly greater, so neighbouring buttons neither touch nor overlap.
            if (i > 0)
                EXPECT_GT (rowButtons[i]->getX(), rowButtons[i - 1]->getRight());
        }

        // A click on the middle of "Presets" opens its menu.
        ui.dismissMenu();
        const int menus = ui.menus.size();
        EXPECT_EQ (viewharness::clickAt (*content, content->presetsButton.getBounds().getCentre()), &content->presetsButton);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (ui.menus.size(), menus + 1);

        // And one on "OK" closes the window.
        viewharness::clickAt (*content, content->okButton.getBounds().getCentre());
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // The dialog was left unchanged, so OK gives back the text it was opened with.
        EXPECT_EQ (result, "6,0,0,0,0,0,0_");
    }
}

TEST_F (InputTransformEditorTest, IsShownInTheWindowOfItsParent)
{
    // `page` sits inside `window`, and `corner` inside `page`, to test a parent at each depth
    // below the top-level component.
    juce::Component window, page, corner;
    window.setSize (1100, 660);
    page.setBounds (100, 100, 800, 500);
    corner.setBounds (0, 0, 20, 20);
    window.addAndMakeVisible (page);
    page.addAndMakeVisible (corner);

    for (auto* parent : { &page, &corner })
    {
        InputTransformEditor::edit ("", true, parent, &model, [this] (const juce::String& t) { result = t; });
        ASSERT_FALSE (ui.windows.isEmpty());
        // For both parents, the window is owned by the top-level component `window`, not by the
        // given parent.
        EXPECT_EQ (ui.windows.getLast().owner, &window);
        // Closing with 0 answers "cancel", like the Cancel button.
        ui.openWindowContents.rbegin()->second->closeWindow (0);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (result, "cancel");
    }
}

TEST_F (InputTransformEditorTest, PaintsInThePluginStyle)
{
    PluginLookAndFeel lookAndFeel;
    auto* content = open ("9,20,2,0,0,0,0_1000");
    ASSERT_NE (content, nullptr);
    content->setLookAndFeel (&lookAndFeel);

    const auto image = viewharness::paintComponent (*content);
    // Four pixels down the middle must show the dialog's background colour.
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (content->getWidth() / 2, 4), Palette::windowBackground));

    // Each button is drawn in the control colour where the dialog's background would be.
    for (auto* b : { &content->resetButton, &content->presetsButton, &content->okButton })
    {
        // Six pixels in from each button's corner must differ from the background, by a tolerance
        // of 4.
        const auto at = b->getBounds().getTopLeft() + juce::Point<int> (6, 6);
        EXPECT_FALSE (viewharness::sameColour (image.getPixelAt (at.x, at.y), Palette::windowBackground, 4))
            << b->getButtonText();
    }

    // The caption's text is drawn.
    const auto caption = juce::Rectangle<int> (InputTransformEditorContent::margin, InputTransformEditorContent::margin, 200, 20);
    // Counts pixels brighter than 0.7 in a 200 by 20 area at the margin; more than 100 show that
    // caption text was drawn.
    const auto ink = viewharness::inkOf (image, caption, [] (juce::Colour c) { return c.getBrightness() > 0.7f; });
    EXPECT_GT (ink.pixels, 100);

    // Detached before the local look-and-feel is destroyed at the end of the test, since JUCE
    // asserts if a look-and-feel is deleted while a component still uses it.
    content->setLookAndFeel (nullptr);
}
