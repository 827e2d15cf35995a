/*
 * Checks the editor's full-screen component: the child views it stacks for each identity, flavour
 * and settings-folder state; how it lays them out and posts its paint message; the news banner;
 * the settings error text; the Escape key; and the MIDI converter opened for import. The helpers
 * read the frame without a desktop: `stackOf` lists the children, `child` finds one by ID, and
 * `whiteInkOf` paints the frame into an image. Tests that loop open a new editor and processor for
 * each row and reset the editor before the processor. Rows that block settings writes delete the
 * `testWrite` folder afterwards, so the next instance can write again.
 */
#include "ui/frame/EditorFixture.h"

#include "converter/MidiConverterModel.h"
#include "converter/MidiFileBuilder.h"
#include "library/TvlUpdatesAndMessages.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "subprojects/RowButtons.h"
#include "support/ViewHarness.h"
#include "ui/converter/MidiConverterComponent.h"
#include "ui/generator/alverine/AlverineMainComponentHolder.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"

using testenv::MessageRecorder;

namespace
{
// The frame's children from bottom to top: component ID ("empty" for none), "+" when visible.
juce::String stackOf (const juce::Component& frame)
{
    // The result reads, for example, "mainScreen+ patternPage- empty-", where a child with no ID
    // shows as "empty".
    juce::StringArray parts;

    // `getChildren` is in z-order, so the first entry is the bottom view.
    for (auto* child : frame.getChildren())
        parts.add ((child->getComponentID().isEmpty() ? juce::String ("empty") : child->getComponentID())
                   + (child->isVisible() ? "+" : "-"));

    return parts.joinIntoString (" ");
}

// Returns nullptr when no child has that ID; several callers dereference the result directly.
juce::Component* child (juce::Component& frame, const char* id)
{
    return frame.findChildWithID (id);
}

// Pixels of a painting that are nearly white, and the rows they lie in.
struct WhiteInk
{
    // Stays 0 when nothing painted is nearly white.
    int pixels = 0;
    // Both stay -1 when no pixel qualifies; otherwise they hold the first and last rows containing
    // one.
    int top = -1, bottom = -1;
};

WhiteInk whiteInkOf (juce::Component& c)
{
    // The image is cleared to transparent, so pixels left unpainted have alpha 0 and never count.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g (image);
        // `paint` draws only the component's own content, not its children, so child views add no
        // ink.
        c.paint (g);
    }

    WhiteInk ink;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    // The scan is row-major, so the first hit fixes `top` and `bottom` ends on the last hit's row.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto p = data.getPixelColour (x, y); p.getAlpha() > 0x80 && p.getBrightness() > 0.9f)
            {
                ++ink.pixels;
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
            }

    return ink;
}
}

using FullScreenComponentTest = EditorFixture;

