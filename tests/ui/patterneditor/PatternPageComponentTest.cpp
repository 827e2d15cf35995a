// The pattern page editor: its layout and look, how it opens on a pattern, what OK and
// Cancel hand back and restore, its refreshes, and the buttons around the step sequencer.
#include "ui/patterneditor/PatternPageFixture.h"
#include "ui/patterneditor/StepComponent.h"

#include "converter/MidiConverterModel.h"
#include "ui/shared/Palette.h"

using namespace patternpage;

namespace
{
// Adds to the shared fixture a button lookup by text and a click helper.
struct PatternPage : Fixture
{
    juce::Button& button (const juce::String& text)
    {
        auto* b = viewharness::findButton (*editor, text);
        EXPECT_NE (b, nullptr) << text;
        // EXPECT_NE records a missing button without stopping the test, so the helper still has to
        // return a reference; it hands back okButton in that case.
        return b != nullptr ? *b : editor->okButton;
    }

    // A click on the button as a user makes it; what it does happens at once.
    void click (const juce::String& text) { viewharness::click (button (text)); }
};
}

//==============================================================================
// Layout and look

TEST_F (PatternPage, LayoutFollowsTheCentreAndTheHeight)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> steps, hint, actions, copy, paste, load, save, import, length, cancel, ok;
    };

    // Centre 550 and 450; the bottom row at 0.7 of the height, truncated (461.99... is 461).
    const Case cases[] = {
        { 1100, 660, { 275, 120, 550, 167 }, { 275, 329, 550, 20 }, { 277, 297, 60, 24 }, { 347, 297, 60, 24 },
          { 417, 297, 60, 24 }, { 487, 297, 60, 24 }, { 557, 297, 60, 24 }, { 627, 297, 60, 24 },
          { 754, 297, 71, 24 }, { 445, 461, 100, 30 }, { 555, 461, 100, 30 } },
        { 901, 511, { 175, 120, 550, 167 }, { 175, 329, 550, 20 }, { 177, 297, 60, 24 }, { 247, 297, 60, 24 },
          { 317, 297, 60, 24 }, { 387, 297, 60, 24 }, { 457, 297, 60, 24 }, { 527, 297, 60, 24 },
          { 654, 297, 71, 24 }, { 345, 357, 100, 30 }, { 455, 357, 100, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        editor->setSize (c.width, c.height);

        EXPECT_EQ (editor->stepSequencer.getBounds(), c.steps);
        EXPECT_EQ (editor->scaleHint.getBounds(), c.hint);
        EXPECT_EQ (editor->actionsButton.getBounds(), c.actions);
        EXPECT_EQ (editor->copyButton.getBounds(), c.copy);
        EXPECT_EQ (editor->pasteButton.getBounds(), c.paste);
        EXPECT_EQ (editor->loadButton.getBounds(), c.load);
        EXPECT_EQ (editor->saveButton.getBounds(), c.save);
        EXPECT_EQ (editor->importButton.getBounds(), c.import);
        EXPECT_EQ (editor->lengthSlider.getBounds(), c.length);
        EXPECT_EQ (editor->cancelButton.getBounds(), c.cancel);
        EXPECT_EQ (editor->okButton.getBounds(), c.ok);
    }
}

TEST_F (PatternPage, ChildrenAndTheirSettings)
{
    struct Case
    {
        bool devMode;
        bool importVisible;
    };

    for (const auto& c : { Case { false, false }, Case { true, true } })
    {
        model.devMode = c.devMode;
        // devMode is set before makeEditor, so each case checks the Import button on a freshly
        // built editor.
        makeEditor();

        for (auto* text : { "Actions...", "Copy", "Paste", "Load", "Save", "OK", "Cancel" })
            EXPECT_TRUE (button (text).isVisible()) << text;

        EXPECT_EQ (editor->importButton.isVisible(), c.importVisible) << c.devMode;
        EXPECT_EQ (editor->importButton.findColour (juce::TextButton::buttonColourId), Palette::patternPageImportButton);
        EXPECT_FALSE (editor->scaleHint.isVisible());
        EXPECT_TRUE (editor->stepSequencer.isVisible());
        EXPECT_FALSE (editor->isVisible());
    }

    EXPECT_EQ (editor->scaleHint.getText(), "You can set the scale in the main window (bottom row).");
    EXPECT_EQ (editor->scaleHint.getJustificationType(), juce::Justification::centredTop);
    EXPECT_EQ (editor->scaleHint.findColour (juce::Label::textColourId), juce::Colours::white.withAlpha ((juce::uint8) 0xb2));

    auto& length = editor->lengthSlider;
    EXPECT_EQ (length.getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (length.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_EQ (length.getTextBoxWidth(), 32);
    EXPECT_EQ (length.getTextBoxHeight(), 24);
    EXPECT_TRUE (length.isTextBoxEditable());
    EXPECT_EQ (length.getMinimum(), 1.0);
    EXPECT_EQ (length.getMaximum(), 512.0);
    EXPECT_EQ (length.getInterval(), 1.0);
    editor->setDisplayFromModel();
    // With no pattern bound, setDisplayFromModel shows a length of 4.
    EXPECT_EQ (length.getValue(), 4.0);   // no pattern yet
}

TEST_F (PatternPage, PaintsADimmedSurroundAndAnOpaquePanelWithAGreyOutline)
{
    struct Case
    {
        const char* what;
        juce::Colour lookAndFeelBackground;
        juce::Colour panel;
    };

    const Case cases[] = {
        { "default look and feel", {}, viewharness::windowBackground() },
        { "translucent background made opaque", juce::Colour (0x40ff0000), juce::Colour (0xffff0000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::LookAndFeel_V4 lookAndFeel;

        // A default juce::Colour is transparent, and here it means "keep the default look and
        // feel", so only the second case installs its own.
        if (! c.lookAndFeelBackground.isTransparent())
        {
            lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, c.lookAndFeelBackground);
            editor->setLookAndFeel (&lookAndFeel);
        }

        const auto image = viewharness::paintComponent (*editor);
        // Cleared before the local LookAndFeel_V4 goes out of scope at the end of the iteration,
        // so the editor never points at a destroyed look and feel.
        editor->setLookAndFeel (nullptr);

        // Panel 770 x 429 at (165, 115).
        const auto surround = image.getPixelAt (100, 50);
        EXPECT_TRUE (viewharness::sameColourAndAlpha (surround, Palette::patternPageOverlay)) << surround.toString();
        EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (164, 300), Palette::patternPageOverlay));

        const auto inside = image.getPixelAt (170, 118);
        // The panel is filled with the background forced opaque: 0x40ff0000 paints as 0xffff0000.
        EXPECT_TRUE (viewharness::sameColourAndAlpha (inside, c.panel.withAlpha (1.0f))) << inside.toString();

        const auto expectedOutline = c.panel.withAlpha (1.0f).overlaidWith (juce::Colours::grey.withAlpha ((juce::uint8) 0x80));
        // The outline lies on the panel's edges: x 165 and 165 + 770 - 1 = 934, y 115 and 115 +
        // 429 - 1 = 543; it is grey at alpha 0x80 drawn over the panel.
        for (auto p : { juce::Point<int> (165, 300), juce::Point<int> (934, 300), juce::Point<int> (500, 115), juce::Point<int> (500, 543) })
            EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (p.x, p.y), expectedOutline))
                << p.toString() << " " << image.getPixelAt (p.x, p.y).toString();

        // y 545 lies below the panel's last row at 543, so it shows the dimmed surround again.
        EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (500, 545), Palette::patternPageOverlay));
    }
}

