/*
 * Tests the hooks the plugin model runs for its editor: UI scaling under each host wrapper, the
 * window's base-size rule, the first-start onboarding dialog with its optional example chords, and
 * the notices sent to the sub-project and generator at each layout. Each test builds a processor
 * and editor through the fixture, steers the model through its variables and files in the data and
 * settings directories, then calls the model hooks and inspects what the recording `ui` captured.
 * Onboarding depends on the first-start marker file and the picture file, so tests delete or write
 * them before opening the editor. `click` answers a dialog and waits for the answer, so later
 * checks can see its effects.
 */
#include "ui/frame/EditorFixture.h"

#include "generator/GeneratorModel.h"
#include "subprojects/SubProject.h"

using testenv::MessageRecorder;

namespace
{
// Pairs the fixed product name with the flavour string under test.
BuildConfig flavour (const char* f) { return { "Tonalyx", f }; }

juce::File onboardingPicture() { return LoadSave::dataDirectory().getChildFile ("boardingInstructions.png"); }
juce::File exampleChordsFolder() { return LoadSave::dataDirectory().getChildFile ("chord progressions"); }
juce::File firstStartMarker() { return LoadSave::settingsDirectory().getChildFile ("wasShownAtLeastOnce.dat"); }

void writePicture (int width, int height)
{
    const auto file = onboardingPicture();
    // JUCE's FileOutputStream writes at the end of an existing file, so the old picture is removed
    // first; otherwise a new PNG would be appended to it.
    file.deleteFile();
    // A cleared RGB image of the requested size, so only the dimensions matter to the dialog's
    // layout.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

juce::TextButton* buttonIn (juce::Component& content, const juce::String& text)
{
    // Looks only at direct children, so it finds buttons placed straight on the window content.
    for (auto* c : content.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == text)
            return b;

    return nullptr;
}

// A chord-row sub-project that counts how often it showed its boarding instructions.
struct CountingSubProject : SubProjectTonalyx
{
    using SubProjectTonalyx::SubProjectTonalyx;
    void showBoardingInstructions() override { ++shown; }
    int shown = 0;
};
}

class PluginModelEditorHooks : public EditorFixture
{
protected:
    // The onboarding window that is open now, or null.
    // What the open window shows.
    juce::Component* openWindow()
    {
        // Takes the last entry, the most recently recorded window, as the one now open.
        return ui.openWindowContents.empty() ? nullptr : &ui.openWindowContents.rbegin()->second->getComponent();
    }

    // Clicks a button of the open window and lets its answer arrive.
    void click (const juce::String& buttonText)
    {
        auto* content = openWindow();
        ASSERT_NE (content, nullptr);
        auto* button = buttonIn (*content, buttonText);
        ASSERT_NE (button, nullptr);
        // The index is taken before the click, so the wait is on this window's slot; a result of
        // -1 means it has not been answered yet.
        const int index = ui.windows.size() - 1;
        button->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return ui.windows[index].result != -1; }));
        // Delivers the messages the answer posted, so effects such as chord loads are visible to
        // the caller's checks.
        EXPECT_TRUE (testenv::deliverPostedMessages (2));
    }

    void offerExampleChords (const juce::String& text = "  C|Am|F|G \r\n")
    {
        model().variables.setString ("demoFileName", "Example.txt");
        ASSERT_TRUE (exampleChordsFolder().createDirectory().wasOk());
        ASSERT_TRUE (exampleChordsFolder().getChildFile ("Example.txt").replaceWithText (text));
    }

    juce::StringArray loaded;

    // Replaces the model's loader with a recorder, so tests can see which texts reached the
    // generator.
    void recordLoads() { model().loadChordProgressionIntoGenerator = [this] (const juce::String& t) { loaded.add (t); }; }
};

//==============================================================================
// UI scaling

