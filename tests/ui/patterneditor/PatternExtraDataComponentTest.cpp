/*
 * Tests the floating step-effects editor that a model with a frame owns: one
 * PatternExtraDataComponent per model, reached through createInstanceIfNeeded and getInstance and
 * recorded in the static _instances, with a static copyString that every editor shares. Each test
 * opens the editor for a step through showForStep on a step view placed in the frame. Binding
 * records the step and a backup of its effects text. OK drops the binding, Cancel writes the
 * backup back, and Reset, Copy and Paste rewrite the bound step at once. The last tests check the
 * layout table, the VST3 notice, the painting, and what happens when patterns or editors are
 * rewritten or destroyed.
 */
#include <gtest/gtest.h>

#include "ui/patterneditor/StepEffectsFixture.h"

using namespace stepeffects;

namespace
{
struct StepEffectsEditor : ::testing::Test
{
    // copyString is static and shared by every editor, so it is cleared both before and after each
    // test; otherwise a text copied in one test would reach Paste in the next.
    StepEffectsEditor() { PatternExtraDataComponent::copyString = {}; }
    ~StepEffectsEditor() override { PatternExtraDataComponent::copyString = {}; }

    testenv::ScriptedUserInteraction ui;
    ModelWithFrame instance { BuildConfig { "Tonalyx", "1" } };
    // This initializer uses instance, which is declared above it and so is built first; every test
    // then works on this one editor reference.
    PatternExtraDataComponent& editor = instance.editor();

    // A stand-in for the step sequencer at a place in the frame, with a step view in it.
    struct StepViewIn
    {
        // The view is 40 x 240 at viewPosition inside the sequencer, so showForStep has to add the
        // sequencer's own offset to place the editor in the frame's coordinates.
        StepViewIn (juce::Component& frame, juce::Rectangle<int> sequencerBounds, juce::Point<int> viewPosition)
        {
            sequencer.setBounds (sequencerBounds);
            view.setBounds (viewPosition.x, viewPosition.y, 40, 240);
            sequencer.addAndMakeVisible (view);
            frame.addAndMakeVisible (sequencer);
        }

        // Detaching the sequencer here means each case or openFor call leaves the frame with no
        // stray children before the next one adds its own.
        ~StepViewIn() { sequencer.getParentComponent()->removeChildComponent (&sequencer); }

        juce::Component sequencer, view;
    };

    // The StepViewIn lives only for this call, so the view and sequencer are gone when it returns;
    // the tests expect the editor to stay shown and bound after that.
    StepData& openFor (StepData& s)
    {
        StepViewIn place (instance.frame, { 0, 0, 1000, 300 }, { 35, 7 });
        PatternExtraDataComponent::showForStep (s, place.view);
        return s;
    }

    void press (const char* buttonText)
    {
        auto* b = viewharness::findButton (editor, buttonText);
        // ASSERT_NE in a void helper returns only from press, so a missing button ends this press
        // with a failure but the calling test carries on.
        ASSERT_NE (b, nullptr) << buttonText;
        viewharness::clickButton (*b);
    }
};
}

// The editor is made hidden and unbound, as the frame's last (topmost) child at a fixed 823 x 276;
// a second createInstanceIfNeeded hands back the same editor rather than making another.
TEST_F (StepEffectsEditor, IsAHiddenTopChildOfTheFrameWithItsBounds)
{
    EXPECT_EQ (editor.getParentComponent(), &instance.frame);
    EXPECT_EQ (instance.frame.getChildren().getLast(), &editor);
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (100, 181, 823, 276));
    EXPECT_EQ (editor.getComponentID(), "stepEffectsEditor");
    EXPECT_EQ (editor.getStepData(), nullptr);
    EXPECT_EQ (editor.getBackupString(), "");

    PatternExtraDataComponent::createInstanceIfNeeded (&instance.model);
    EXPECT_EQ (PatternExtraDataComponent::getInstance (&instance.model), &editor);
}