//==============================================================================
// Opening and leaving

TEST_F (PatternPage, OpensThroughTheModelsHookOnThePatternItIsGiven)
{
    // Opening binds the pattern to both the editor and its step sequencer, records the receiver
    // and the opening text, and sets the length slider to the pattern's 5 steps.
    openAsAnOpenerDoes ("0|1|#|2|-");

    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (editor->patternModel, &pattern());
    EXPECT_EQ (editor->stepSequencer.patternModel, &pattern());
    EXPECT_EQ (editor->callBackReceiver, &receiver);
    EXPECT_EQ (editor->openingPatternString, "0|1|#|2|-");
    EXPECT_EQ (editor->lengthSlider.getValue(), 5.0);
}

TEST_F (PatternPage, TheHookGoesWithItsEditorButNotWithAnOlderOne)
{
    // The older editor is destroyed after the new one is made; its destruction must not clear the
    // hook that the newer editor set.
    auto older = std::move (editor);
    makeEditor();
    older.reset();
    ASSERT_TRUE (model.editorHooks.openPatternEditor);

    openAsAnOpenerDoes ("0|0");
    EXPECT_TRUE (editor->isVisible());

    editor->doCancel();
    editor.reset();
    EXPECT_FALSE (model.editorHooks.openPatternEditor);
}

