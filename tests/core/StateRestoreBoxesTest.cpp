// Boxes that a restore asks for: the host's thread never waits for the message thread,
// and the box is shown by the message loop once the restore has returned.
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "core/StateRestoreRefusals.h"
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

//==============================================================================
// A block that cannot be read as a state at all is refused as a whole, as a state of
// another kind is: one line in the log, one box, and the instance keeps its state.

namespace
{
struct LogLines : juce::Logger
{
    LogLines() { juce::Logger::setCurrentLogger (this); }
    ~LogLines() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};

juce::MemoryBlock stateOf (ArdentixAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
}

TEST (StateRestoreBoxes, AnUnreadableStateIsRefusedInALineAndABoxAndChangesNothing)
{
    for (const char* flavour : { "1", "2" })
    {
        SCOPED_TRACE (flavour);
        BoxThreads ui;
        LogLines log;
        ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", flavour });
        const auto before = stateOf (processor);
        const auto size = juce::String ((int) before.getSize());
        const auto half = juce::String ((int) before.getSize() / 2);

        juce::MemoryBlock junk (64);
        juce::Random (7).fillBitsRandomly (junk.getData(), junk.getSize());
        auto longer = before;
        longer.append ("\0\0\0", 3);
        auto notXml = before;
        static_cast<char*> (notXml.getData())[8] = '{';

        const std::vector<std::pair<juce::MemoryBlock, juce::String>> forms {
            { {}, "is empty" },
            { junk, "is not a saved state (64 bytes without a state's mark)" },
            { juce::MemoryBlock (before.getData(), before.getSize() / 2), "is cut short (" + half + " of its " + size + " bytes)" },
            { longer, "is broken (" + juce::String ((int) longer.getSize()) + " bytes, where its header gives " + size
                          + " ending in a zero byte)" },
            { notXml, "holds text that is not plain XML in UTF-8" },
        };

        for (const auto& [bytes, why] : forms)
        {
            SCOPED_TRACE (why);
            ui.boxes.clear();
            log.lines.clear();

            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());

            const auto said = "The state " + why + "; nothing was restored.";
            ASSERT_TRUE (testenv::pumpUntil ([&] { return ! ui.boxes.isEmpty(); }));
            ASSERT_EQ (ui.boxes.size(), 1);
            EXPECT_EQ (ui.boxes[0].message, said);
            EXPECT_EQ (log.lines, juce::StringArray (StateRestoreRefusals::logPrefix + said));
            EXPECT_EQ (stateOf (processor), before);
        }
    }
}