// A model with no frame gets no editor: nothing is recorded, getInstance gives null, and hideFor
// on it neither fails nor adds an entry.
TEST_F (StepEffectsEditor, WithoutAFrameNothingIsCreated)
{
    PluginModel closed { BuildConfig { "Tonalyx", "1" } };
    PatternExtraDataComponent::createInstanceIfNeeded (&closed);

    EXPECT_FALSE (PatternExtraDataComponent::_instances.contains (&closed));
    EXPECT_EQ (PatternExtraDataComponent::getInstance (&closed), nullptr);
    PatternExtraDataComponent::hideFor (&closed);
    EXPECT_FALSE (PatternExtraDataComponent::_instances.contains (&closed));
}

TEST_F (StepEffectsEditor, IsPlacedBelowTheStepViewInTheFramesCoordinatesAndKeptInside)
{
    struct Case { juce::Rectangle<int> sequencer; juce::Point<int> view; int frameHeight; juce::Point<int> expected; };
    // x is the sequencer's x plus the view's x, then kept within the 1024-wide frame: 300 + 823 =
    // 1123 passes 1024 - 5 = 1019, so x becomes 1019 - 823 = 196, and 197 is moved the same way; x
    // below 5 (here 5 and -4 + 3 = -1) gives 5. y rises with the sequencer's y (7 in a sequencer
    // at 0 gives 225; at 100 it gives 325) and is kept above the bottom, then floored at 0.
    const Case cases[] {
        { { 0, 0, 1000, 300 }, { 35, 7 }, 700, { 35, 225 } },        // the first step view
        { { 20, 100, 1000, 300 }, { 35, 7 }, 700, { 55, 325 } },     // a sequencer further into the frame
        { { 0, 0, 1000, 300 }, { 300, 7 }, 700, { 196, 225 } },      // 300 + 823 > 1024 - 5: 5 from the right edge
        { { 0, 0, 1000, 300 }, { 196, 7 }, 700, { 196, 225 } },      // just fits
        { { 0, 0, 1000, 300 }, { 197, 7 }, 700, { 196, 225 } },
        { { 0, 0, 1000, 300 }, { 5, 7 }, 700, { 5, 225 } },          // x below 6 gives 5
        { { -4, 0, 1000, 300 }, { 3, 7 }, 700, { 5, 225 } },
        { { 0, 0, 1000, 300 }, { 6, 7 }, 700, { 6, 225 } },
        { { 0, 300, 1000, 300 }, { 35, 7 }, 700, { 35, 419 } },      // would pass the bottom: 700 - 276 - 5
        { { 0, 0, 1000, 300 }, { 35, 7 }, 200, { 35, 0 } },          // a frame lower than the panel: top edge
    };

    auto& s = instance.step (0);

    for (auto& c : cases)
    {
        // The width stays 1024 because every right-edge case is worked against it; only the height
        // changes, for the bottom cases.
        instance.frame.setSize (1024, c.frameHeight);
        StepViewIn place (instance.frame, c.sequencer, c.view);
        // The same step is shown again in each case; only the placement is checked, so the earlier
        // binding does not matter.
        PatternExtraDataComponent::showForStep (s, place.view);

        EXPECT_EQ (editor.getPosition(), c.expected) << c.sequencer.toString() << " view " << c.view.toString();
        EXPECT_EQ (editor.getWidth(), 823);
        EXPECT_EQ (editor.getHeight(), 276);
        EXPECT_TRUE (editor.isVisible());
    }
}

TEST_F (StepEffectsEditor, ShowingBindsTheStepWithItsEffectsAsBackupAndRefreshes)
{
    auto& s = openFor (instance.step (2, "{n(40,3)}"));

    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.getStepData(), &s);
    EXPECT_EQ (editor.getBackupString(), "{n(40,3)}");
    // The text n(40,3) shows as probability 40 and effect item 1003.
    EXPECT_EQ (slider (editor, "probability n").getValue(), 40.0);
    EXPECT_EQ (box (editor, "effect n").getSelectedId(), 1003);
}