// OK compares the pattern text with the opening text: equal text, even after a change and its
// undo, hands back the empty string; otherwise it hands back the whole pattern. Either way the
// receiver then gets "finalize OK" and the editor forgets it.
TEST_F (PatternPage, OkHandsBackTheEmptyTextWhenUnchangedElseThePattern)
{
    struct Case
    {
        const char* what;
        std::function<void (PatternModel&)> edit;
        const char* handedBack;
    };

    const Case cases[] = {
        { "unchanged", [] (PatternModel&) {}, "" },
        { "changed and changed back", [] (PatternModel& p) { p.steps[1]->setNoteValue (5); p.steps[1]->setNoteValue (1); }, "" },
        { "a step changed", [] (PatternModel& p) { p.steps[1]->setNoteValue (5); }, "0V(50)|5|#|2|-" },
        { "made twice as long", [] (PatternModel& p) { p.setLength (10); }, "0V(50)|1|#|2|-|0V(50)|1|#|2|-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        receiver.calls.clear();
        openAsAnOpenerDoes ("0V(50)|1|#|2|-");
        c.edit (pattern());

        click ("OK");

        EXPECT_EQ (receiver.calls.joinIntoString (" / "), "callback " + juce::String (c.handedBack) + " / finalize OK");
        EXPECT_FALSE (editor->isVisible());
        EXPECT_EQ (editor->callBackReceiver, nullptr);
    }
}

TEST_F (PatternPage, LeavingRestoresThePageAndUndoesTheOpenersSettings)
{
    const std::pair<const char*, std::function<void (PatternPageComponent&)>> ways[] = {
        { "OK", [] (PatternPageComponent& e) { viewharness::click (e.okButton); } },
        { "Cancel", [] (PatternPageComponent& e) { viewharness::click (e.cancelButton); } },
        { "Escape", [] (PatternPageComponent& e) { e.doCancel(); } },
    };

    for (const bool muted : { false, true })
        for (const auto& [way, leave] : ways)
        {
            SCOPED_TRACE (juce::String (way) + (muted ? " on a muted page" : ""));
            pattern (3).setFromPatternString ("3|3|#");
            page().muted = muted;
            // The page text is taken before opening, because every way of leaving must restore it,
            // whatever was edited.
            const auto before = pageText();

            openAsAnOpenerDoes ("0|1|2|3|4");
            pattern().steps[2]->setVelocityD (0.25);
            pattern().setLength (7);
            ASSERT_NE (pageText(), before);

            // The step-effects editor is shown first, so the test can check that leaving hides it
            // too.
            auto& effects = showStepEffectsEditor();
            testenv::MessageRecorder patternMessages (pattern());
            leave (*editor);
            // deliver() runs the queued messages, so that anything the page sends after leaving
            // would be recorded before the checks.
            deliver();
            EXPECT_EQ (pageText(), before);
            EXPECT_TRUE (model.pageSwitchingEnabled);
            EXPECT_FALSE (model.stateXml.hasCachedXml());
            EXPECT_EQ (page().muted, muted);
            EXPECT_FALSE (editor->isVisible());
            EXPECT_FALSE (effects.isVisible());
            // Reloaded without telling anyone. (The pattern relays its input transformation's
            // messages when they arrive, after the page is heard again.)
            patternMessages.messages.removeString ("setInputTransformerValues");
            EXPECT_TRUE (patternMessages.messages.isEmpty()) << patternMessages.messages.joinIntoString (", ");
            page().muted = false;
        }

    // Only OK hands something back, once for each page.
    const juce::String edited ("callback 0|1|2V(25)|3|4|-|- / finalize OK");
    // The edited pattern goes from 5 steps to 7 by adding two '-' steps, and the velocity of 0.25
    // shows as V(25).
    EXPECT_EQ (receiver.calls.joinIntoString (" / "), edited + " / " + edited);
}

TEST_F (PatternPage, OkWithoutAReceiverStillLeaves)
{
    const auto before = pageText();
    openAsAnOpenerDoes ("0|1");
    // With no receiver, OK has nobody to hand the pattern to, but it must still restore the page
    // and hide.
    editor->callBackReceiver = nullptr;
    pattern().steps[0]->setNoteValue (7);

    click ("OK");

    EXPECT_EQ (pageText(), before);
    EXPECT_FALSE (editor->isVisible());
    EXPECT_TRUE (receiver.calls.isEmpty());
}

TEST_F (PatternPage, ClosingTheWindowWithTheEditorOpenCancelsIt)
{
    const auto before = pageText();
    openAsAnOpenerDoes ("0|1");
    pattern().steps[0]->setNoteValue (7);

    // Destroying the editor while it is open must act as Cancel: the page is restored and the
    // receiver hears nothing.
    editor.reset();

    EXPECT_EQ (pageText(), before);
    EXPECT_TRUE (model.pageSwitchingEnabled);
    EXPECT_FALSE (model.stateXml.hasCachedXml());
    EXPECT_TRUE (receiver.calls.isEmpty());
}

//==============================================================================
// Refreshes

TEST_F (PatternPage, TheLengthSliderShowsAndSetsTheLength)
{
    auto& p = bind ("0|1|2");
    EXPECT_EQ (editor->lengthSlider.getValue(), 3.0);

    // sendNotificationSync makes the slider's listener run at once, so the new length is in the
    // model before the next line; here 3 steps grow to 9 by repeating 0|1|2.
    editor->lengthSlider.setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (p.length, 9);
    EXPECT_EQ (textOf (p), "0|1|2|0|1|2|0|1|2");

    p.setLength (2);
    // A length set on the model reaches the slider only through a message, so the check needs
    // deliver() first.
    deliver();
    EXPECT_EQ (editor->lengthSlider.getValue(), 2.0);
}

TEST_F (PatternPage, TheScaleHintFollowsThePageWithTheNextMessage)
{
    auto& p = bind ("0|1|2|3");
    ASSERT_FALSE (page().needsAScale());

    // Another pattern of the page needs a scale now; the editor hears of it with its next message.
    pattern (4).setMode (5);
    // The page now needs a scale, but the editor has not heard from its own pattern yet, so the
    // hint stays hidden.
    deliver();
    ASSERT_TRUE (page().needsAScale());
    EXPECT_FALSE (editor->scaleHint.isVisible());

    p.steps[0]->setVelocityD (0.5);
    deliver();
    EXPECT_TRUE (editor->scaleHint.isVisible());

    pattern (4).setMode (1);
    deliver();
    EXPECT_TRUE (editor->scaleHint.isVisible());

    // A change to the bound pattern itself (its gate) is also a message the editor hears, and it
    // hides the hint again now that no pattern needs a scale.
    p.setGate (0.5);
    deliver();
    EXPECT_FALSE (editor->scaleHint.isVisible());
}

TEST_F (PatternPage, HearsTheStepsAPatternGrowsAfterItWasBound)
{
    // The editor learns of a step's change only through the step's own message; a step the
    // pattern made later (a longer length, "Stretch x2") must be heard as well.
    const std::pair<const char*, std::function<void (PatternPageComponent&)>> growths[] = {
        { "length slider", [] (PatternPageComponent& e) { e.lengthSlider.setValue (e.lengthSlider.getValue() * 2, juce::sendNotificationSync); } },
        { "Stretch x2", [] (PatternPageComponent& e) { e.performAction ("Stretch x2"); } },
    };

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto& [what, grow] = growths[slot];
        SCOPED_TRACE (what);
        // Each growth uses a different slot, so the second pass binds a pattern the first pass
        // never touched.
        auto& p = bind ("0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15", slot);
        const int stepsBefore = p.steps.size();
        grow (*editor);
        deliver();
        ASSERT_GT (p.steps.size(), stepsBefore);

        pattern (4).setMode (5);
        deliver();
        ASSERT_FALSE (editor->scaleHint.isVisible());

        // stepsBefore + 1 is a step the growth created, so the hint can appear only if the editor
        // started listening to it.
        p.steps[stepsBefore + 1]->setAsNote();
        deliver();
        EXPECT_TRUE (editor->scaleHint.isVisible());

        pattern (4).setMode (1);
        editor->scaleHint.setVisible (false);
        // The mode and the hint are reset and the editor is rebuilt, so the next growth starts
        // from a hidden hint and a fresh binding.
        makeEditor();
    }
}

