/*
 * Tests Tools::showOkCancelBox, Tools::showThreeButtonBox and AlertWindowInfo against
 * testenv::ScriptedUserInteraction, which answers each box with a queued button press or a close
 * and records every box it shows, with its kind, buttons, owner and modality. Answers are queued
 * before the call so they are ready when the box appears. A two-button box gives 1 for its first
 * button and 0 for the second or a close; a three-button box gives 1, 2, and 0 for the third or a
 * close. With a callback the call returns at once and the answer arrives once the message loop
 * runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/Tools.h"

using testenv::ScriptedUserInteraction;

namespace
{
bool okCancel (juce::Component* owner = nullptr, const juce::String& first = "Yes", const juce::String& second = "No")
{
    return Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Saving files", "Save?", first, second, owner, nullptr);
}

int threeButtons (juce::Component* owner = nullptr)
{
    return Tools::showThreeButtonBox (juce::MessageBoxIconType::NoIcon, "Overwriting files", "What now?",
                                      "Always overwrite", "Never overwrite", "Ask me for each file", owner);
}
}

TEST (ToolsBoxes, ResultOfEachButton)
{
    struct Case
    {
        int buttons;
        juce::String pressed;   // "" closes the box (escape)
        int expected;
    };

    const Case cases[] = {
        { 2, "Yes", 1 }, { 2, "No", 0 }, { 2, "", 0 },
        { 3, "Always overwrite", 1 }, { 3, "Never overwrite", 2 }, { 3, "Ask me for each file", 0 }, { 3, "", 0 },
    };

    for (const auto& c : cases)
    {
        ScriptedUserInteraction ui;
        if (c.pressed.isEmpty())
            ui.closeBox();
        else
            ui.answerBox (c.pressed);

        // The third button and a close both give 0, so a caller cannot tell them apart by the
        // result.
        const int result = c.buttons == 2 ? (okCancel() ? 1 : 0) : threeButtons();
        EXPECT_EQ (result, c.expected) << c.buttons << " buttons, pressed '" << c.pressed << "'";

        ASSERT_EQ (ui.boxes.size(), 1);
        EXPECT_TRUE (ui.boxes[0].modal);
        EXPECT_EQ (ui.boxes[0].kind, "question");
        EXPECT_EQ (ui.boxes[0].buttons.size(), c.buttons);
    }
}

TEST (ToolsBoxes, EmptyButtonTextsGetDefaults)
{
    ScriptedUserInteraction ui;
    ui.answerBox ("OK");
    ui.answerBox ("No");

    // Empty button texts are replaced by "OK" and "Cancel" for two buttons and by "Yes", "No" and
    // "Cancel" for three; "No" is the second button, hence 2.
    EXPECT_TRUE (okCancel (nullptr, {}, {}));
    EXPECT_EQ (Tools::showThreeButtonBox (juce::MessageBoxIconType::NoIcon, "t", "m", {}, {}, {}, nullptr), 2);

    ASSERT_EQ (ui.boxes.size(), 2);
    EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ({ "OK", "Cancel" }));
    EXPECT_EQ (ui.boxes[1].buttons, juce::StringArray ({ "Yes", "No", "Cancel" }));
    EXPECT_EQ (ui.unansweredBoxes, 0);
}

TEST (ToolsBoxes, BoxIsShownInItsOwnerWhileTheOwnerLives)
{
    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    ui.answerBox ("Yes");

    auto owner = std::make_unique<juce::Component>();
    EXPECT_TRUE (okCancel (owner.get()));
    EXPECT_EQ (ui.boxes[0].owner, owner.get());

    // The record refers to its owner weakly: a deleted owner leaves a box of its own.
    AlertWindowInfo info ("t", "m", owner.get(), juce::MessageBoxIconType::NoIcon, 2, nullptr, true);
    info.firstButtonText = "Yes";
    info.secondButtonText = "No";
    owner.reset();
    info.show();

    EXPECT_EQ (ui.boxes[1].owner, nullptr);
    EXPECT_EQ (info.result, 1);
}

TEST (ToolsBoxes, WithACallbackTheCallReturnsBeforeTheAnswer)
{
    for (auto pressed : { juce::String ("Yes"), juce::String ("No") })
    {
        ScriptedUserInteraction ui;
        ui.answerBox (pressed);
        int received = -1;

        const bool returned = Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "t", "m", "Yes", "No", nullptr,
                                                      juce::ModalCallbackFunction::create ([&] (int r) { received = r; }));
        // With a callback the call returns false before any answer, and the box is not modal; the
        // callback only runs once pumpUntil lets the message loop work.
        EXPECT_FALSE (returned);
        EXPECT_EQ (received, -1);
        EXPECT_FALSE (ui.boxes[0].modal);

        EXPECT_TRUE (testenv::pumpUntil ([&] { return received != -1; }));
        EXPECT_EQ (received, pressed == "Yes" ? 1 : 0);
    }
}

TEST (ToolsBoxes, NativeAlertWindowsShowThePlatformButtons)
{
    ScriptedUserInteraction ui;
    ui.nativeAlertWindows = true;
    ui.answerBox ("OK");
    ui.answerBox ("No");

    EXPECT_TRUE (okCancel());
    EXPECT_EQ (threeButtons(), 2);

    ASSERT_EQ (ui.boxes.size(), 2);
    EXPECT_EQ (ui.boxes[0].kind, "native");
    EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ({ "OK", "Cancel" }));
    EXPECT_EQ (ui.boxes[1].buttons, juce::StringArray ({ "Yes", "No", "Cancel" }));
}

TEST (ToolsBoxes, ACallFromAnotherThreadWaitsForTheMessageThread)
{
    ScriptedUserInteraction ui;
    ui.answerBox ("Never overwrite");

    std::atomic<int> result { -1 };
    // The worker blocks in threeButtons while this thread pumps messages; the box is shown and
    // answered on the message thread, and only then does the worker get its result.
    std::thread worker ([&] { result = threeButtons(); });

    EXPECT_TRUE (testenv::pumpUntil ([&] { return result.load() != -1; }));

    worker.join();
    EXPECT_EQ (result.load(), 2);
    EXPECT_EQ (ui.boxes.size(), 1);
}