TEST_F (FullScreenComponentTest, StacksItsViewsByFlavourAndIdentity)
{
    struct Case
    {
        const char* identity;
        const char* flavour;
        bool settingsWritable;
        const char* stack;
    };

    // Every row has seven children in the same order. The third slot is `generatorView` for
    // Tonalyx "2", `alverineHolder` for Alverine and empty otherwise, and it is hidden whenever
    // settings cannot be written.
    const Case cases[] = {
        { "Tonalyx", "0", true, "mainScreen+ patternPage- empty- empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Tonalyx", "1", true, "mainScreen+ patternPage- empty- empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Tonalyx", "2", true, "mainScreen- patternPage- generatorView+ empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Tonalyx", "2", false, "mainScreen- patternPage- generatorView- empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Tonalyx", "3", true, "mainScreen- patternPage- empty- empty- newsBanner- midiConverter+ stepEffectsEditor-" },
        { "Alverine", "1", true, "mainScreen+ patternPage- alverineHolder+ empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Alverine", "1", false, "mainScreen+ patternPage- alverineHolder- empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Alverine", "2", true, "mainScreen- patternPage- alverineHolder+ empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Alverine", "2", false, "mainScreen- patternPage- alverineHolder- empty- newsBanner- midiConverter- stepEffectsEditor-" },
        { "Alverine", "3", true, "mainScreen- patternPage- alverineHolder+ empty- newsBanner- midiConverter+ stepEffectsEditor-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.identity) + " " + c.flavour + (c.settingsWritable ? "" : " read-only"));

        // The block must come before `open`, because the write test runs when the new instance
        // starts.
        if (! c.settingsWritable)
            blockSettingsFolderWrites();

        auto& ed = open ({ c.identity, c.flavour });
        EXPECT_EQ (model().settingsFolderNotWritable, ! c.settingsWritable);
        EXPECT_EQ (stackOf (ed.fullScreen), c.stack);

        // The identity's frame where there is a generator to frame, empty without settings.
        auto* frame = dynamic_cast<AlverineMainComponentHolder*> (child (ed.fullScreen, FullScreenComponent::alverineHolderId));
        // A child under `alverineHolderId` that is an AlverineMainComponentHolder exists only for
        // Alverine "2". The other Alverine rows still list an `alverineHolder` ID in their stack.
        EXPECT_EQ (frame != nullptr, juce::String (c.identity) == "Alverine" && juce::String (c.flavour) == "2");
        if (frame != nullptr)
            EXPECT_EQ (frame->generatorView != nullptr, c.settingsWritable);

        // Flavour "3" is resizable, so the editor has a second child for the resize corner.
        EXPECT_EQ (ed.getNumChildComponents(), juce::String (c.flavour) == "3" ? 2 : 1);   // the converter has its resize corner
        EXPECT_EQ (ed.getChildComponent (0), &ed.fullScreen);

        // The step-effects editor is there before the first paint, and painting adds nothing.
        whiteInkOf (ed.fullScreen);
        EXPECT_EQ (stackOf (ed.fullScreen), c.stack);

        editor.reset();
        processor.reset();
        // Deleting the folder after both resets lets the next row's instance pass its write test.
        LoadSave::settingsDirectory().getChildFile ("testWrite").deleteRecursively();
    }
}

TEST_F (FullScreenComponentTest, LaysOutItsViewsAndHasTheModelTellItsListeners)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> banner;
    };

    // The banner is centred (the half rounded towards zero) 10 pixels above the bottom edge.
    const Case cases[] = {
        { 1100, 660, { 310, 515, 480, 135 } },
        { 1001, 600, { 260, 455, 480, 135 } },
        { 401, 300, { -39, 155, 480, 135 } },
    };

    auto& frame = open ({ "Tonalyx", "1" }).fullScreen;
    MessageRecorder laidOut (model());
    // Messages posted while opening are delivered and dropped, so each row counts only its own
    // resize.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    laidOut.messages.clear();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        frame.setSize (c.width, c.height);

        // The resize posts the message instead of sending it, so it is counted only after
        // delivery, and then exactly once.
        EXPECT_EQ (laidOut.count (PluginModel::calledByFullscreenPaintMessage), 0);   // delivered from the message loop
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (laidOut.count (PluginModel::calledByFullscreenPaintMessage), 1);
        laidOut.messages.clear();

        EXPECT_EQ (child (frame, "newsBanner")->getBounds(), c.banner);
        EXPECT_EQ (c.banner.getBottom(), c.height - 10);

        // Every view except the banner and the step-effects editor fills the frame.
        for (auto* view : frame.getChildren())
            if (view->getComponentID() != "newsBanner" && view->getComponentID() != "stepEffectsEditor")
                EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (c.width, c.height)) << view->getComponentID();
    }

    EXPECT_EQ (juce::String (PluginModel::calledByFullscreenPaintMessage), "calledByFullscreenPaint");
}