TEST_F (PatternPage, StopsHearingAPatternAndItsStepsWhenAnotherIsBoundOrItGoes)
{
    auto& first = bind ("0|1|2|3");
    const int stepsBefore = first.steps.size();
    editor->lengthSlider.setValue (stepsBefore + 4, juce::sendNotificationSync);
    deliver();
    ASSERT_GT (first.steps.size(), stepsBefore);

    auto& second = bind ("5|5", 1);
    pattern (4).setMode (5);
    deliver();
    // Both an original step and a grown step of the first pattern must be silent now that the
    // second pattern is bound.
    for (auto* step : { first.steps[0], first.steps[stepsBefore + 1] })
    {
        step->setNoteValue (9);
        deliver();
        EXPECT_FALSE (editor->scaleHint.isVisible());
    }

    first.setGate (0.25);
    deliver();
    EXPECT_FALSE (editor->scaleHint.isVisible());

    second.steps[1]->setNoteValue (9);
    deliver();
    EXPECT_TRUE (editor->scaleHint.isVisible());

    // Gone with the editor: a step added after binding sends to nobody.
    bind ("0|1|2|3", 2);
    editor->lengthSlider.setValue (stepsBefore + 4, juce::sendNotificationSync);
    deliver();
    // The editor is destroyed while pattern 2 has grown steps; the changes after it must reach no
    // listener, and the test passes if deliver() runs through without failing.
    editor.reset();
    pattern (2).steps[stepsBefore + 1]->setNoteValue (4);
    pattern (2).setGate (0.5);
    deliver();
}