TEST_F (PluginModelEditorHooks, UiScalingFollowsTheHostsWrapper)
{
    enum Wrapper { vst3, audioUnit, other };

    struct Case
    {
        Wrapper wrapper;
        float globalBefore;
        double scale;
        bool onlyApply;
        juce::Rectangle<int> window, content;
        float contentScale, globalAfter;
        bool stored;
    };

    // The chord-row sub-project asks for 900 x 510.
    const Case cases[] = {
        { vst3, 1.0f, 1.5, false, { 1350, 765 }, { 900, 510 }, 1.5f, 1.0f, true },
        { vst3, 1.5f, 1.5, false, { 900, 510 }, { 900, 510 }, 1.0f, 1.5f, true },
        { vst3, 1.0f, 2.0, true, { 1800, 1020 }, { 900, 510 }, 2.0f, 1.0f, false },
        { audioUnit, 1.0f, 1.5, false, { 900, 510 }, { 900, 510 }, 1.0f, 1.5f, true },
        { audioUnit, 1.0f, 2.0, true, { 900, 510 }, { 900, 510 }, 1.0f, 1.0f, false },
        { other, 1.0f, 1.5, false, { 1350, 765 }, { 1350, 765 }, 1.0f, 1.5f, true },
        { other, 1.0f, 2.0, true, { 1800, 1020 }, { 1800, 1020 }, 1.0f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.wrapper) + " global " + juce::String (c.globalBefore) + " scale "
                      + juce::String (c.scale) + (c.onlyApply ? " only apply" : ""));
        auto& ed = open (flavour ("1"));
        model().isVst3Wrapper = c.wrapper == vst3;
        model().isAudioUnitWrapper = c.wrapper == audioUnit;
        juce::Desktop::getInstance().setGlobalScaleFactor (c.globalBefore);

        // The previous case stored its factor: this one starts from none.
        const auto settingsFile = model().settings.getFile();
        settingsFile.deleteFile();
        model().variables.setDouble ("uiScaleFactor", 1.0);

        model().setUiScaling (c.scale, c.onlyApply);

        EXPECT_EQ (ed.getLocalBounds(), c.window);
        EXPECT_EQ (ed.fullScreen.getBounds(), c.content);
        EXPECT_FLOAT_EQ (ed.fullScreen.getTransform().mat00, c.contentScale);
        EXPECT_FLOAT_EQ (ed.fullScreen.getTransform().mat11, c.contentScale);
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), c.globalAfter);
        EXPECT_DOUBLE_EQ (model().getDoubleVariable ("uiScaleFactor", 0.0), c.stored ? c.scale : 1.0);

        if (c.stored)
        {
            auto xml = juce::parseXML (settingsFile);
            ASSERT_NE (xml, nullptr);
            EXPECT_DOUBLE_EQ (xml->getStringAttribute ("uiScaleFactor").getDoubleValue(), c.scale);
        }
        else
        {
            EXPECT_FALSE (settingsFile.exists());
        }

        // Resets the desktop factor so the next case and later tests start from 1.0.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}

