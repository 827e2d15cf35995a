/*
 * Checks the editor that the processor creates: its opening size, the model hooks that point into
 * it only while it is open, which flavour can be resized, how scaled content behaves when a host
 * resizes it, what closing does to the generator's tile preview, and how it picks up a theme
 * stored elsewhere. Every test builds a fresh processor through the fixture, opens the editor, and
 * closes it by resetting `editor`. The processor stays alive after that, so the model can be
 * checked with no window.
 */
#include "ui/frame/EditorFixture.h"

#include "generator/GeneratorModel.h"
#include "subprojects/SubProject.h"

namespace
{
// Every test in this file uses the "Tonalyx" identity; only the flavour string varies.
BuildConfig flavour (const char* f) { return { "Tonalyx", f }; }
}

using ArdentixAudioProcessorEditorTest = EditorFixture;

TEST_F (ArdentixAudioProcessorEditorTest, OpensAtTheSizeItsFlavourAsksFor)
{
    struct Case
    {
        const char* flavour;
        int uiWidth, uiHeight;              // stored variables, 0: left alone
        int subWidth, subHeight;            // the sub-project's wish, 0: left alone
        // The expected editor size, which is also the model's editor base size.
        int width, height;
    };

    // The rows show that a stored size counts only when both sides are over 10, so 11x10 and 10x11
    // fall back to 1100x660. In flavour "1", a wish of -1 on one side gives that side 1100 or 660,
    // and the stored 11x11 has no effect.
    const Case cases[] = {
        { "0", 0, 0, 0, 0, 1100, 660 },
        { "0", 11, 10, 0, 0, 1100, 660 },
        { "0", 10, 11, 0, 0, 1100, 660 },
        { "0", 11, 11, 0, 0, 11, 11 },
        { "2", 0, 0, 0, 0, 900, 510 },      // the generator's own variables
        { "1", 0, 0, 0, 0, 900, 510 },      // the chord-row sub-project
        { "1", 11, 11, -1, 510, 1100, 510 },
        { "1", 0, 0, 700, -1, 700, 660 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " " + juce::String (c.uiWidth) + "x" + juce::String (c.uiHeight)
                      + " sub " + juce::String (c.subWidth) + "x" + juce::String (c.subHeight));
        // `makeProcessor` resets the editor and the processor first, so each row starts from a
        // fresh model. Variables are set before `openEditor` so that the editor reads them when it
        // is built.
        makeProcessor (flavour (c.flavour));

        if (c.uiWidth != 0)
        {
            model().variables.setInt ("uiWidth", c.uiWidth);
            model().variables.setInt ("uiHeight", c.uiHeight);
        }

        if (c.subWidth != 0)
        {
            // An ASSERT inside the loop leaves the whole test, so a flavour with no sub-project
            // stops all the later rows.
            ASSERT_NE (model().subProject, nullptr);
            model().subProject->preferredEditorWidth = c.subWidth;
            model().subProject->preferredEditorHeight = c.subHeight;
        }

        auto& ed = openEditor();
        EXPECT_EQ (ed.getWidth(), c.width);
        EXPECT_EQ (ed.getHeight(), c.height);
        // The full-screen component must follow the editor's size exactly.
        EXPECT_EQ (ed.fullScreen.getBounds(), ed.getLocalBounds());
        EXPECT_EQ (model().getEditorBaseSize(), juce::Rectangle<int> (c.width, c.height));
    }
}

TEST_F (ArdentixAudioProcessorEditorTest, TheModelReachesTheWindowOnlyWhileItIsOpen)
{
    // A scale other than 1.0 shows that opening saves the current global factor and replaces it
    // with the stored one.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.25f);
    auto& ed = open (flavour ("1"));

    EXPECT_EQ (model().editorHooks.editor, &ed);
    EXPECT_EQ (model().editorHooks.lookAndFeel, &ed.lookAndFeel);
    EXPECT_EQ (model().editorHooks.mainContentComponent, &ed.fullScreen);
    // While the editor is open, its look and feel is the default one; after it closes, the default
    // is something else.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &ed.lookAndFeel);
    EXPECT_EQ (&ed.fullScreen.getLookAndFeel(), &ed.lookAndFeel);
    EXPECT_EQ (ed.tooltipWindow.getDelay(), 250);
    // No parent here means the tooltip window is not placed inside the editor.
    EXPECT_EQ (ed.tooltipWindow.getParentComponent(), nullptr);
    EXPECT_DOUBLE_EQ (model().getDoubleVariable ("originalGlobalScaleFactor", 0.0), 1.25);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);    // the stored "uiScaleFactor"
    EXPECT_TRUE ((bool) model().editorHooks.showMidiConverterDialog);

    const auto* closedLookAndFeel = &ed.lookAndFeel;
    // Destroying the editor must clear every hook and the converter callback before anything else
    // uses them.
    editor.reset();

    EXPECT_EQ (model().editorHooks.editor, nullptr);
    EXPECT_EQ (model().editorHooks.lookAndFeel, nullptr);
    EXPECT_EQ (model().editorHooks.mainContentComponent, nullptr);
    EXPECT_FALSE ((bool) model().editorHooks.showMidiConverterDialog);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), closedLookAndFeel);

    // What reaches for the window through the model now finds none.
    model().setUiScaling (1.5, false);
    // With no window, the scaling call and the settings broadcast change nothing: `uiScaleFactor`
    // stays at 1.0.
    model().actionListenerCallback ("updateSettingsInAllInstances");
    EXPECT_DOUBLE_EQ (model().getDoubleVariable ("uiScaleFactor", 1.0), 1.0);

    // Reopening on the same processor sets the hooks again to the new window.
    auto& again = openEditor();
    EXPECT_EQ (model().editorHooks.editor, &again);
    EXPECT_EQ (model().editorHooks.mainContentComponent, &again.fullScreen);
}