TEST_F (PatternPage, APatternThatGoesIsForgotten)
{
    auto scratch = std::make_unique<PatternModel> ("0|1", &model);
    editor->bindPattern (scratch.get());

    scratch.reset();

    // Destroying the bound pattern clears the pointer in both the editor and its step sequencer.
    EXPECT_EQ (editor->patternModel, nullptr);
    EXPECT_EQ (editor->stepSequencer.patternModel, nullptr);
    editor->setDisplayFromModel();
    EXPECT_EQ (editor->lengthSlider.getValue(), 4.0);
    editor.reset();   // nothing to unregister from
}

TEST_F (PatternPage, RepaintsWhenThePatternIsSwitchedOnOrOffOrMovedToAnotherSource)
{
    auto& p = bind ("0|1|2|3");
    editor->setVisible (true);

    const std::pair<const char*, std::function<void()>> changes[] = {
        { "gate", [&] { p.setGate (0.5); } },
        { "active", [&] { p.setActive (p.active == 0 ? 1 : 0, false); } },
        { "input source", [&] { p.setInputSource (-1); } },
        { "doReset", [&] { p.sendActionMessage ("doReset"); } },
        { "weight", [&] { p.setWeight (3); } },
    };

    for (const auto& [what, change] : changes)
    {
        viewharness::RepaintCounter repaints (*editor);
        change();
        deliver();
        // Of these changes, only gate and weight do not repaint the editor.
        EXPECT_EQ (repaints.count > 0, juce::String (what) != "gate" && juce::String (what) != "weight") << what;
    }

    editor->setVisible (false);
}

