// Runs that start and stop while an instance plays on an audio thread, as a host plays it:
// the blocks that start and end them neither allocate nor free, and the files that come of
// them are the recorder's files, byte for byte.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "support/AudioThreadStandIn.h"
#include "support/EveryPatternPlaying.h"
#include "support/HostBuffers.h"
#include "support/ManualPlayHead.h"
#include "support/MessageRecorder.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
const int chord[] = { 60, 64, 67, 71 };

// The two ways a run begins and ends: the host's transport starts with a chord and stops
// while it is held; or, the host stopped, a chord comes after silence and is lifted, and
// the model's timer ends the run.
enum class RunKind
{
    transport,
    freeRunning
};

const char* nameOf (RunKind kind)
{
    return kind == RunKind::transport ? "transport" : "free-running";
}

// One instance as a host plays it: its buffers written before, its transport, and the
// model's clock, which moves with the blocks.
struct PlayedInstance
{
    PlayedInstance()
        : processor (std::make_unique<ArdentixAudioProcessor>()),
          model (processor->pluginModel),
          audio (2, blockSize)
    {
        // The model counted its last input event from the real clock at construction.
        nowMs = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        model.clock = [this] { return nowMs; };

        testenv::playEveryPattern (model);

        testenv::prepareHostBuffers (midi, audio);
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    ~PlayedInstance()
    {
        processor->releaseResources();
        processor->setPlayHead (nullptr);
        model.clock = nullptr;
    }

    // One block on the calling thread, inside the callback lock, with the chord struck or lifted.
    void block (bool chordOn = false, bool chordOff = false)
    {
        midi.clear();

        for (int note : chord)
        {
            if (chordOn)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (chordOff)
                midi.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), 0);
        }

        {
            const juce::ScopedLock sl (processor->getCallbackLock());
            processor->processBlock (audio, midi);
        }

        if (playHead.playing)
            playHead.ppq += blockSize * 120.0 / (sampleRate * 60.0);

        nowMs += blockSize * 1000.0 / sampleRate;
    }

    // The blocks of one run, from the one that starts it to a few after the one that ends it.
    // A host run stops 707 blocks in, about 40 ticks after the fourth bar line: the recording
    // is cut at that line.
    void playRun (RunKind kind)
    {
        playHead.playing = kind == RunKind::transport;
        playHead.ppq = 0.0;
        block (true);

        for (int b = 0; b < 706; ++b)
            block();

        if (kind == RunKind::transport)
            playHead.playing = false;

        block (false, kind == RunKind::freeRunning);

        for (int b = 0; b < 4; ++b)
            block();
    }

    // The message thread's part of a run's end: after silence the model's timer ends a
    // free-running run; then the file is finished.
    void endRunOnTheMessageThread (RunKind kind)
    {
        if (kind == RunKind::freeRunning)
        {
            nowMs += 2000.0;
            model.timerCallback();
        }

        auto& recorder = *model.midiFileRecorder;

        EXPECT_TRUE (testenv::pumpUntil ([&] { return recorder.isFinalized.load(); }));
    }

    // What the drag area does with a finished recording: writes it to a file and keeps the
    // file's path, inside the callback lock.
    void writeAsTheDragAreaDoes (int run)
    {
        auto& recorder = *model.midiFileRecorder;
        const auto file = testenv::homeFolder().getChildFile ("recorded-" + juce::String (run) + ".mid");
        {
            juce::FileOutputStream out (file);
            out.setPosition (0);
            out.truncate();
            ASSERT_TRUE (recorder.midiFile.writeTo (out, 1));
        }

        const juce::ScopedLock sl (processor->getCallbackLock());
        recorder.temporaryFiles.add (file);
        recorder.filePath = file.getFullPathName();
        recorder.isWritten = true;
    }

    std::unique_ptr<ArdentixAudioProcessor> processor;
    PluginModel& model;
    testenv::ManualPlayHead playHead { false };
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    double nowMs = 0.0;
};

juce::MemoryBlock bytesOf (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (file.writeTo (out, 1));
    return out.getMemoryBlock();
}

int noteOnsIn (const juce::MidiFile& file)
{
    int count = 0;

    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
            count += e->message.isNoteOn() ? 1 : 0;

    return count;
}
}

