/*
 * Checks that the onboarding dialog opens only when a content factory is installed, over the
 * editor the model holds, and that its answer is acted on. For each case it installs the
 * factories, writes the instruction picture, builds a processor and editor, scripts the user's
 * answer, and then calls theUiOpensAndIsVisibleNow. The file-global request log records what the
 * content factory was asked for, so the case can check the picture width and the example-chords
 * flag. The order matters: the answer must be scripted and the editor handed to the model before
 * the call.
 */
#include <gtest/gtest.h>

#include "core/OnboardingDialog.h"
#include "core/PluginProcessor.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

using testenv::MessageRecorder;

namespace
{
struct PlainEditor : juce::AudioProcessorEditor
{
    // A fixed 10 by 10 editor that the case hands to the model as the window's expected owner.
    explicit PlainEditor (ArdentixAudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (10, 10); }
};

// Returns a raw pointer; the case takes ownership by wrapping createEditor's result in a
// unique_ptr.
juce::AudioProcessorEditor* makePlainEditor (ArdentixAudioProcessor& p) { return new PlainEditor (p); }

// What the content factory was asked for.
struct Request
{
    int pictureWidth = 0;
    bool offerExampleChords = false;
};
// Shared by every call of makePlainContent and cleared at the start of each case, so each case
// sees only its own requests and expects exactly one.
std::vector<Request> requests;

struct PlainContent : UserInteraction::ModalWindowContent
{
    juce::Component& getComponent() override { return window; }
    juce::Component window;
};

// Logs the picture's width and the flag before it returns bare content, so the case can see that
// the 40-pixel picture was read and that example chords were offered.
std::unique_ptr<UserInteraction::ModalWindowContent> makePlainContent (const juce::Image& picture, bool offerExampleChords)
{
    requests.push_back ({ picture.getWidth(), offerExampleChords });
    return std::make_unique<PlainContent>();
}

// Sets the editor's and the dialog's factories for one test and takes them away again.
struct ScopedFactories
{
    // A null content factory stands for a program of the engine alone; the destructor resets both
    // factories to null, so later tests start without them.
    explicit ScopedFactories (OnboardingDialog::ContentFactory content)
    {
        ArdentixAudioProcessor::setEditorFactory (makePlainEditor);
        OnboardingDialog::setContentFactory (content);
    }

    ~ScopedFactories()
    {
        ArdentixAudioProcessor::setEditorFactory (nullptr);
        OnboardingDialog::setContentFactory (nullptr);
    }
};

// ASSERT_TRUE here returns from this helper only, not from the calling case. The old file is
// deleted first so that only this blank RGB picture can be read.
void writePicture (int width, int height)
{
    const auto file = LoadSave::dataDirectory().getChildFile ("boardingInstructions.png");
    file.deleteFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
}

// The engine lays out no dialog: it shows the content the views make, over its editor,
// and acts on the content's result; a program of the engine alone shows none.
TEST (OnboardingDialog, TheEngineShowsTheViewsContentAndActsOnItsResult)
{
    struct Case
    {
        // The answer the scripted user gives, the number of windows expected, and the texts
        // expected to reach the chord generator.
        OnboardingDialog::ContentFactory content;
        int answer;
        int windows;
        juce::StringArray loaded;
    };

    // The first case answers example chords with no factory and expects nothing. With OK, one
    // window opens and nothing loads. With example chords, Example.txt is loaded trimmed of its
    // spaces and newline.
    const Case cases[] = {
        { nullptr, OnboardingDialog::exampleChordsResult, 0, {} },
        { makePlainContent, OnboardingDialog::okResult, 1, {} },
        { makePlainContent, OnboardingDialog::exampleChordsResult, 1, { "C|Am|F|G" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.content != nullptr ? "views " : "engine alone ") + juce::String (c.answer));
        testenv::ScriptedUserInteraction ui;
        ScopedFactories factories (c.content);
        requests.clear();
        // Removing the shown-once marker makes the model want onboarding; the assert below depends
        // on it.
        LoadSave::settingsDirectory().getChildFile ("wasShownAtLeastOnce.dat").deleteFile();
        writePicture (40, 20);

        ArdentixAudioProcessor processor ({ "Tonalyx", "2" });
        auto& model = processor.pluginModel;
        model.variables.setString ("demoFileName", "Example.txt");
        const auto folder = LoadSave::dataDirectory().getChildFile ("chord progressions");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile ("Example.txt").replaceWithText ("  C|Am|F|G \n"));
        juce::StringArray loaded;
        // Collects every text the model hands to the generator, so a case can check both what
        // loaded and that nothing did.
        model.loadChordProgressionIntoGenerator = [&loaded] (const juce::String& text) { loaded.add (text); };

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_TRUE (model.showOnboardingWhenUiOpens);
        model.editorHooks.editor = editor.get();
        // The answer is scripted before the UI opens, because the window may be answered while it
        // is being shown.
        ui.answerWindow (c.answer);
        model.theUiOpensAndIsVisibleNow();

        // With no window, waiting for a condition would never end, so a fixed pump is used
        // instead. A result of -1 means the window is not yet answered.
        if (c.windows == 0)
            MessageRecorder::pump();   // a fixed time: no window opens
        else
            EXPECT_TRUE (testenv::pumpUntil ([&] { return ui.windows.size() == c.windows && ui.windows[0].result != -1
                                                          && loaded == c.loaded; }));

        // Cleared in every case, including the engine alone, where no window opened.
        EXPECT_FALSE (model.showOnboardingWhenUiOpens);
        ASSERT_EQ (ui.windows.size(), c.windows);
        EXPECT_EQ (loaded, c.loaded);

        if (c.windows > 0)
        {
            EXPECT_EQ (ui.windows[0].owner, editor.get());
            EXPECT_EQ (ui.windows[0].result, c.answer);
            ASSERT_EQ (requests.size(), 1u);
            EXPECT_EQ (requests[0].pictureWidth, 40);
            EXPECT_TRUE (requests[0].offerExampleChords);
        }

        // The model's hook is cleared before the editor is destroyed, so the model never points at
        // a deleted editor; then the messages still posted are delivered.
        model.editorHooks.editor = nullptr;
        editor.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }
}