// Opening another step leaves the first step's live edits (70) in place rather than writing its
// backup back. Reopening the bound step takes its edited text (55) as the new backup, so the
// Cancel at the end restores 55 and leaves the first step alone.
TEST_F (StepEffectsEditor, ReopeningForAnotherStepKeepsTheFirstStepsEditsAndTakesTheNewBackup)
{
    auto& first = openFor (instance.step (0, "{v(10,2)}"));
    move (slider (editor, "probability v"), 70);

    auto& second = openFor (instance.step (1, "{o(30,-1)}"));
    EXPECT_EQ (first.getExtraDataString(), "{v(70,2)}");
    EXPECT_EQ (editor.getStepData(), &second);
    EXPECT_EQ (editor.getBackupString(), "{o(30,-1)}");

    // the same step again: its edits stay and become the backup
    move (slider (editor, "probability o"), 55);
    openFor (second);
    EXPECT_EQ (editor.getBackupString(), "{o(55,-1)}");

    press ("Cancel");
    EXPECT_EQ (first.getExtraDataString(), "{v(70,2)}");
    EXPECT_EQ (second.getExtraDataString(), "{o(55,-1)}");
}

// Reset and Paste both change the step at once; Cancel must write back the text taken when the
// editor opened, and it only hides, keeping the step bound and the backup as it was.
TEST_F (StepEffectsEditor, CancelRestoresTheOpeningEffectsAfterResetOrPaste)
{
    PatternExtraDataComponent::copyString = "{a(90,41)}";

    for (auto* button : { "Reset", "Paste" })
    {
        auto& s = openFor (instance.step (0, "{n(40,3)#(20)}"));
        move (slider (editor, "probability r"), 60);
        press (button);
        EXPECT_NE (s.getExtraDataString(), "{n(40,3)#(20)}") << button;

        press ("Cancel");
        EXPECT_FALSE (editor.isVisible());
        EXPECT_EQ (s.getExtraDataString(), "{n(40,3)#(20)}") << button;
        EXPECT_EQ (editor.getStepData(), &s) << "Cancel keeps the binding";
        EXPECT_EQ (editor.getBackupString(), "{n(40,3)#(20)}");
    }
}

TEST_F (StepEffectsEditor, CancelIsExactlyTheCancelButton)
{
    // Pressing the button and calling cancel() directly are run the same way, so both must undo
    // slider and effect-box edits alike.
    const std::function<void()> ways[] { [this] { press ("Cancel"); }, [this] { editor.cancel(); } };

    for (auto& cancelNow : ways)
    {
        auto& s = openFor (instance.step (0, "{s(30,-2)}"));
        move (slider (editor, "probability s"), 80);
        choose (box (editor, "effect s"), 1104);

        cancelNow();
        EXPECT_FALSE (editor.isVisible());
        EXPECT_EQ (s.getExtraDataString(), "{s(30,-2)}");
        EXPECT_EQ (editor.getStepData(), &s);
    }

    // Unbound: it only hides.
    editor.unbind();
    // Made visible by hand, because showForStep would bind a step again.
    editor.setVisible (true);
    editor.cancel();
    EXPECT_FALSE (editor.isVisible());
}

// OK writes nothing back, so the slider edit stays: the '-' row at 35 becomes {-(35)}. Unlike
// Cancel, OK also drops the binding and clears the backup.
TEST_F (StepEffectsEditor, OkClosesAndKeepsTheEdits)
{
    auto& s = openFor (instance.step (0));
    move (slider (editor, "probability -"), 35);
    press ("OK");

    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (editor.getStepData(), nullptr);
    EXPECT_EQ (editor.getBackupString(), "");
    EXPECT_EQ (s.getExtraDataString(), "{-(35)}");
}

// Reset empties the effects text and resets the controls to their defaults (probability 0, pitch
// intensity 50, pitch length item 1002), while the editor stays open.
TEST_F (StepEffectsEditor, ResetClearsAndRefreshes)
{
    auto& s = openFor (instance.step (0, "{n(40,3)p(20,30,4,2,2)}"));
    press ("Reset");

    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (s.getExtraDataString(), "");
    EXPECT_EQ (slider (editor, "probability n").getValue(), 0.0);
    EXPECT_EQ (slider (editor, "pitch intensity").getValue(), 50.0);
    EXPECT_EQ (box (editor, "pitch length").getSelectedId(), 1002);
}