TEST_F (PatternPage, StepNumbersAreGroupedByThreeForTripletLengths)
{
    for (const int ticks : { 2, 4, 8, 16, 32, 64 })
        EXPECT_EQ (StepSequencerComponent::labelGroupingFor (ticks), 3) << ticks;

    for (const int ticks : { 1, 3, 6, 12, 24, 48, 96, 128 })
        EXPECT_EQ (StepSequencerComponent::labelGroupingFor (ticks), 4) << ticks;

    // What the step views make of it: bold numbers at the start of each group.
    struct Case { int ticks; const char* bold; };
    // Grouping by three puts bold numbers at 1, 4, 7, 10, 13 and 16 for 32 ticks; grouping by four
    // gives 1, 5, 9 and 13 for 24 ticks.
    for (const auto& c : { Case { 32, "1 4 7 10 13 16" }, Case { 24, "1 5 9 13" } })
    {
        auto& p = bind ("0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15");
        p.setNoteLength (c.ticks);
        editor->setDisplayFromModel();

        juce::StringArray bold;
        for (int i = 0; i < editor->stepSequencer.getNumStepViews(); ++i)
            if (auto* view = editor->stepSequencer.getStepView (i); view->stepLabel.getFont().isBold())
                bold.add (view->stepLabel.getText());

        EXPECT_EQ (bold.joinIntoString (" "), c.bold) << c.ticks;
    }
}

TEST_F (PatternPage, StrumSlidersShowForFullChordsOnAPageThatPlaysChords)
{
    struct Case
    {
        int mode, triggerType;
        bool strum;
    };

    for (const auto& c : { Case { 2, 0, false }, Case { 2, 1, true }, Case { 2, 2, true }, Case { 1, 1, false }, Case { 5, 2, false } })
    {
        // Among these cases strum shows only for mode 2 with trigger type 1 or 2.
        EXPECT_EQ (StepSequencerComponent::showsStrum (c.mode, c.triggerType), c.strum) << c.mode << " " << c.triggerType;

        auto& p = bind ("0|1");
        page().setPatternTriggerType (c.triggerType);
        p.setMode (c.mode);
        editor->setDisplayFromModel();
        auto* first = editor->stepSequencer.getStepView (0);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->showStrum, c.strum) << c.mode << " " << c.triggerType;
        EXPECT_EQ (first->strumSlider.isVisible(), c.strum) << c.mode << " " << c.triggerType;
    }
}

TEST_F (PatternPage, FlavourTwoDoesNotRefresh)
{
    PluginModel generator { BuildConfig { "Tonalyx", "2" } };
    PatternPageComponent page2 (&generator);
    auto& p = *generator.getPatternModelForId (generator.pages[0]->patternIds[0]);
    p.setFromPatternString ("0|1|2");

    page2.bindPattern (&p);
    // 1.0 is the slider's minimum, so it shows that binding the three-step pattern did not set the
    // length in this build flavour.
    EXPECT_EQ (page2.lengthSlider.getValue(), 1.0);   // never set
}

//==============================================================================
// Buttons

TEST_F (PatternPage, EveryButtonButActionsHidesTheStepEffectsEditor)
{
    bind ("0|1");
    model.devMode = true;
    // Rebuilt in developer mode so that Import is there; Copy then opens a menu.
    makeEditor();
    editor->bindPattern (&pattern());

    for (auto* text : { "Copy", "Paste", "Load", "Save", "Import", "OK", "Cancel" })
    {
        auto& effects = showStepEffectsEditor();
        const juce::String t (text);

        // Copy opens a menu and Load and Save open a file chooser, so each answer is queued before
        // the click; otherwise the click would wait for the user.
        if (t == "Copy")
            ui.dismissMenu();
        if (t == "Load" || t == "Save")
            ui.cancelChooser();

        click (text);
        EXPECT_FALSE (effects.isVisible()) << text;
        deliver();
    }

    auto& effects = showStepEffectsEditor();
    ui.dismissMenu();
    click ("Actions...");
    deliver();
    EXPECT_TRUE (effects.isVisible());

    // A press on the editor's own area.
    viewharness::click (*editor, { 20.0f, 20.0f });
    EXPECT_FALSE (effects.isVisible());
}

