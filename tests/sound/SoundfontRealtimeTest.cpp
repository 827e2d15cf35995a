#include "sound/SoundTestFixture.h"
#include <atomic>
#include <thread>
#include <vector>

using namespace soundtest;

namespace
{
using SoundfontRealtime = SoundFixture;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

struct BlockRecord
{
    double start = 0, end = 0;
    double level = 0;
};

// Renders 512-sample stereo blocks on its own thread until stopped, recording each call.
class RenderThread
{
public:
    explicit RenderThread (SynthAudioSource& s) : synth (s)
    {
        records.reserve (200000);
        thread = std::thread ([this] { run(); });
    }

    ~RenderThread() { stop(); }

    void stop()
    {
        keepGoing = false;
        if (thread.joinable())
            thread.join();
    }

    // Waits until n more blocks have been rendered (giving up after half a minute).
    void waitForBlocks (int n)
    {
        const int target = rendered.load() + n;
        const double deadline = nowMs() + 30000.0;

        while (rendered.load() < target && nowMs() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::vector<BlockRecord> records;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);

        while (keepGoing && records.size() < records.capacity())
        {
            BlockRecord r;
            r.start = nowMs();
            synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 512));
            r.end = nowMs();
            r.level = rms (buffer.getReadPointer (0), 512);
            records.push_back (r);
            ++rendered;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    SynthAudioSource& synth;
    std::atomic<bool> keepGoing { true };
    std::atomic<int> rendered { 0 };
    std::thread thread;
};
}

