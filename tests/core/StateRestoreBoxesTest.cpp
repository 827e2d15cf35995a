// Boxes that a restore asks for: the host's thread never waits for the message thread,
// and the box is shown by the message loop once the restore has returned.
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "support/HangWatchdog.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace
{
// Generator states whose chord progression is refused, with a box that says why.
const char* const refusedProgressions[] = {
    "mt:4;mb:4;data:N60,100:-1|n60:10|;",                    // a note before the first bar
    "mt:4;mb:4;tpq:96;data:N60,100:0|n60:786432|;",          // far longer than a progression may be
};

juce::MemoryBlock generatorState (const char* progression)
{
    juce::XmlElement state ("Generator");
    state.createNewChildElement ("chordProgression")->setAttribute ("midiFile", progression);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// The scripted seam, noting the thread each message box was shown on.
struct BoxThreads : testenv::ScriptedUserInteraction
{
    void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                              const juce::String& buttonText, juce::Component* owner) override
    {
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
        RecordingUserInteraction::showMessageBoxAsync (icon, title, message, buttonText, owner);
    }

    std::vector<bool> onMessageThread;
};

void expectOneRefusal (const BoxThreads& ui)
{
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Error");
    EXPECT_TRUE (ui.boxes[0].message.startsWith ("The chord progression ")) << ui.boxes[0].message;
    EXPECT_TRUE (ui.boxes[0].message.endsWith ("The generator was restored without it.")) << ui.boxes[0].message;
    ASSERT_EQ (ui.onMessageThread.size(), 1u);
    EXPECT_TRUE (ui.onMessageThread[0]);
}
}

// A host thread restores a state whose progression is refused. The restore holds the
// message thread still, so the box cannot be shown meanwhile: the restore returns without
// waiting for it, and the message thread shows it afterwards.
TEST (StateRestoreBoxes, ARestoreOnAHostThreadReturnsAndTheMessageThreadShowsItsBox)
{
    testenv::HangWatchdog watchdog ("a restore with a refused progression on a host thread");

    for (const auto* progression : refusedProgressions)
    {
        SCOPED_TRACE (progression);
        BoxThreads ui;
        ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "2" });
        const auto state = generatorState (progression);

        auto restored = std::async (std::launch::async, [&]
        {
            processor.setStateInformation (state.getData(), (int) state.getSize());
        });

        // The restore takes the message thread's lock: the loop must run meanwhile.
        testenv::pumpUntil ([&] { return restored.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; });

        ASSERT_EQ (restored.wait_for (std::chrono::milliseconds (0)), std::future_status::ready) << "the restore hangs";
        restored.get();

        EXPECT_TRUE (testenv::pumpUntil ([&] { return ! ui.boxes.isEmpty(); }));
        expectOneRefusal (ui);
    }
}

// On the message thread itself the box comes from the message loop after the restore,
// never from inside it.
TEST (StateRestoreBoxes, ARestoreOnTheMessageThreadShowsItsBoxAfterItHasReturned)
{
    for (const auto* progression : refusedProgressions)
    {
        SCOPED_TRACE (progression);
        BoxThreads ui;
        ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "2" });
        const auto state = generatorState (progression);

        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (ui.boxes.isEmpty());

        EXPECT_TRUE (testenv::pumpUntil ([&] { return ! ui.boxes.isEmpty(); }));
        expectOneRefusal (ui);
    }
}