// Because copyString is static, a Copy in one model's editor is what Paste reads in another's.
// Paste replaces the target's effects as a whole, so the target's own v entry is gone, and the
// test clipboard stays empty.
TEST_F (StepEffectsEditor, CopyInOneInstancePastesInAnother)
{
    ModelWithFrame otherInstance { BuildConfig { "Tonalyx", "1" } };
    auto& otherEditor = otherInstance.editor();
    ASSERT_NE (&otherEditor, &editor);

    auto& source = openFor (instance.step (0, "{m(50,31)r(25)}"));
    press ("Copy");
    EXPECT_EQ (PatternExtraDataComponent::copyString, source.getExtraDataString());
    EXPECT_TRUE (PatternExtraDataComponent::copyString.contains ("m(50,31)"));

    auto& target = otherInstance.step (3, "{v(10,1)}");
    // Bound without being shown; the Paste below still rewrites the bound step.
    otherEditor.bindToStep (&target);
    auto* paste = viewharness::findButton (otherEditor, "Paste");
    ASSERT_NE (paste, nullptr);
    viewharness::clickButton (*paste);

    EXPECT_EQ (listOf (target, 'm'), "50,31");
    EXPECT_EQ (listOf (target, 'r'), "25");
    EXPECT_EQ (listOf (target, 'v'), "absent");
    EXPECT_EQ (slider (otherEditor, "probability m").getValue(), 50.0);
    EXPECT_EQ (box (otherEditor, "effect m").getSelectedId(), 1031);
    EXPECT_TRUE (ui.clipboard.isEmpty()) << "the system clipboard stays untouched";
}

// The fixture has just cleared copyString, so Paste here clears the step as Reset does.
TEST_F (StepEffectsEditor, PasteBeforeAnyCopyClearsLikeReset)
{
    auto& s = openFor (instance.step (0, "{n(40,3)}"));
    press ("Paste");
    EXPECT_EQ (s.getExtraDataString(), "");
}

TEST_F (StepEffectsEditor, ButtonsWithoutAStepDoNothing)
{
    PatternExtraDataComponent::copyString = "{a(90,41)}";
    // Made visible so the test can show that the buttons, with no bound step, do not hide it
    // either.
    editor.setVisible (true);

    for (auto* button : { "Reset", "Copy", "Paste" })
        press (button);

    EXPECT_EQ (PatternExtraDataComponent::copyString, "{a(90,41)}");
    EXPECT_TRUE (editor.isVisible());
}

// bindToStep alone takes the backup and refreshes the controls but leaves visibility as it is, so
// a hidden editor stays hidden.
TEST_F (StepEffectsEditor, BindingAfterADropKeepsTheVisibility)
{
    auto& s = instance.step (4, "{#(50)}");
    editor.bindToStep (&s);

    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (editor.getStepData(), &s);
    EXPECT_EQ (editor.getBackupString(), "{#(50)}");
    EXPECT_EQ (slider (editor, "probability #").getValue(), 50.0);
}

TEST_F (StepEffectsEditor, HidingKeepsTheBinding)
{
    auto& s = openFor (instance.step (0, "{#(50)}"));
    // hideFor only hides; the binding and backup stay, so a later Cancel can still restore them.
    PatternExtraDataComponent::hideFor (&instance.model);

    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (editor.getStepData(), &s);
    EXPECT_EQ (editor.getBackupString(), "{#(50)}");
}