namespace
{
struct LoadAttempt
{
    double loadTime = 0, longestBlock = 0;
    int blocksDuringLoad = 0, quietBlocksDuringLoad = 0;
    int blocksAfterLoad = 0, loudBlocksAfterLoad = 0;
    bool playsNewFont = false;
};

// Plays a sine note, then switches to the named font while another thread renders.
LoadAttempt loadWhileRendering (const SoundFontFolders& folders, const juce::String& fontName)
{
    LoadAttempt a;
    SynthAudioSource synth (folders);
    synth.prepareToPlay (512, 44100.0);
    synth.setSoundNumber (2);
    queue (synth, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    renderBlocks (synth, 2, 512, 8192);

    RenderThread renderer (synth);
    renderer.waitForBlocks (10);

    const double loadStart = nowMs();
    synth.soundName = fontName;
    synth.setUsingSoundFontSound();
    const double loadEnd = nowMs();

    renderer.waitForBlocks (20);
    const double noteTime = nowMs();
    queue (synth, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    renderer.waitForBlocks (10);
    renderer.stop();

    a.loadTime = loadEnd - loadStart;
    int blocksSinceLoad = 0;

    for (auto& r : renderer.records)
    {
        if (r.end > loadStart && r.start < loadEnd)
            a.longestBlock = juce::jmax (a.longestBlock, r.end - r.start);

        if (r.start >= loadStart && r.end <= loadEnd)
        {
            ++a.blocksDuringLoad;
            a.quietBlocksDuringLoad += r.level < 0.05 ? 1 : 0; // the sine is at about 0.08
        }

        // (The first blocks after the switch carry the high-pass filter's decay.)
        if (r.start > loadEnd && r.end < noteTime && ++blocksSinceLoad > 3)
        {
            ++a.blocksAfterLoad;
            a.loudBlocksAfterLoad += r.level >= 1.0e-4 ? 1 : 0;
        }
    }

    auto audio = renderBlocks (synth, 2, 512, 16384);
    a.playsNewFont = synth.soundfontSource.getFontFile().getFileName() == fontName + ".sf2"
                  && std::abs (estimateFrequency (audio.getReadPointer (0, 4096), 8192, 44100.0) - 440.0) < 1.5;
    return a;
}
}

TEST_F (SoundfontRealtime, LoadingALargeFontNeverHoldsUpRenderingWhichKeepsThePreviousSound)
{
    SineFontOptions large;
    large.numFrames = 48'000'000; // about 96 MB of samples
    auto file = addSineFont ("Large.sf2", false, large);

    // A render call that waited for the load would last most of the load: each call is
    // measured against the load itself, in the same run. Other work on the machine can
    // stall a thread now and then, so one of three attempts must be clean.
    LoadAttempt a;

    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        const auto name = "Large" + juce::String (attempt);
        ASSERT_TRUE (file.createSymbolicLink (base.userSounds().getChildFile (name + ".sf2"), true));
        a = loadWhileRendering (base.folders(), name);

        if (a.longestBlock < a.loadTime / 4.0 && a.blocksDuringLoad > 10)
            break;
    }

    ASSERT_GT (a.loadTime, 30.0) << "the font loads too fast to show anything";
    EXPECT_LT (a.longestBlock, a.loadTime / 4.0) << "load took " << a.loadTime << " ms";
    EXPECT_GT (a.blocksDuringLoad, 10);
    EXPECT_EQ (a.quietBlocksDuringLoad, 0) << "the sine stopped while the font loaded";
    EXPECT_GT (a.blocksAfterLoad, 5);
    EXPECT_EQ (a.loudBlocksAfterLoad, 0) << "the new font has no note until one is sent";
    EXPECT_TRUE (a.playsNewFont);
}

TEST_F (SoundfontRealtime, FirstFontLoadFromOffRendersSilenceUntilReady)
{
    SineFontOptions large;
    large.numFrames = 16'000'000;
    addSineFont ("Large.sf2", false, large);

    auto synth = makeSynth();
    RenderThread renderer (*synth);
    renderer.waitForBlocks (10);

    synth->soundName = "Large";
    synth->setSoundNumber (1);
    const double loadEnd = nowMs();
    renderer.waitForBlocks (10);
    renderer.stop();

    int beforeReady = 0;

    for (auto& r : renderer.records)
    {
        if (r.end < loadEnd)
        {
            ++beforeReady;
            EXPECT_EQ (r.level, 0.0);
        }
        else
        {
            EXPECT_LT (r.level, 1.0e-6); // the font has no note
        }
    }

    EXPECT_GT (beforeReady, 10);

    EXPECT_EQ (synth->soundMode.load(), 3);
}

TEST_F (SoundfontRealtime, SwitchingSoundsWhileNotesPlayOnAnotherThreadLeavesNoHangingNote)
{
    addSineFont ("A.sf2");
    addSineFont ("B.sf2");
    auto synth = makeSynth();
    synth->soundName = "A";
    synth->setSoundNumber (3);

    // The audio thread plays and releases notes as the core does, queuing into the collector.
    std::atomic<bool> keepGoing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        int block = 0;

        while (keepGoing)
        {
            const int note = 60 + block % 12;
            queue (*synth, juce::MidiMessage::noteOn (1, note, (juce::uint8) 90));
            synth->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 256));
            queue (*synth, juce::MidiMessage::noteOff (1, note, (juce::uint8) 0));
            synth->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 256));
            ++block;
        }
    });

    const char* fonts[] = { "A", "B" };

    for (int i = 0; i < 300; ++i)
    {
        switch (i % 4)
        {
            case 0: synth->soundName = fonts[(i / 4) % 2]; synth->setUsingSoundFontSound(); break;
            case 1: synth->setSoundNumber (0); break;
            case 2: synth->setSoundNumber (2); break;
            default: synth->setSoundNumber (3); break;
        }

        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    keepGoing = false;
    audio.join();

    // Every note-on had its note-off: after the tails, both fonts are still.
    for (const char* name : fonts)
    {
        synth->soundName = name;
        synth->setUsingSoundFontSound();
        auto out = renderBlocks (*synth, 2, 512, 2 * 44100);
        EXPECT_EQ (activeFontVoices (*synth), 0) << name;
        EXPECT_LT (rmsOf (out, 0, out.getNumSamples() - 22050, 22050), 1.0e-4) << name;
    }
}
