// The message thread hands files to the preview players while another thread ticks them as
// the audio thread does. Run under ThreadSanitizer to see the hand-over race free.
#include <gtest/gtest.h>

#include "PreviewTestSupport.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "sound/SynthAudioSource.h"

#include <array>
#include <atomic>
#include <thread>

using namespace previewtest;

namespace
{
// What a listener of the players' output can check: channel 1, three bytes, no note-off
// without its note-on, no note left sounding at the end.
struct OutputCheck
{
    void take (const juce::Array<juce::MidiMessage>& messages)
    {
        for (const auto& m : messages)
        {
            if (m.getRawDataSize() != 3 || m.getChannel() != 1)
                ++faults;
            else if (m.isNoteOn())
                ++sounding[(size_t) m.getNoteNumber()];
            else if (m.isNoteOff() && --sounding[(size_t) m.getNoteNumber()] < 0)
                ++faults;
        }
    }

    int stillSounding() const
    {
        int n = 0;
        for (int s : sounding)
            n += s;
        return n;
    }

    std::array<int, 128> sounding {};
    int faults = 0;
};

juce::MidiFile variedFile (int seed)
{
    juce::Random random (seed);
    juce::MidiMessageSequence track;
    const int numNotes = random.nextInt (40);
    for (int i = 0; i < numNotes; ++i)
    {
        const double start = random.nextInt (400);
        const int note = 40 + random.nextInt (40);
        track.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), note, (juce::uint8) (1 + random.nextInt (126))), start);
        track.addEvent (juce::MidiMessage::noteOff (1 + random.nextInt (16), note), start + random.nextInt (200));
    }
    track.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    if (seed % 7 != 0)
        file.addTrack (track);
    return file;
}
}

TEST (PreviewPlayersConcurrency, FilesHandedOverWhileTheAudioThreadTicks)
{
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    auto& generator = *model.generatorModel;
    auto& tile = *generator.generatorMidiPlayer;
    auto& daw = generator.dawSyncedMidiFilePlayer;
    auto& synth = *model.synthAudioSource;
    synth.prepareToPlay (256, 44100.0);
    synth.setSoundNumber (2);

    std::atomic<bool> running { true };
    OutputCheck tileCheck, dawCheck;
    std::atomic<int> ticks { 0 };

    std::thread audio ([&]
    {
        auto messages = tickStorage();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::int64 count = 0;

        while (running.load())
        {
            messages.clearQuick();
            tile.advanceOneTick (messages);
            tileCheck.take (messages);

            messages.clearQuick();
            daw.newTickHasHappened (count, count, count % 5000 < 4000, nullptr, 0.0, -1000, messages);
            dawCheck.take (messages);

            if (count % 1000 == 999)
                tile.requestStopFromAudioThread();
            if (count % 16 == 0)
                synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 256));

            ++count;
            ++ticks;
        }

        // The message thread is done: the last requests are taken and every note ends.
        for (int i = 0; i < 3; ++i)
        {
            messages.clearQuick();
            tile.advanceOneTick (messages);
            tileCheck.take (messages);
            messages.clearQuick();
            daw.newTickHasHappened (count, count, true, nullptr, 0.0, -1000, messages);
            dawCheck.take (messages);
            ++count;
        }
    });

    // At least 1500 hand-overs, and on until the audio thread has ticked through many of them
    // (it may start late on a busy machine).
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;
    for (int i = 0; i < 1500 || (ticks.load() < 5000 && juce::Time::getMillisecondCounter() < giveUpAt); ++i)
    {
        generator.setMidiFileForDawPlay (variedFile (i), i % 3 == 0 ? -1 : 96 * (i % 5), i % 2 == 0 ? "tvl_Bass" : "", 0.5f + (float) (i % 4) * 0.1f);
        tile.setMidiFile (variedFile (i + 7), i % 4 == 0 ? 0 : 100);
        tile.play (nullptr);
        if (i % 10 == 0)
            tile.stop();
        if (i % 50 == 0)
            model.deliverQueuedMessages();
        std::this_thread::yield();
    }

    generator.cleanUpPlayback();
    running = false;
    audio.join();

    EXPECT_GT (ticks.load(), 1000);
    EXPECT_EQ (tileCheck.faults, 0);
    EXPECT_EQ (dawCheck.faults, 0);
    EXPECT_EQ (tileCheck.stillSounding(), 0);
    EXPECT_EQ (dawCheck.stillSounding(), 0);
    EXPECT_EQ (tile.playState.load(), 2);
    EXPECT_EQ (daw.loopLength.load(), 0);
}
