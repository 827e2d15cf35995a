#include <gtest/gtest.h>
#include <thread>

#include "PreviewTestSupport.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/GeneratorMidiPlayer.h"
#include "support/MessageRecorder.h"

using namespace previewtest;

namespace
{
// Remembers what the player showed at each notification.
struct StateListener : juce::ChangeListener
{
    explicit StateListener (GeneratorMidiPlayer& p) : player (p) {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        states.push_back (player.playState.load());
        positions.push_back (player.position.load());
    }

    GeneratorMidiPlayer& player;
    std::vector<int> states, positions;
};

class GeneratorMidiPlayerTest : public ::testing::Test
{
protected:
    Bytes tick()
    {
        messages.clearQuick();
        player.advanceOneTick (messages);
        return bytesOf (messages);
    }

    std::vector<Bytes> ticks (int n)
    {
        std::vector<Bytes> result;
        for (int i = 0; i < n; ++i)
            result.push_back (tick());
        return result;
    }

    PluginModel model { BuildConfig { "Tonalyx", "2" } };
    GeneratorModel& generator = *model.generatorModel;
    GeneratorMidiPlayer& player = *generator.generatorMidiPlayer;
    juce::Array<juce::MidiMessage> messages = tickStorage();
};
}

TEST_F (GeneratorMidiPlayerTest, PlaysNotesOnChannelOneFromTheFirstTickOfPlay)
{
    player.setMidiFile (fileOf ({ { 0, on (3, 60, 90) }, { 0, on (10, 36) }, { 1, juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0) },
                                  { 1, off (10, 36) }, { 2, off (3, 61) }, { 2, juce::MidiMessage::pitchWheel (3, 0) } }), 96);
    EXPECT_EQ (player.loopLength.load(), 96);
    EXPECT_EQ (player.playState.load(), -2);

    player.play (nullptr);
    EXPECT_EQ (player.playState.load(), -1);

    const auto sent = ticks (3);
    EXPECT_EQ (player.playState.load(), 1);
    EXPECT_EQ (sent[0], (Bytes { { 0x90, 60, 90 } }));   // channel 10 skipped
    EXPECT_EQ (sent[1], (Bytes { { 0x80, 60, 0 } }));    // velocity-0 note-on ends the note
    EXPECT_EQ (sent[2], Bytes {});                       // unheld note-off, pitch bend: not played
    EXPECT_EQ (player.position.load(), 3);
}

TEST_F (GeneratorMidiPlayerTest, LoopEndAndStopReleaseTheHeldNotes)
{
    player.setMidiFile (fileOf ({ { 0, on (1, 60) }, { 1, on (1, 64) }, { 1, on (1, 64) }, { 2, off (1, 64) } }), 96);
    player.play (nullptr);
    ticks (3);
    ASSERT_EQ (player.getHeldNotes().size(), 2);

    for (const auto& s : ticks (93))
        EXPECT_EQ (s, Bytes {});

    // position 96: back to 0, the held notes go off, and tick 0 plays again
    EXPECT_EQ (tick(), (Bytes { { 0x80, 60, 0 }, { 0x80, 64, 0 }, { 0x90, 60, 100 } }));
    EXPECT_EQ (player.position.load(), 1);

    player.stop();
    EXPECT_EQ (player.playState.load(), -2);
    EXPECT_EQ (player.position.load(), 0);
    EXPECT_EQ (tick(), (Bytes { { 0x80, 60, 0 } }));
    EXPECT_EQ (player.playState.load(), 2);
    EXPECT_EQ (ticks (50), std::vector<Bytes> (50));
    EXPECT_EQ (player.position.load(), 0);

    // Without a listener play resumes from the position that stop left: 0.
    player.play (nullptr);
    EXPECT_EQ (tick(), (Bytes { { 0x90, 60, 100 } }));
}

TEST_F (GeneratorMidiPlayerTest, FileWithoutTracksPlaysNothing)
{
    player.setMidiFile (juce::MidiFile(), 0);
    EXPECT_EQ (player.loopLength.load(), 0);
    player.play (nullptr);
    EXPECT_EQ (ticks (500), std::vector<Bytes> (500));
    EXPECT_EQ (player.playState.load(), 1);
}

