/*
 * Tests DismissingUserInteraction, a UserInteraction that answers every request as if the user had
 * closed or refused it: alert boxes choose their last button, while native boxes, menus, the
 * clipboard, file choosers, URLs and drags give zero, false or nothing. Answers that callers wait
 * for are checked to arrive only once testenv::deliverPostedMessages runs the posted messages, and
 * never when the caller has released its handle before then. The last test checks which instance
 * UserInteraction::get returns as a default is set and cleared, and while a
 * RecordingUserInteraction is alive and after it is gone.
 */
#include <gtest/gtest.h>

#include "support/MessageRecorder.h"
#include "tools/DismissingUserInteraction.h"
#include "tools/RecordingUserInteraction.h"
#include "tools/Tools.h"

using testenv::MessageRecorder;

namespace
{
// Turns an alert box's callback into a plain int: the answer is written into the caller's variable
// when the box finishes, so the test can tell whether it has arrived yet.
struct ResultCallback : juce::ModalComponentManager::Callback
{
    explicit ResultCallback (int& r) : result (r) {}
    void modalStateFinished (int r) override { result = r; }
    int& result;
};

// Modal window content that sets the referenced flag in its destructor, so the test can see that
// the content was deleted once the window closed; window is the component handed over as that
// content.
struct PlainContent : UserInteraction::ModalWindowContent
{
    explicit PlainContent (bool& gone) : deleted (gone) {}
    ~PlainContent() override { deleted = true; }
    juce::Component& getComponent() override { return window; }
    juce::Component window;
    bool& deleted;
};
}

// A box closed at once chooses its last button: 1 alone, else 0; modal or not.
TEST (DismissingUserInteraction, BoxesAnswerAsIfClosed)
{
    struct Case
    {
        int buttons;
        bool modal;
        int expected;
    };

    const Case cases[] = { { 1, true, 1 }, { 2, true, 0 }, { 3, true, 0 }, { 1, false, 1 }, { 2, false, 0 }, { 3, false, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.buttons) + (c.modal ? " modal" : " async"));
        DismissingUserInteraction ui;
        int answered = -1;
        // An asynchronous box owns a new ResultCallback and answers through it, while a modal box
        // gets no callback and answers through box.result.
        AlertWindowInfo box ("Title", "Text", nullptr, juce::MessageBoxIconType::InfoIcon, c.buttons,
                             c.modal ? nullptr : new ResultCallback (answered), c.modal);
        // Preset to -1 so that a field the box never wrote fails the comparison instead of passing
        // as a zero answer.
        box.result = -1;
        ui.showAlertWindow (box);

        if (c.modal)
        {
            EXPECT_EQ (box.result, c.expected);
            continue;
        }

        // Once the box has been shown it holds no callback any more, yet the answer has not been
        // given: it only comes when the posted message runs.
        EXPECT_EQ (box.resultCallback, nullptr);
        EXPECT_EQ (answered, -1);       // from the message loop, as a closed window answers
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (answered, c.expected);
    }
}

TEST (DismissingUserInteraction, NothingIsChosenOpenedOrCopied)
{
    DismissingUserInteraction ui;
    int answered = -1;

    EXPECT_FALSE (ui.showNativeOkCancelBox (juce::MessageBoxIconType::InfoIcon, "T", "M", nullptr, nullptr));
    // The callback form also returns false at once; its callback answer is only checked after the
    // posted messages run, where answered reads 0.
    EXPECT_FALSE (ui.showNativeOkCancelBox (juce::MessageBoxIconType::InfoIcon, "T", "M", nullptr, new ResultCallback (answered)));
    EXPECT_EQ (ui.showNativeYesNoCancelBox (juce::MessageBoxIconType::InfoIcon, "T", "M", nullptr), 0);
    EXPECT_TRUE (ui.runFileChooser ({}).isEmpty());
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    EXPECT_EQ (ui.showPopupMenu (menu, {}), 0);
    ui.copyTextToClipboard ("text");
    EXPECT_TRUE (ui.getTextFromClipboard().isEmpty());
    EXPECT_FALSE (ui.openUrl (juce::URL ("https://example.org")));
    EXPECT_FALSE (ui.performExternalDragDropOfFiles ({ "/tmp/a" }, false, nullptr));
    EXPECT_FALSE (ui.getUsableDisplayArea ({}).has_value());
    EXPECT_EQ (ui.getMousePosition(), juce::Point<int>());
    EXPECT_EQ (ui.getDefaultDialogParent(), nullptr);

    int menuAnswer = -1;
    // The asynchronous menu answers through the message loop as well, so both menuAnswer and
    // answered stay -1 until the messages are delivered.
    ui.showPopupMenuAsync (menu, {}, [&] (int id) { menuAnswer = id; });
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (answered, 0);
    EXPECT_EQ (menuAnswer, 0);
}