// Rewriting the bound step's pattern, by init or by pattern text, hides and unbinds the editor.
// After that, cancel() and slider moves must leave the step's text exactly as the rewrite made it.
TEST_F (StepEffectsEditor, ARewrittenPatternTakesTheStepAwayFromTheEditor)
{
    const std::pair<const char*, std::function<void (PatternModel&)>> rewrites[] {
        { "init", [] (PatternModel& p) { p.init (true, false); } },
        { "pattern text", [] (PatternModel& p) { p.setFromPatternString ("0{v(33,-4)}|-|0|-"); } },
    };

    for (auto& [what, rewrite] : rewrites)
    {
        auto& s = openFor (instance.step (0, "{n(40,3)}"));
        move (slider (editor, "probability n"), 80);

        rewrite (instance.pattern());
        // Taken straight after the rewrite, so any later write by the editor would show up as a
        // difference.
        const auto regenerated = s.getExtraDataString();

        EXPECT_FALSE (editor.isVisible()) << what;
        EXPECT_EQ (editor.getStepData(), nullptr) << what;
        EXPECT_EQ (editor.getBackupString(), "") << what;

        editor.cancel();
        move (slider (editor, "probability o"), 90);
        EXPECT_EQ (s.getExtraDataString(), regenerated) << what;
    }

    // After the last rewrite, step 0 holds the effects given in the pattern text 0{v(33,-4)}.
    EXPECT_EQ (instance.pattern().steps[0]->getExtraDataString(), "{v(33,-4)}");
}

TEST_F (StepEffectsEditor, AnotherPatternsRewriteLeavesTheBindingAlone)
{
    auto& s = openFor (instance.step (0, "{n(40,3)}"));
    // Pattern 1 is not the bound step's pattern, so its init leaves the editor shown and bound.
    instance.pattern (1).init (true, false);

    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.getStepData(), &s);
}

// Destroying the pattern that holds the bound step hides and unbinds the editor; the cancel,
// slider move and Paste that follow run with nothing bound and must not reach the destroyed step.
TEST_F (StepEffectsEditor, ADeletedPatternIsForgotten)
{
    auto pattern = std::make_unique<PatternModel> ("0{n(40,3)}|-|-|-", &instance.model);
    openFor (*pattern->steps[0]);
    ASSERT_EQ (editor.getStepData(), pattern->steps[0]);

    pattern.reset();

    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (editor.getStepData(), nullptr);
    editor.cancel();
    move (slider (editor, "probability n"), 10);
    press ("Paste");
}

TEST_F (StepEffectsEditor, ADeletedEditorStopsListeningToItsPattern)
{
    auto pattern = std::make_unique<PatternModel> ("0{n(40,3)}|-|-|-", &instance.model);
    openFor (*pattern->steps[0]);
    // deleteInstance removes this model's editor; the init and destruction of the pattern below
    // then run with no editor left to tell.
    PatternExtraDataComponent::deleteInstance (&instance.model, instance.frame);
    EXPECT_FALSE (PatternExtraDataComponent::_instances.contains (&instance.model));

    pattern->init (true, false);
    pattern.reset();

    // The next frame finds a new, unbound editor; the copied text is still there.
    PatternExtraDataComponent::copyString = "{r(5)}";
    PatternExtraDataComponent::createInstanceIfNeeded (&instance.model);
    auto& fresh = instance.editor();
    EXPECT_EQ (fresh.getStepData(), nullptr);
    EXPECT_EQ (PatternExtraDataComponent::copyString, "{r(5)}");
}