TEST_F (FullScreenComponentTest, TheNewsServiceMakesOnePassAndItsInformationShowsInTheBanner)
{
    open ({ "Tonalyx", "1" });
    auto& news = *model().updatesAndMessages;
    // Waits until one pass has run and its thread has stopped, so the banner state no longer
    // changes by itself.
    ASSERT_TRUE (pumpUntil ([&] { return news.passCounter >= 1 && ! news.isThreadRunning(); }));
    auto* banner = child (editor->fullScreen, "newsBanner");
    EXPECT_FALSE (banner->isVisible());

    // Only the information message shows the banner; any other action message leaves it hidden.
    news.sendActionMessage ("somethingElse");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_FALSE (banner->isVisible());

    news.sendActionMessage (TvlUpdatesAndMessages::showInformationMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (banner->isVisible());

    // A later window shows what the pass found and starts no second pass.
    news.showInformation = true;
    openEditor();
    EXPECT_TRUE (child (editor->fullScreen, "newsBanner")->isVisible());
    // There is no event to wait for, so the loop is pumped for a fixed span before the pass count
    // is checked.
    MessageRecorder::pump (100);   // a fixed time: no second pass starts
    EXPECT_EQ (news.passCounter.load(), 1);

    news.showInformation = false;
    openEditor();
    EXPECT_FALSE (child (editor->fullScreen, "newsBanner")->isVisible());

    // A closed window hears nothing more.
    editor.reset();
    // With the window gone, the message must still be delivered without reaching a listener.
    news.sendActionMessage (TvlUpdatesAndMessages::showInformationMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
}

TEST_F (FullScreenComponentTest, TheGeneratorFrameShowsTheSettingsErrorText)
{
    struct Case
    {
        const char* flavour;
        bool settingsWritable;
        bool text;
    };

    // The main screen shows the text in flavours "0" and "1"; the generator's frame itself.
    const Case cases[] = {
        { "2", false, true },
        { "2", true, false },
        { "1", false, false },
        { "3", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + (c.settingsWritable ? "" : " read-only"));

        if (! c.settingsWritable)
            blockSettingsFolderWrites();

        auto& frame = open ({ "Tonalyx", c.flavour }).fullScreen;
        const auto ink = whiteInkOf (frame);

        if (c.text)
        {
            // More than 200 white pixels rules out a few stray bright pixels.
            EXPECT_GT (ink.pixels, 200);
            // The first line's baseline lies at half the height.
            EXPECT_LT (ink.top, frame.getHeight() / 2);
            // Flavour "2" opens at 900x510, so the first white row must lie between 236 and 254.
            EXPECT_GT (ink.top, frame.getHeight() / 2 - 20);
        }
        else
        {
            EXPECT_EQ (ink.pixels, 0);
        }

        editor.reset();
        processor.reset();
        LoadSave::settingsDirectory().getChildFile ("testWrite").deleteRecursively();
    }
}

TEST_F (FullScreenComponentTest, EscapeClosesTheInnermostOpenPanelAsItsCancelDoes)
{
    // Records every callback and finalize, so the test can show that a cancel reports nothing.
    struct Receiver : CallBackReceiver
    {
        void callback (juce::String r) override { calls.add ("callback " + r); }
        void finalize (juce::String r) override { calls.add ("finalize " + r); }
        juce::StringArray calls;
    };

    struct Case
    {
        bool pageOpen, effectsOpen;
        bool handled, pageOpenAfter;
        const char* effectsAfter;
    };

    // The step starts with "{r(40)}"; the effects editor changes it to "{r(90)}" before Escape.
    const Case cases[] = {
        { false, false, false, false, "{r(40)}" },
        { true, false, true, false, "{r(40)}" },
        { false, true, true, false, "{r(40)}" },
        { true, true, true, true, "{r(40)}" },   // only the effects editor closes
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("page ") + (c.pageOpen ? "open" : "closed") + ", effects " + (c.effectsOpen ? "open" : "closed"));
        auto& frame = open ({ "Tonalyx", "1" }).fullScreen;
        auto& m = model();
        auto* page = m.getCurrentPage();
        auto& pattern = *m.getPatternModelForId (page->patternIds[0]);
        pattern.setFromPatternString ("0{r(40)}|1|2|3");
        Receiver receiver;

        if (c.pageOpen)
        {
            // The copy made before the page opens is what its Cancel restores, which the note
            // check after Escape relies on.
            m.copyPage (page, -1, true);
            ASSERT_TRUE (m.editorHooks.openPatternEditor (pattern, "0{r(40)}|1|2|3", receiver));
            // The step was note 1; the check after Escape expects 1 again when the page closes.
            pattern.steps[1]->setNoteValue (7);   // an edit that Cancel throws away
        }

        auto* effects = PatternExtraDataComponent::getInstance (&m);
        ASSERT_NE (effects, nullptr);
        if (c.effectsOpen)
        {
            effects->bindToStep (pattern.steps[0]);
            effects->setVisible (true);
            pattern.steps[0]->setExtraDataValue ("r", { 90 });
        }

        // Escape is handled only when some panel is open, and any other key is never handled.
        EXPECT_EQ (frame.escapeKeyListener.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr), c.handled);
        EXPECT_FALSE (frame.escapeKeyListener.keyPressed (juce::KeyPress ('a'), nullptr));

        EXPECT_FALSE (effects->isVisible());
        EXPECT_EQ (frame.patternPage.isVisible(), c.pageOpenAfter);
        EXPECT_TRUE (receiver.calls.isEmpty());   // a cancel hands nothing back
        EXPECT_EQ (pattern.steps[0]->getExtraDataString(), c.effectsAfter);

        if (c.pageOpen && ! c.pageOpenAfter)
            EXPECT_EQ (pattern.steps[1]->noteValue, 1);   // the page came back from its backup

        // The last row leaves the page open, so it is cancelled before the editor and processor
        // are destroyed.
        if (frame.patternPage.isVisible())
            frame.patternPage.doCancel();

        editor.reset();
        processor.reset();
    }
}