// Callers that wait for an answer get it from the message loop, unless they let go first.
TEST (DismissingUserInteraction, AwaitedAnswersComeLaterAndNotAfterTheHandleHasGone)
{
    for (bool keepHandles : { true, false })
    {
        SCOPED_TRACE (keepHandles ? "handles kept" : "handles deleted");
        DismissingUserInteraction ui;
        int chooserCalls = 0, finishedCalls = 0, workRuns = 0;
        bool finishedCancelled = true;

        auto chooser = ui.launchFileChooser ({}, [&] (const juce::Array<juce::URL>& urls)
        {
            ++chooserCalls;
            EXPECT_TRUE (urls.isEmpty());
        });

        UserInteraction::ProgressTaskRequest request;
        request.work = [&] (UserInteraction::ProgressReporter& progress) { ++workRuns; EXPECT_FALSE (progress.shouldExit()); };
        request.onFinished = [&] (bool cancelled) { ++finishedCalls; finishedCancelled = cancelled; };
        auto task = ui.runTaskWithProgress (std::move (request));

        // The work runs before runTaskWithProgress returns, and shouldExit is false while it runs;
        // the chooser and finishing callbacks are posted, so none has run yet.
        EXPECT_EQ (workRuns, 1);    // inline, on this thread
        EXPECT_EQ (chooserCalls + finishedCalls, 0);

        // Resetting both handles before the loop runs must drop their posted callbacks entirely.
        // finishedCancelled then keeps its initial true, which is why the expectation is the
        // negation of keepHandles.
        if (! keepHandles)
        {
            chooser.reset();
            task.reset();
        }

        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (chooserCalls, keepHandles ? 1 : 0);
        EXPECT_EQ (finishedCalls, keepHandles ? 1 : 0);
        EXPECT_EQ (finishedCancelled, ! keepHandles);
    }
}

TEST (DismissingUserInteraction, AModalWindowClosesWithZeroAndItsContentGoes)
{
    DismissingUserInteraction ui;
    bool gone = false;
    int result = -1;

    UserInteraction::ModalWindowRequest request;
    request.title = "Window";
    request.content = std::make_unique<PlainContent> (gone);
    // The window closes from a posted message: result stays -1 until delivery, then reads 0, and
    // the content object has been deleted.
    ui.showModalWindow (std::move (request), [&] (int r) { result = r; });

    EXPECT_EQ (result, -1);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (result, 0);
    EXPECT_TRUE (gone);
}

// get() gives the installed one, else the default, else one that dismisses everything.
TEST (DismissingUserInteraction, GetPrefersTheInstalledThenTheDefault)
{
    DismissingUserInteraction standIn;

    // With no default, get still yields a DismissingUserInteraction, and a different instance from
    // the local one.
    UserInteraction::setDefault (nullptr);
    EXPECT_NE (dynamic_cast<DismissingUserInteraction*> (&UserInteraction::get()), nullptr);
    EXPECT_NE (&UserInteraction::get(), &standIn);

    UserInteraction::setDefault (&standIn);
    EXPECT_EQ (&UserInteraction::get(), &standIn);

    {
        // While a RecordingUserInteraction exists, get returns it in preference to the default; at
        // the end of the block it is destroyed and the default is returned again.
        RecordingUserInteraction recording;
        EXPECT_EQ (&UserInteraction::get(), &recording);
    }

    EXPECT_EQ (&UserInteraction::get(), &standIn);
    // Clearing the default again keeps later tests from finding it pointing at this local, which
    // is destroyed when the test ends.
    UserInteraction::setDefault (nullptr);
    EXPECT_NE (&UserInteraction::get(), &standIn);
}