TEST_F (PatternPage, PatternCommandsGoToTheModelForTheBoundPattern)
{
    auto& p = bind ("0|1|#");
    model.devMode = true;
    makeEditor();

    // Without a pattern they do nothing.
    for (auto* text : { "Copy", "Paste", "Load", "Save", "Import" })
        click (text);

    EXPECT_TRUE (model.patternCopyString.isEmpty());
    EXPECT_TRUE (ui.choosers.isEmpty());
    EXPECT_TRUE (ui.menus.isEmpty());
    EXPECT_EQ (model.midiConverterModel->patternModel, nullptr);

    editor->bindPattern (&p);
    testenv::MessageRecorder modelMessages (model);
    // The menu is dismissed, yet the copy at model level still takes place, as the checks below
    // show.
    ui.dismissMenu();
    click ("Copy");
    deliver();
    EXPECT_TRUE (model.patternCopyString.isNotEmpty());
    // Copy sends exactly one pastePatternIsPossibleNow from the model.
    EXPECT_EQ (modelMessages.count ("pastePatternIsPossibleNow"), 1);

    auto& other = bind ("5|5|5|5", 1);
    editor->bindPattern (&other);
    click ("Paste");
    EXPECT_EQ (textOf (other), "0|1|#");

    ui.cancelChooser();
    click ("Load");
    ui.cancelChooser();
    click ("Save");
    deliver();
    ASSERT_EQ (ui.choosers.size(), 2);
    EXPECT_EQ (ui.choosers[0].request.filePatterns, "*.ptn");
    EXPECT_EQ (ui.choosers[1].request.filePatterns, "*.ptn");

    int converterShown = 0;
    model.editorHooks.showMidiConverterDialog = [&] { ++converterShown; };
    click ("Import");
    EXPECT_EQ (model.midiConverterModel->patternModel, &other);
    EXPECT_EQ (converterShown, 1);
    // Cleared because the hook captures the local converterShown, which goes out of scope when the
    // test ends.
    model.editorHooks.showMidiConverterDialog = nullptr;
}

TEST_F (PatternPage, TheDevelopersCopyMenu)
{
    struct Case
    {
        const char* item;
        int noteLength;
        const char* clipboard;      // null: left alone
        const char* patternAfter;
    };

    // "Pattern with velocity" puts the ticks-per-step prefix and the full text on the clipboard;
    // "without velocity" drops the V(...) parts from the clipboard text only; "Test" leaves the
    // clipboard alone and instead strips the velocities from the pattern itself.
    const Case cases[] = {
        { "Pattern with velocity", 24, "[[ticksPerStep24]] 0V(50)|#|3BV(20)|-", "0V(50)|#|3BV(20)|-" },
        { "Pattern without velocity", 24, "[[ticksPerStep24]] 0|#|3B|-", "0V(50)|#|3BV(20)|-" },
        { "Pattern without velocity", 32, "[[ticksPerStep32]] 0|#|3B|-", "0V(50)|#|3BV(20)|-" },
        { "Test", 24, nullptr, "0|#|3B|-" },
    };

    model.devMode = true;
    makeEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.item) + " " + juce::String (c.noteLength));
        auto& p = bind ("0V(50)|#|3BV(20)|-");
        p.setNoteLength (c.noteLength);
        ui.clipboard = "before";

        // The menu answer is queued before the click, so the menu shown by Copy takes that item at
        // once.
        ui.chooseMenuItem (c.item);
        click ("Copy");
        deliver();
        ASSERT_NE (ui.lastMenu(), nullptr);
        EXPECT_EQ (ui.lastMenu()->target, editor.get());
        EXPECT_EQ (ui.clipboard, c.clipboard != nullptr ? juce::String (c.clipboard) : juce::String ("before"));
        EXPECT_EQ (textOf (p), c.patternAfter);
    }

    juce::StringArray items;
    for (const auto& item : ui.lastMenu()->items)
        items.add (item.text);
    EXPECT_EQ (items, juce::StringArray ({ "Pattern with velocity", "Pattern without velocity", "Test" }));

    // Dismissed: nothing.
    bind ("0V(50)|#|3BV(20)|-");
    ui.clipboard = "before";
    ui.dismissMenu();
    click ("Copy");
    deliver();
    EXPECT_EQ (ui.clipboard, "before");
    EXPECT_EQ (textOf (pattern()), "0V(50)|#|3BV(20)|-");

    // Outside developer mode there is no menu.
    model.devMode = false;
    const int menusBefore = ui.menus.size();
    click ("Copy");
    deliver();
    EXPECT_EQ (ui.menus.size(), menusBefore);
    EXPECT_EQ (ui.clipboard, "before");
}