TEST_F (StepEffectsEditor, LayoutFollowsTheTable)
{
    struct Case { const char* label; juce::Rectangle<int> bounds; };

    editor.setBounds (0, 0, 823, 276);
    // setBounds keeps the editor's 823 x 276 size and only moves it, so JUCE does not call resized
    // by itself; the test calls it so the layout is worked out at this origin.
    editor.resized();

    auto boundsOfLabel = [this] (const char* text)
    {
        auto* l = labelWithText (editor, text);
        return l != nullptr ? l->getBounds() : juce::Rectangle<int>();
    };

    const Case labels[] {
        { "Probability:", { 30, 14, 150, 16 } }, { "Effect:", { 192, 14, 150, 16 } },
        { "If step is a note:", { 30, 76, 300, 16 } },
        { "Turn step into '-'", { 192, 33, 150, 16 } }, { "Turn step into '#'", { 192, 52, 150, 16 } },
        { "Resume playing notes", { 192, 95, 150, 16 } }, { "Randomize note", { 192, 114, 150, 16 } },
        { "Randomize velocity", { 192, 133, 150, 16 } }, { "Randomize octave", { 192, 152, 150, 16 } },
        { "Randomize strum", { 192, 171, 150, 16 } }, { "Rand. add note", { 192, 190, 150, 16 } },
        { "Rand. note move", { 192, 209, 150, 16 } },
        { "Pitch:", { 548, 76, 72, 16 } }, { "Probability", { 548, 95, 72, 16 } },
        { "Intensity", { 548, 114, 72, 16 } }, { "Length", { 548, 133, 72, 16 } } };

    for (auto& c : labels)
        EXPECT_EQ (boundsOfLabel (c.label), c.bounds) << c.label;

    // Each effect key has a row y, 19 pixels apart from '-' at 33, except that the gap after '#'
    // (52) to 'r' (95) leaves room for the "If step is a note:" heading at 76.
    const std::pair<juce::juce_wchar, int> rows[] { { '-', 33 }, { '#', 52 }, { 'r', 95 }, { 'n', 114 }, { 'v', 133 },
                                                    { 'o', 152 }, { 's', 171 }, { 'a', 190 }, { 'm', 209 } };
    for (auto& [key, y] : rows)
    {
        const auto k = juce::String::charToString (key);
        EXPECT_EQ (slider (editor, "probability " + k).getBounds(), juce::Rectangle<int> (30, y, 150, 16)) << k;
        // Only n, v, o, s, a and m have an effect list, one pixel higher and two taller than the
        // row's slider; '-', '#' and 'r' have none.
        if (juce::String ("nvosam").containsChar (key))
            EXPECT_EQ (box (editor, "effect " + k).getBounds(), juce::Rectangle<int> (342, y - 1, 165, 18)) << k;
    }

    const std::pair<const char*, juce::Rectangle<int>> buttons[] {
        { "Reset", { 30, 238, 70, 28 } }, { "Copy", { 108, 238, 70, 28 } }, { "Paste", { 180, 238, 70, 28 } },
        { "Cancel", { 659, 238, 70, 28 } }, { "OK", { 731, 238, 70, 28 } } };
    for (auto& [text, bounds] : buttons)
        EXPECT_EQ (viewharness::findButton (editor, text)->getBounds(), bounds) << text;

    // Without the notice the pitch block starts at 76 and no notice is laid out.
    auto* notice = viewharness::findChild<VST3InfoLabel> (editor);
    ASSERT_NE (notice, nullptr);
    EXPECT_FALSE (notice->isVisible());
    // With the notice hidden its bounds are empty, so the pitch controls below keep the places
    // they have with no notice.
    EXPECT_TRUE (notice->getBounds().isEmpty());

    const std::pair<const char*, juce::Rectangle<int>> pitchControls[] {
        { "pitch probability", { 629, 95, 129, 16 } }, { "pitch intensity", { 629, 114, 129, 16 } },
        { "pitch length", { 629, 132, 129, 18 } }, { "pitch curve", { 550, 151, 76, 18 } },
        { "pitch direction", { 629, 151, 129, 18 } } };
    for (auto& [name, bounds] : pitchControls)
    {
        auto* c = viewharness::findChild<juce::Component> (editor, [&] (juce::Component& x) { return x.getName() == name; });
        ASSERT_NE (c, nullptr) << name;
        EXPECT_EQ (c->getBounds(), bounds) << name;
    }
}

