#include "SynthBench.h"
#include "AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <fluidsynth.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "sound/SynthAudioSource.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int warmUpBlocks = 200;
constexpr int measuredBlocks = 4000;
constexpr int restrikeEveryBlocks = 86; // about one second: keeps the piano's twelve notes sounding
const int notes[12] = { 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76 };

struct Result
{
    double medianFraction = 0, meanFraction = 0, worstFraction = 0;
    double allocationsPerBlock = 0;
};

// One block: the note messages due at block b, then the rendering.
using NoteFn = std::function<void (int note, bool on)>;
using RenderFn = std::function<void()>;

Result runBlocks (const NoteFn& sendNote, const RenderFn& render)
{
    std::vector<double> seconds;
    seconds.reserve (measuredBlocks);
    std::size_t allocated = 0;
    const double blockSeconds = blockSize / sampleRate;

    for (int b = 0; b < warmUpBlocks + measuredBlocks; ++b)
    {
        const bool measured = b >= warmUpBlocks;
        if (measured)
            allocations::startCounting();

        const auto start = juce::Time::getHighResolutionTicks();

        if (b % restrikeEveryBlocks == 0)
        {
            for (int note : notes)
            {
                if (b > 0)
                    sendNote (note, false);
                sendNote (note, true);
            }
        }

        render();
        const auto end = juce::Time::getHighResolutionTicks();

        if (measured)
        {
            allocated += allocations::stopCounting();
            seconds.push_back (juce::Time::highResolutionTicksToSeconds (end - start));
        }
    }

    std::sort (seconds.begin(), seconds.end());
    double sum = 0.0;
    for (double s : seconds)
        sum += s;

    Result r;
    r.medianFraction = seconds[seconds.size() / 2] / blockSeconds;
    r.meanFraction = sum / (double) seconds.size() / blockSeconds;
    r.worstFraction = seconds.back() / blockSeconds;
    r.allocationsPerBlock = (double) allocated / (double) measuredBlocks;
    return r;
}

// Blocks run on a thread of their own, as in a host.
Result runOnAudioThread (const NoteFn& sendNote, const RenderFn& render)
{
    Result result;
    std::thread audio ([&] { result = runBlocks (sendNote, render); });
    audio.join();
    return result;
}

Result runPreview (SynthAudioSource& synth)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    // The core queues each note message into the collector, stamped now.
    auto sendNote = [&] (int note, bool on)
    {
        auto message = on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                          : juce::MidiMessage::noteOff (1, note, (juce::uint8) 0);
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        synth.midiCollector.addMessageToQueue (message);
    };

    auto render = [&] { synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSize)); };
    return runOnAudioThread (sendNote, render);
}

Result runFluidSynthAlone (const juce::File& font)
{
    auto* settings = new_fluid_settings();
    auto* fluid = new_fluid_synth (settings);
    fluid_synth_set_polyphony (fluid, 256);
    fluid_synth_sfload (fluid, font.getFullPathName().toRawUTF8(), 1);
    fluid_synth_set_gain (fluid, 1.0f);
    fluid_synth_program_change (fluid, 1, 0);

    std::vector<float> left (blockSize), right (blockSize);

    auto sendNote = [&] (int note, bool on)
    {
        if (on)
        {
            fluid_synth_cc (fluid, 1, 1, 0);
            fluid_synth_noteon (fluid, 1, note, 100);
        }
        else
        {
            fluid_synth_noteoff (fluid, 1, note);
        }
    };

    auto render = [&] { fluid_synth_write_float (fluid, blockSize, left.data(), 0, 1, right.data(), 0, 1); };
    auto result = runOnAudioThread (sendNote, render);

    delete_fluid_synth (fluid);
    delete_fluid_settings (settings);
    return result;
}

void print (const char* name, const Result& r)
{
    std::printf ("%-44s median %.5f  mean %.5f  worst %.5f of real time; %.2f allocations per block\n",
                 name, r.medianFraction, r.meanFraction, r.worstFraction, r.allocationsPerBlock);
}
}

void runSynthBenchmarks()
{
    std::printf ("preview synthesiser at %.0f Hz, %d-sample blocks, 12 notes struck again every %d blocks, "
                 "%d measured blocks after %d warm-up blocks\n",
                 sampleRate, blockSize, restrikeEveryBlocks, measuredBlocks, warmUpBlocks);

    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tonalyx-synth-bench", "", false);
    const SoundFontFolders folders { base.getChildFile ("user"), base.getChildFile ("shared") };
    const auto piano = folders.userSoundsFolder().getChildFile ("Grand Piano.sf2");
    folders.userSoundsFolder().createDirectory();
    const bool haveFont = juce::File ("/usr/share/sounds/sf2/TimGM6mb.sf2").copyFileTo (piano);

    {
        SynthAudioSource synth (folders);
        synth.prepareToPlay (blockSize, sampleRate);
        synth.setSoundNumber (2);
        print ("preview, sine, 12 voices:", runPreview (synth));
    }

    if (haveFont)
    {
        SynthAudioSource synth (folders);
        synth.prepareToPlay (blockSize, sampleRate);
        synth.setSoundNumber (3);
        print ("preview, sound font \"Grand Piano\", 12 notes:", runPreview (synth));
        print ("FluidSynth write_float alone (floor):", runFluidSynthAlone (piano));
    }
    else
    {
        std::printf ("no General MIDI sound font at /usr/share/sounds/sf2: sound-font figures skipped\n");
    }

    base.deleteRecursively();
}
