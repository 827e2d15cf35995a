#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/HangWatchdog.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/PostingUserInteraction.h"
#include "tools/Tools.h"

using testenv::ScriptedUserInteraction;

namespace
{
// Every kind of box the seam shows, each asked for through the system's own calls, with
// the answer that comes back at once and the one a callback gets.
struct Asked
{
    int immediate = -1;
    std::shared_ptr<int> later = std::make_shared<int> (-1);
};

Asked ask (const juce::String& kind, juce::Component* owner)
{
    Asked asked;
    auto later = asked.later;
    const auto callback = [later] { return juce::ModalCallbackFunction::create ([later] (int r) { *later = r; }); };
    auto& ui = UserInteraction::get();

    if (kind == "message")
        ui.showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error", "Refused.", "OK", owner);
    else if (kind == "question")
        asked.immediate = Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Q", "Go?", "Yes", "No", owner, callback()) ? 1 : 0;
    else if (kind == "modal question")
        asked.immediate = Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Q", "Go?", "Yes", "No", owner, nullptr) ? 1 : 0;
    else if (kind == "three buttons")
        asked.immediate = Tools::showThreeButtonBox (juce::MessageBoxIconType::NoIcon, "Q", "Which?", "A", "B", "C", owner);
    else if (kind == "native question")
        asked.immediate = ui.showNativeOkCancelBox (juce::MessageBoxIconType::NoIcon, "Q", "Go?", owner, callback()) ? 1 : 0;
    else if (kind == "modal native question")
        asked.immediate = ui.showNativeOkCancelBox (juce::MessageBoxIconType::NoIcon, "Q", "Go?", owner, nullptr) ? 1 : 0;
    else if (kind == "native three buttons")
        asked.immediate = ui.showNativeYesNoCancelBox (juce::MessageBoxIconType::NoIcon, "Q", "Which?", owner);

    return asked;
}

struct Case
{
    const char* kind;
    bool native;
    bool posted;        // false: answered as closed at once, never shown
    int immediate;      // what the call returns
    int later;          // what its callback gets (-1: it has none)
};

// Pressing the first button in every box that is shown.
const Case cases[] = {
    { "message", false, true, -1, -1 },
    { "question", false, true, 0, 1 },
    { "modal question", false, false, 0, -1 },
    { "three buttons", false, false, 0, -1 },
    { "native question", true, true, 0, 1 },
    { "modal native question", true, false, 0, -1 },
    { "native three buttons", true, false, 0, -1 },
};
}

// Inside the scope a box that returns at once is shown by the message loop afterwards, in
// its owner, with its answer; a box that would block is answered as closed at once and not
// shown, since the message thread may be held still.
TEST (PostingUserInteraction, InsideTheScopeBoxesWaitForTheMessageLoopAndNothingBlocks)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        ScriptedUserInteraction ui;
        ui.nativeAlertWindows = c.native;
        ui.answerBox (c.native ? "OK" : "Yes");
        auto owner = std::make_unique<juce::Component>();

        Asked asked;
        {
            const UserInteraction::ScopedBoxesLater later;
            EXPECT_NE (dynamic_cast<PostingUserInteraction*> (&UserInteraction::get()), nullptr);
            asked = ask (c.kind, owner.get());
        }

        EXPECT_EQ (asked.immediate, c.immediate);
        EXPECT_TRUE (ui.boxes.isEmpty());
        EXPECT_EQ (&UserInteraction::get(), &ui);

        EXPECT_TRUE (testenv::deliverPostedMessages());
        ASSERT_EQ (ui.boxes.size(), c.posted ? 1 : 0);
        EXPECT_EQ (*asked.later, c.later);

        if (c.posted)
            EXPECT_EQ (ui.boxes[0].owner, owner.get());
    }
}

// A box whose owner went before the message loop showed it is shown without one.
TEST (PostingUserInteraction, AnOwnerDeletedMeanwhileLeavesABoxOfItsOwn)
{
    ScriptedUserInteraction ui;
    auto owner = std::make_unique<juce::Component>();
    {
        const UserInteraction::ScopedBoxesLater later;
        ask ("message", owner.get());
        ask ("question", owner.get());
    }

    owner.reset();
    EXPECT_TRUE (testenv::pumpUntil ([&] { return ui.boxes.size() >= 2; }));

    ASSERT_EQ (ui.boxes.size(), 2);
    EXPECT_EQ (ui.boxes[0].owner, nullptr);
    EXPECT_EQ (ui.boxes[1].owner, nullptr);
}

// A thread that holds the message thread still (as a host thread restoring a state does)
// asks for every kind of box: none of them waits for the message thread, and the ones that
// return at once are shown by the message thread once the lock has gone.
TEST (PostingUserInteraction, AThreadHoldingTheMessageThreadNeverWaitsForIt)
{
    testenv::HangWatchdog watchdog ("boxes asked for while holding the message manager's lock");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        ScriptedUserInteraction ui;
        ui.nativeAlertWindows = c.native;
        ui.answerBox (c.native ? "OK" : "Yes");

        auto done = std::async (std::launch::async, [&c]
        {
            const juce::MessageManagerLock lock;
            return ask (c.kind, nullptr);
        });

        testenv::pumpUntil ([&] { return done.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; });

        ASSERT_EQ (done.wait_for (std::chrono::milliseconds (0)), std::future_status::ready) << "the box waited";
        const auto asked = done.get();
        EXPECT_EQ (asked.immediate, c.immediate);

        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (ui.boxes.size(), c.posted ? 1 : 0);
        EXPECT_EQ (*asked.later, c.later);
    }
}

// A worker that holds nothing still waits for the message thread's answer, as before.
TEST (PostingUserInteraction, AWorkerThatHoldsNothingStillGetsTheAnswer)
{
    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");

    auto done = std::async (std::launch::async, [] { return ask ("modal question", nullptr).immediate; });

    testenv::pumpUntil ([&] { return done.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; });

    ASSERT_EQ (done.wait_for (std::chrono::milliseconds (0)), std::future_status::ready);
    EXPECT_EQ (done.get(), 1);
    EXPECT_EQ (ui.boxes.size(), 1);
}