TEST_F (StepEffectsEditor, UnderVst3ThePitchBlockStartsAt14WithTheNoticeBelowIt)
{
    // The true argument builds the model with the notice shown, the case in which the pitch block
    // moves up to 14 and the notice takes the space below it.
    ModelWithFrame vst3 { BuildConfig { "Tonalyx", "1" }, true };
    auto& e = vst3.editor();
    e.setBounds (0, 0, 823, 276);

    auto* notice = viewharness::findChild<VST3InfoLabel> (e);
    ASSERT_NE (notice, nullptr);
    EXPECT_TRUE (notice->isVisible());
    EXPECT_EQ (notice->getBounds(), juce::Rectangle<int> (548, 121, 210, 80));

    // The whole text, address included, fits the notice at its font, wrapped as a label
    // wraps it (no squeezed or dropped lines).
    const auto area = notice->getBorderSize().subtractedFrom (notice->getLocalBounds());
    juce::GlyphArrangement wrapped;
    wrapped.addJustifiedText (notice->getFont(), notice->getText(), 0.0f, 0.0f, (float) area.getWidth(), juce::Justification::left);
    // The line count is the wrapped text's height divided by the font height and rounded; for
    // example, six lines of a 12-pixel font need 72 pixels, which must fit inside the notice's
    // area after its border.
    const auto lines = juce::roundToInt (wrapped.getBoundingBox (0, -1, true).getHeight() / notice->getFont().getHeight());
    EXPECT_LE ((float) lines * notice->getFont().getHeight(), (float) area.getHeight()) << lines << " lines";
    EXPECT_EQ (labelWithText (e, "Pitch:")->getBounds(), juce::Rectangle<int> (548, 14, 72, 16));
    EXPECT_EQ (labelWithText (e, "Length")->getBounds(), juce::Rectangle<int> (548, 71, 72, 16));
    EXPECT_EQ (box (e, "pitch length").getBounds(), juce::Rectangle<int> (629, 70, 129, 18));
    EXPECT_EQ (box (e, "pitch curve").getBounds(), juce::Rectangle<int> (550, 89, 76, 18));
    EXPECT_EQ (box (e, "pitch direction").getBounds(), juce::Rectangle<int> (629, 89, 129, 18));
}

TEST_F (StepEffectsEditor, PaintsTheWindowBackgroundWithAGreyOutline)
{
    editor.setBounds (0, 0, 823, 276);
    const auto image = viewharness::paintComponent (editor);
    const auto background = editor.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    // The outline is opaque grey 0xff808080 on all four edges, at the corners and at the middle of
    // the top and left edges.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (822, 0), juce::Point<int> (0, 275),
                    juce::Point<int> (822, 275), juce::Point<int> (400, 0), juce::Point<int> (0, 150) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xff808080u) << p.toString();

    // Inside the outline the editor is filled with the look and feel's window background, made
    // opaque.
    for (auto p : { juce::Point<int> (5, 5), juce::Point<int> (10, 150), juce::Point<int> (520, 240), juce::Point<int> (815, 10) })
        EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (p.x, p.y), background.withAlpha (1.0f))) << p.toString();
}

TEST_F (StepEffectsEditor, TheNoticeSaysHowPitchBendsLeaveAndOpensItsPageThroughTheSeam)
{
    VST3InfoLabel notice;
    // The address is built through PluginModel::makerSiteUrl, and the checks below only fix its
    // form: https, ending in /vst3-midi, with no doubled slash after the scheme.
    const auto address = PluginModel::makerSiteUrl ("vst3-midi");

    EXPECT_EQ (notice.getText(), "Attention: Not all DAWs support pitchbend output for VST3 plug-ins. Pitch bends are sent "
                                 "as MIDI pitch-bend messages on the output.\nMore info: " + address);
    EXPECT_FALSE (notice.getText().contains ("VST2"));
    EXPECT_TRUE (address.startsWith ("https://"));
    EXPECT_TRUE (address.endsWith ("/vst3-midi"));
    EXPECT_FALSE (address.fromFirstOccurrenceOf ("://", false, false).contains ("//")) << address;
    EXPECT_EQ (notice.getFont().getHeight(), 12.0f);
    EXPECT_EQ (notice.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // A click opens exactly that address through the scripted user interaction, once.
    viewharness::click (notice);
    EXPECT_EQ (ui.urls, juce::StringArray (address));
}