TEST_F (PluginModelEditorHooks, UiScalingUsesTheWindowsSizeRule)
{
    struct Case
    {
        const char* flavour;
        int uiWidth, uiHeight;      // 0: the flavour's own
        juce::Rectangle<int> window;
    };

    // Flavour "0" uses the uiWidth and uiHeight variables when both look usable. When either is as
    // small as 10, the expected window falls back to 1100 x 660.
    const Case cases[] = {
        { "2", 0, 0, { 900, 510 } },
        { "0", 900, 510, { 900, 510 } },
        { "0", 900, 10, { 1100, 660 } },
        { "0", 10, 510, { 1100, 660 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " " + juce::String (c.uiWidth) + "x" + juce::String (c.uiHeight));
        auto& ed = open (flavour (c.flavour));

        if (c.uiWidth != 0)
        {
            model().variables.setInt ("uiWidth", c.uiWidth);
            model().variables.setInt ("uiHeight", c.uiHeight);
        }

        model().setUiScaling (1.0, false);
        EXPECT_EQ (ed.getLocalBounds(), c.window);
        EXPECT_EQ (model().getEditorBaseSize(), c.window);
    }
}

//==============================================================================
// What follows each layout of the window

TEST_F (PluginModelEditorHooks, TheOnboardingDialogComesOnceAfterAFirstStart)
{
    makeProcessor (flavour ("1"));
    writePicture (400, 200);
    openEditor();
    // A first start, with no marker, expects the request flag, main screen page 2 and a newly
    // written marker.
    EXPECT_TRUE (model().showOnboardingWhenUiOpens);
    EXPECT_EQ (model().mainScreenPage, 2);
    EXPECT_TRUE (firstStartMarker().existsAsFile());

    // Two calls but only one window is expected, so the request is consumed by the first.
    model().theUiOpensAndIsVisibleNow();
    model().theUiOpensAndIsVisibleNow();

    ASSERT_EQ (ui.windows.size(), 1);
    EXPECT_EQ (ui.windows[0].owner, editor.get());
    EXPECT_FALSE (ui.windows[0].alwaysOnTop);
    auto* content = openWindow();
    ASSERT_NE (content, nullptr);
    // The 400 x 200 picture sits inside a 1-pixel border. The 40-high buttons start at y 208,
    // which gives a content size of 402 x 258.
    EXPECT_EQ (content->getLocalBounds(), juce::Rectangle<int> (402, 258));

    auto* picture = dynamic_cast<juce::ImageComponent*> (content->getChildComponent (0));
    ASSERT_NE (picture, nullptr);
    EXPECT_EQ (picture->getBounds(), juce::Rectangle<int> (1, 1, 400, 200));
    EXPECT_EQ (picture->getImage().getWidth(), 400);

    // Without the example chords "OK" stands alone in the middle.
    ASSERT_NE (buttonIn (*content, "OK"), nullptr);
    // The lone 80-wide button is centred on x 201, so it starts at 161.
    EXPECT_EQ (buttonIn (*content, "OK")->getBounds(), juce::Rectangle<int> (201 - 40, 208, 80, 40));
    EXPECT_EQ (buttonIn (*content, "Start with example chords"), nullptr);

    click ("OK");
    // "OK" answers 2 and the example button answers 3.
    EXPECT_EQ (ui.windows[0].result, 2);

    // The window of a later opening finds the marker: no dialog.
    openEditor();
    EXPECT_FALSE (model().showOnboardingWhenUiOpens);
    model().theUiOpensAndIsVisibleNow();
    EXPECT_EQ (ui.windows.size(), 1);
}

TEST_F (PluginModelEditorHooks, WithoutItsPictureTheOnboardingRequestIsDropped)
{
    open (flavour ("1"));
    ASSERT_TRUE (model().showOnboardingWhenUiOpens);

    // With no picture file the request is cleared, so a picture written afterwards brings no
    // dialog.
    model().theUiOpensAndIsVisibleNow();
    EXPECT_FALSE (model().showOnboardingWhenUiOpens);

    writePicture (40, 20);
    model().theUiOpensAndIsVisibleNow();
    EXPECT_EQ (ui.windows.size(), 0);
}

TEST_F (PluginModelEditorHooks, StartingWithTheExampleChordsLoadsThemIntoTheGenerator)
{
    struct Case
    {
        const char* flavour;
        const char* button;
        int result;
        juce::StringArray loaded;
    };

    const Case cases[] = {
        { "2", "Start with example chords", 3, { "C|Am|F|G" } },
        { "2", "OK", 2, {} },
        { "1", "Start with example chords", 3, {} },     // no generator to load them into
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " " + c.button);
        // Deleting the marker makes every case a first start.
        firstStartMarker().deleteFile();
        makeProcessor (flavour (c.flavour));
        writePicture (400, 200);
        offerExampleChords();
        recordLoads();
        loaded.clear();
        openEditor();

        model().theUiOpensAndIsVisibleNow();

        auto* content = openWindow();
        ASSERT_NE (content, nullptr);
        auto* ok = buttonIn (*content, "OK");
        auto* example = buttonIn (*content, "Start with example chords");
        ASSERT_NE (ok, nullptr);
        ASSERT_NE (example, nullptr);
        // The buttons are 80 and 200 wide with a 4-pixel gap, 284 in all, centred on 201. That
        // puts OK at 201 - 142 = 59 and the example button at 59 + 84 = 143.
        EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (201 - 142, 208, 80, 40));
        EXPECT_EQ (example->getBounds(), juce::Rectangle<int> (201 - 58, 208, 200, 40));
        EXPECT_EQ (example->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff586c8c));

        click (c.button);
        // getLast is the window opened by this case, since earlier cases' windows stay in the
        // list.
        EXPECT_EQ (ui.windows.getLast().result, c.result);
        EXPECT_EQ (loaded, c.loaded);
    }
}