TEST_F (GeneratorMidiPlayerTest, NewFileWhilePlayingStopsAndReleasesAtTheNextTick)
{
    player.setMidiFile (fileOf ({ { 0, on (1, 60) } }), 96);
    player.play (nullptr);
    ticks (10);

    player.setMidiFile (fileOf ({ { 0, on (1, 72) } }), 96);
    EXPECT_EQ (player.playState.load(), -2);
    EXPECT_EQ (tick(), (Bytes { { 0x80, 60, 0 } }));
    EXPECT_EQ (player.playState.load(), 2);

    player.play (nullptr);
    EXPECT_EQ (tick(), (Bytes { { 0x90, 72, 100 } }));
}

TEST_F (GeneratorMidiPlayerTest, ATickThatSeesTheOldStateWithANewTrackPlaysNothingOfEither)
{
    player.setMidiFile (fileOf ({ { 0, on (1, 60) } }), 96);
    player.play (nullptr);
    EXPECT_EQ (tick(), (Bytes { { 0x90, 60, 100 } }));

    // The audio thread read "playing" just before the message thread gave a new file and
    // asked to play it: that tick sees the new track with the old state.
    player.setMidiFile (fileOf ({ { 0, on (1, 72) } }), 96);
    player.play (nullptr);
    player.playState = 1;
    EXPECT_EQ (tick(), (Bytes { { 0x80, 60, 0 } }));

    // The play request then starts the new file from its beginning, once.
    player.playState = -1;
    EXPECT_EQ (tick(), (Bytes { { 0x90, 72, 100 } }));
    EXPECT_EQ (ticks (95), std::vector<Bytes> (95));
}

TEST_F (GeneratorMidiPlayerTest, ListenersHearEveryChangeOnlyWhileMessagesAreEnabled)
{
    StateListener first (player), second (player);
    player.setMidiFile (fileOf ({ { 0, on (1, 60) } }), 96);

    player.play (&first);
    EXPECT_EQ (player.currentListener, &first);
    EXPECT_EQ (first.states, (std::vector<int> { -1 }));

    player.setMidiFile (fileOf ({ { 0, on (1, 62) } }), 0);   // listeners stay attached
    EXPECT_EQ (first.states, (std::vector<int> { -1, -2, -2 }));

    // Another listener takes over: the first hears the stop, the second only its play.
    player.play (&second);
    EXPECT_EQ (first.states, (std::vector<int> { -1, -2, -2, -2 }));
    EXPECT_EQ (second.states, (std::vector<int> { -1 }));
    EXPECT_EQ (player.currentListener, &second);

    player.stop();
    EXPECT_EQ (second.states, (std::vector<int> { -1, -2 }));
    EXPECT_EQ (player.currentListener, &second);               // kept, though detached

    player.play (nullptr);
    EXPECT_EQ (second.states.size(), 2u);                      // nobody attached any more

    generator.messagesEnabled = false;
    player.play (&first);
    player.stop();
    EXPECT_EQ (first.states.size(), 4u);
    EXPECT_EQ (player.playState.load(), -2);
}

// An all-notes-off on the audio thread asks for the stop; the listener hears of it later,
// on the message thread.
TEST (GeneratorMidiPlayerStop, AllNotesOffStopsAndTellsTheListenerOnTheMessageThread)
{
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    auto& player = *model.generatorModel->generatorMidiPlayer;
    StateListener listener (player);
    auto messages = tickStorage();

    player.setMidiFile (fileOf ({ { 0, on (1, 60) } }), 96);
    player.play (&listener);
    player.advanceOneTick (messages);
    ASSERT_EQ (player.playState.load(), 1);

    std::thread audio ([&] { player.requestStopFromAudioThread(); });
    audio.join();

    EXPECT_EQ (player.playState.load(), -2);
    EXPECT_EQ (listener.states, (std::vector<int> { -1 }));    // nothing yet

    model.deliverQueuedMessages();
    EXPECT_TRUE (testenv::pumpUntil ([&] { return listener.states.size() >= 2; }));
    EXPECT_EQ (listener.states, (std::vector<int> { -1, -2 }));

    messages.clearQuick();
    player.advanceOneTick (messages);
    EXPECT_EQ (bytesOf (messages), (Bytes { { 0x80, 60, 0 } }));
    EXPECT_EQ (player.playState.load(), 2);

    // A stopped player is left alone, and the listener was detached.
    player.requestStopFromAudioThread();
    EXPECT_EQ (player.playState.load(), 2);
    player.play (nullptr);
    EXPECT_EQ (listener.states.size(), 2u);
}