TEST_F (ArdentixAudioProcessorEditorTest, OnlyTheConverterWindowCanBeResized)
{
    for (const char* f : { "0", "1", "2", "3" })
    {
        SCOPED_TRACE (f);
        auto& ed = open (flavour (f));
        const bool converter = juce::String (f) == "3";
        EXPECT_EQ (ed.isResizable(), converter);

        if (! converter)
            continue;

        // Only the converter flavour has a constrainer. Its maximum of 1000000 leaves growth
        // effectively unbounded.
        auto* limits = ed.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 550);
        EXPECT_EQ (limits->getMinimumHeight(), 400);
        EXPECT_EQ (limits->getMaximumWidth(), 1000000);
        EXPECT_EQ (limits->getMaximumHeight(), 1000000);

        // 300x200 is below the minimum, so it is clamped up to 550x400.
        ed.setBoundsConstrained ({ 0, 0, 300, 200 });
        EXPECT_EQ (ed.getLocalBounds(), juce::Rectangle<int> (550, 400));
        ed.setBoundsConstrained ({ 0, 0, 1400, 900 });
        // Growth is passed through to the full-screen component unchanged.
        EXPECT_EQ (ed.fullScreen.getBounds(), juce::Rectangle<int> (1400, 900));
    }
}

// A host that resizes a scaled window keeps the content scaled, not cut off.
TEST_F (ArdentixAudioProcessorEditorTest, AResizedScaledWindowKeepsTheContentScaled)
{
    // Flavour "3" opens at 1100x660, so a scale of 1.5 makes the window 1650x990.
    auto& ed = open (flavour ("3"));
    model().isVst3Wrapper = true;
    model().setUiScaling (1.5, true);
    ASSERT_EQ (ed.getLocalBounds(), juce::Rectangle<int> (1650, 990));

    // The host's 1500x900 divided by 1.5 gives 1000x600 of content, which the transform maps back
    // to the full 1500x900.
    ed.setSize (1500, 900);

    EXPECT_EQ (ed.fullScreen.getBounds(), juce::Rectangle<int> (1000, 600));
    EXPECT_FLOAT_EQ (ed.fullScreen.getTransform().mat00, 1.5f);
    EXPECT_EQ (ed.fullScreen.getBoundsInParent(), juce::Rectangle<int> (1500, 900));
}

// The tile preview's listeners live in the window: closing it stops the preview and
// detaches them. Other flavours have no preview.
TEST_F (ArdentixAudioProcessorEditorTest, ClosingTheGeneratorWindowStopsTheTilePreview)
{
    // Counts the change callbacks that the tile player sends to this listener.
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    open (flavour ("2"));
    auto& tile = *model().generatorModel->generatorMidiPlayer;
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    juce::MidiFile file;
    file.addTrack (notes);
    tile.setMidiFile (file, 96);
    tile.play (&listener);
    // A value of -1 is the state seen while the preview plays.
    ASSERT_EQ (tile.playState.load(), -1);

    // Closing the window moves the player to -2, and the listener has had two callbacks in all by
    // then.
    editor.reset();

    EXPECT_EQ (tile.playState.load(), -2);
    EXPECT_EQ (listener.calls, 2);
    // Once detached, the old listener gets no callback even when playback starts again.
    tile.play (nullptr);
    EXPECT_EQ (listener.calls, 2);

    // Flavour "1" builds no generator model at all.
    open (flavour ("1"));
    editor.reset();
    EXPECT_TRUE (model().generatorModel == nullptr);
}

TEST_F (ArdentixAudioProcessorEditorTest, ASettingsChangeOfAnyInstanceRereadsTheOpenEditorsTheme)
{
    makeProcessor (flavour ("0"));
    auto& ed = openEditor();
    ASSERT_EQ (model().editorHooks.lookAndFeel, &ed.lookAndFeel);

    // A theme stored by another instance after this editor read its own.
    const auto picture = LoadSave::baseDirectory().getChildFile ("themes").getChildFile ("Dusk.png");
    const auto stored = LoadSave::settingsDirectory().getChildFile ("theme.xml");
    // The guard removes both files even when an ASSERT leaves the test early.
    const juce::ScopeGuard removeTheme { [&] { picture.deleteFile(); stored.deleteFile(); } };
    ASSERT_TRUE (picture.getParentDirectory().createDirectory().wasOk());
    {
        // The scope closes the stream before the broadcast, so the PNG has been written out when
        // the theme manager reads it.
        juce::Image image (juce::Image::RGB, 4, 3, true);
        juce::FileOutputStream out (picture);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    ASSERT_TRUE (stored.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<theme themeName=\"Dusk\"/>\r\n"));
    ASSERT_NE (ed.lookAndFeel.themeManager.currentThemeName, "Dusk");

    // The broadcast makes the open editor's look and feel read `theme.xml` again and load the
    // "Dusk" picture.
    model().actionListenerCallback ("updateSettingsInAllInstances");
    EXPECT_EQ (ed.lookAndFeel.themeManager.currentThemeName, "Dusk");
    EXPECT_TRUE (ed.lookAndFeel.themeManager.themeImage.isValid());
}