TEST_F (PluginModelEditorHooks, AnAnswerAfterTheWindowHasGoneDoesNothing)
{
    makeProcessor (flavour ("2"));
    writePicture (400, 200);
    offerExampleChords();
    recordLoads();
    openEditor();
    model().theUiOpensAndIsVisibleNow();
    ASSERT_NE (openWindow(), nullptr);

    // Only the editor is gone; the answer must not reach the loader.
    editor.reset();
    click ("Start with example chords");
    EXPECT_TRUE (loaded.isEmpty());

    // Nor after the whole instance has gone.
    firstStartMarker().deleteFile();
    openEditor();
    model().theUiOpensAndIsVisibleNow();
    ASSERT_EQ (ui.windows.size(), 2);
    editor.reset();
    // With the processor destroyed too, the dialog still records its answer of 3, but nothing is
    // loaded.
    processor.reset();
    click ("Start with example chords");
    EXPECT_EQ (ui.windows[1].result, 3);
}

TEST_F (PluginModelEditorHooks, TheExampleChordsAreAPlainFileOfTheirFolder)
{
    makeProcessor (flavour ("2"));
    const auto folder = exampleChordsFolder();

    // An empty name expects a "fileNotFound" child of the folder. Names that climb out, use a
    // subfolder, are absolute or are ".." expect an empty File.
    const std::pair<const char*, juce::File> cases[] = {
        { "Example.txt", folder.getChildFile ("Example.txt") },
        { "", folder.getChildFile ("fileNotFound") },
        { "../boardingInstructions.png", {} },
        { "sub/Example.txt", {} },
        { "/etc/hosts", {} },
        { "..", {} },
    };

    for (const auto& [name, file] : cases)
    {
        model().variables.setString ("demoFileName", name);
        EXPECT_EQ (model().getExampleChordsFile(), file) << name;
    }

    // A name that leads to an existing file outside the folder offers nothing.
    writePicture (400, 200);
    model().variables.setString ("demoFileName", "../boardingInstructions.png");
    openEditor();
    model().theUiOpensAndIsVisibleNow();
    ASSERT_NE (openWindow(), nullptr);
    EXPECT_EQ (buttonIn (*openWindow(), "Start with example chords"), nullptr);
}

// The sub-project shows its instructions once per instance (its own tests); it is asked at
// every layout, so that an editor closed before they showed leaves them to the next one.
TEST_F (PluginModelEditorHooks, TheSubProjectIsAskedForItsBoardingInstructionsAtEveryLayout)
{
    makeProcessor (flavour ("1"));
    model().subProject.reset();
    model().subProject = std::make_unique<CountingSubProject> (model().getSubProjectOwner());
    // The object was just created as a CountingSubProject, so the cast reaches its counter.
    auto& sub = static_cast<CountingSubProject&> (*model().subProject);

    for (int opening = 0; opening < 3; ++opening)
    {
        openEditor();
        model().theUiOpensAndIsVisibleNow();
        editor->setSize (1000, 600);
        model().theUiOpensAndIsVisibleNow();
        editor.reset();
    }

    // Three openings with two hook calls each give 6.
    EXPECT_EQ (sub.shown, 6);
    EXPECT_TRUE (model().uiHasBeenOpened);
}

TEST_F (PluginModelEditorHooks, TheGeneratorIsToldAtEveryLayout)
{
    open (flavour ("2"));
    MessageRecorder generator (*model().generatorModel);
    EXPECT_TRUE (generator.waitFor ("gmScrollToCurrentPatchIfPossible"));
    // Opening lays the editor out, and the main screen answers that.
    const int atOpen = generator.count ("gmScrollToCurrentPatchIfPossible");
    // The count at opening is a baseline, so later checks measure only the hook calls.
    EXPECT_GE (atOpen, 1);

    model().theUiOpensAndIsVisibleNow();
    model().theUiOpensAndIsVisibleNow();
    EXPECT_TRUE (generator.waitFor ("gmScrollToCurrentPatchIfPossible", atOpen + 2));
    EXPECT_EQ (generator.count ("gmScrollToCurrentPatchIfPossible"), atOpen + 2);

    // With the generator's messages disabled, a further layout must add nothing to the count.
    model().generatorModel->messagesEnabled = false;
    model().theUiOpensAndIsVisibleNow();
    MessageRecorder::pump();   // a fixed time: no message comes
    EXPECT_EQ (generator.count ("gmScrollToCurrentPatchIfPossible"), atOpen + 2);
}