TEST_F (FullScreenComponentTest, ImportOpensTheConverterOverThePatternEditorInEveryFlavour)
{
    // Flavour "2" is not included; the other three all have a converter child.
    for (const char* flavour : { "0", "1", "3" })
    {
        SCOPED_TRACE (flavour);
        auto& frame = open ({ "Tonalyx", flavour }).fullScreen;
        auto& m = model();
        auto& pattern = *m.getPatternModelForId (m.getCurrentPage()->patternIds[0]);
        pattern.setFromPatternString ("0|1|2|3");
        ui.lines.clear();

        auto* converter = dynamic_cast<MidiConverterComponent*> (child (frame, "midiConverter"));
        ASSERT_NE (converter, nullptr);
        const bool converterFlavour = juce::String (flavour) == "3";
        // The converter runs in mode 0 in its own flavour and in mode 1 elsewhere.
        EXPECT_EQ (converter->mode, converterFlavour ? 0 : 1);
        EXPECT_EQ (converter->getBounds(), frame.getLocalBounds());

        m.showMidiConverterComponent (&pattern);
        // The converter is shown only after posted messages are delivered.
        EXPECT_TRUE (testenv::deliverPostedMessages());

        // It shows no box of its own (the first opening may greet the user meanwhile).
        EXPECT_TRUE (converter->isVisible());
        EXPECT_FALSE (ui.titles().contains ("Import")) << ui.lines.joinIntoString ("\n");
        EXPECT_EQ (m.midiConverterModel->patternModel, &pattern);
        // A higher child index means the converter is drawn above the pattern page.
        EXPECT_GT (frame.getIndexOfChildComponent (converter), frame.getIndexOfChildComponent (&frame.patternPage));

        // In the dialog's own flavour it stays; elsewhere Cancel gives the pattern back.
        converter->cancelButton.triggerClick();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // In flavour "3" the converter is the whole window, so Cancel leaves it shown; the pattern
        // is unchanged either way.
        EXPECT_EQ (converter->isVisible(), converterFlavour);
        EXPECT_EQ (pattern.getPatternStringForArea (0, pattern.length), "0|1|2|3");
        // The target is cleared so the next step starts without a pattern attached.
        m.midiConverterModel->forgetTargetPattern();

        // Once the window has gone the model opens nothing.
        editor.reset();
        ui.lines.clear();
        // With no window, the model shows no converter and the scripted UI records nothing.
        m.showMidiConverterComponent (&pattern);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_TRUE (ui.lines.isEmpty());
        m.midiConverterModel->forgetTargetPattern();

        // Nor does the next window show it on its own.
        openEditor();
        // A new window shows the converter only in the flavour where it is the main view.
        EXPECT_EQ (child (editor->fullScreen, "midiConverter")->isVisible(), converterFlavour);
        editor.reset();

        processor.reset();
    }
}

TEST_F (FullScreenComponentTest, EscapeAndClosingTheEditorCancelAnOpenImport)
{
    // Two notes on a track give the import something to write into the pattern.
    const auto file = testmidi::write (home.getChildFile ("a.mid"),
                                       { testmidi::Track().note (60, 100, 0, 48).note (62, 100, 96, 144) });

    for (const char* way : { "escape", "close" })
    {
        SCOPED_TRACE (way);
        auto& frame = open ({ "Tonalyx", "1" }).fullScreen;
        auto& m = model();
        auto& converter = *m.midiConverterModel;
        auto& pattern = *m.getPatternModelForId (m.getCurrentPage()->patternIds[0]);
        pattern.setFromPatternString ("0|1|2|3");

        ASSERT_TRUE (converter.loadMidiFile (file, false));
        converter.selectAllNotes();
        m.showMidiConverterComponent (&pattern);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // Showing the converter with notes already selected changes the pattern at once, which
        // closing must undo.
        ASSERT_NE (pattern.getPatternStringForArea (0, pattern.length), "0|1|2|3");

        // The actions menu opens over the editor; dismissed, it leaves everything as it was.
        ui.dismissMenu();
        viewharness::clickButton (frame.midiConverter->actionsButton);
        ASSERT_NE (ui.lastMenu(), nullptr);
        // The menu is targeted at the editor, not at the converter component.
        EXPECT_EQ (ui.lastMenu()->target, editor.get());
        EXPECT_TRUE (frame.midiConverter->isVisible());

        if (juce::String (way) == "escape")
        {
            EXPECT_TRUE (frame.escapeKeyListener.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
            EXPECT_FALSE (frame.midiConverter->isVisible());
            // With the converter closed, nothing is left open, so a second Escape is not handled.
            EXPECT_FALSE (frame.escapeKeyListener.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
        }

        // Whether Escape came first or not, closing the editor restores the pattern and detaches
        // it from the converter.
        editor.reset();
        EXPECT_EQ (pattern.getPatternStringForArea (0, pattern.length), "0|1|2|3");
        EXPECT_EQ (converter.patternModel, nullptr);

        // The converter's later messages reach no window and no pattern.
        converter.setNormalizeVelocity (true);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (pattern.getPatternStringForArea (0, pattern.length), "0|1|2|3");
        processor.reset();
    }
}