// Three runs of each kind; the file of each is written and dragged before the next starts.
// Nothing of the run before is freed by the block that starts the next, and nothing of the
// file is made by the block that ends a run.
TEST (RecordedRuns, StartsAndStopsNeitherAllocateNorFreeOnTheAudioThread)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "not counted in a build with a sanitizer";

    for (const auto kind : { RunKind::transport, RunKind::freeRunning })
    {
        testenv::AudioThreadStandIn audioThread;
        PlayedInstance instance;
        std::size_t allocated = 0, freed = 0;

        for (int run = 0; run < 3; ++run)
        {
            audioThread.run ([&]
            {
                // The first run warms what any first block meets.
                const bool counted = run > 0;

                if (counted)
                    allocations::startCounting();

                instance.playRun (kind);

                if (counted)
                {
                    allocated += allocations::stopCounting();
                    freed += allocations::countedFrees();
                }
            });

            instance.endRunOnTheMessageThread (kind);
            const auto& recorder = *instance.model.midiFileRecorder;
            ASSERT_TRUE (recorder.isFinalized.load()) << nameOf (kind) << " run " << run;
            ASSERT_GT (noteOnsIn (recorder.midiFile), 100) << nameOf (kind) << " run " << run;
            instance.writeAsTheDragAreaDoes (run);
        }

        EXPECT_EQ (allocated, 0u) << nameOf (kind) << ": allocations on the audio thread in two runs";
        EXPECT_EQ (freed, 0u) << nameOf (kind) << ": frees on the audio thread in two runs";
    }
}

// The file of each kind of run is the one the recorder made when it built its files inside
// the block that ended the run (kept in tests/data/recordings).
TEST (RecordedRuns, FinishedFilesAreTheRecordersFilesByteForByte)
{
    for (const auto kind : { RunKind::transport, RunKind::freeRunning })
    {
        testenv::AudioThreadStandIn audioThread;
        PlayedInstance instance;

        for (int run = 0; run < 2; ++run)
        {
            audioThread.run ([&] { instance.playRun (kind); });
            instance.endRunOnTheMessageThread (kind);
            ASSERT_TRUE (instance.model.midiFileRecorder->isFinalized.load()) << nameOf (kind) << " run " << run;

            const auto actual = bytesOf (instance.model.midiFileRecorder->midiFile);
            const auto expectedFile = testenv::dataFolder().getChildFile ("recordings")
                                          .getChildFile (juce::String (nameOf (kind)) + "-run.mid");
            juce::MemoryBlock expected;
            expectedFile.loadFileAsData (expected);

            if (actual != expected)
            {
                const auto written = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("tonalyx-" + expectedFile.getFileName());
                written.replaceWithData (actual.getData(), actual.getSize());
                ADD_FAILURE() << nameOf (kind) << " run " << run << ": " << actual.getSize() << " bytes differ from "
                              << expectedFile.getFullPathName() << " (" << expected.getSize() << " bytes); written to "
                              << written.getFullPathName();
            }
        }
    }
}

namespace
{
// Run number r: a note on every tick of 2000, each at velocity 1 + r % 100, ended at once
// by a note-off one tick later; the last one is still open when the run closes.
void recordRun (MidiFileRecorder& recorder, int r)
{
    recorder.startRecording (false, 0, 0);

    for (int tick = 0; tick < 2000; ++tick)
    {
        recorder.tickHasHappened (tick, 4, 4);
        recorder.addNoteOff (1, 36 + (tick + 47) % 48, 0.0);
        recorder.addNoteOn (1, 36 + tick % 48, 1 + r % 100, 0.0);
    }
}
}

// The audio thread ends a run and starts the next while this thread, the message thread,
// builds the files: a run that starts while the last one is built records into the other
// storage, a closed run that was not built yet is replaced, and the file offered in the end
// is the newest run's, whatever the timing. A host may also prepare again after a stop,
// on its own thread, while a file is built: that leaves the run being built alone.
TEST (RecordedRuns, ARunStartedWhileTheLastIsBuiltRecordsBesideIt)
{
    constexpr int runs = 24;

    for (const bool preparesAfterStops : { false, true })
    {
        SCOPED_TRACE (preparesAfterStops ? "prepared again after each stop" : "no preparing");
        MidiFileRecorder recorder ([] (juce::ActionBroadcaster&, ModelMessage) {}, 1 << 14);
        std::atomic<bool> done { false };

        std::thread audio ([&]
        {
            for (int r = 0; r < runs; ++r)
            {
                recordRun (recorder, r);
                recorder.closeRun();

                if (preparesAfterStops)
                    recorder.makeStorageResident();

                // Now and then long enough for the other thread to take the run and begin its file.
                for (int spin = 0; spin < (r % 4) * 20; ++spin)
                    std::this_thread::yield();
            }

            done = true;
        });

        while (! done.load())
            recorder.finishClosedRun();

        audio.join();
        recorder.finishClosedRun();
        ASSERT_TRUE (recorder.isFinalized.load());

        MidiFileRecorder alone ([] (juce::ActionBroadcaster&, ModelMessage) {}, 1 << 14);
        recordRun (alone, runs - 1);
        alone.finalize();
        EXPECT_EQ (bytesOf (recorder.midiFile), bytesOf (alone.midiFile));
        ASSERT_EQ (recorder.midiFile.getNumTracks(), 1);
        EXPECT_EQ (recorder.midiFile.getTrack (0)->getNumEvents(), alone.midiFile.getTrack (0)->getNumEvents());
    }
}
