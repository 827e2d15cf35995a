#include "ProcessBlockBench.h"
#include "AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double bpm = 120.0;
constexpr int warmUpBlocks = 400;
constexpr int measuredBlocks = 4000;

// A host transport that plays from bar 1 and moves one block per call.
class BenchPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / sampleRate);
        info.setPpqPosition ((double) samplePosition * bpm / (60.0 * sampleRate));
        info.setPpqPositionOfLastBarStart (std::floor (*info.getPpqPosition() / 4.0) * 4.0);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 samplePosition = 0;
};

// The floor: a plug-in that leaves the MIDI as it is and makes no sound.
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor()
        : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}
    const juce::String getName() const override { return "PassThrough"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

struct Result
{
    double medianFraction = 0.0, meanFraction = 0.0, worstFraction = 0.0;
    double allocationsPerBlock = 0.0;
    long long midiOut = 0;
};

Result runBlocks (juce::AudioProcessor& processor)
{
    BenchPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    std::vector<double> seconds;
    seconds.reserve (measuredBlocks);
    Result result;

    const double blockSeconds = blockSize / sampleRate;
    std::size_t allocated = 0;

    for (int b = 0; b < warmUpBlocks + measuredBlocks; ++b)
    {
        midi.clear();
        if (b == 0)
            for (int note : { 60, 64, 67, 71 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        const bool measured = b >= warmUpBlocks;
        if (measured)
            allocations::startCounting();

        const auto start = juce::Time::getHighResolutionTicks();
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (audio, midi);
        }
        const auto end = juce::Time::getHighResolutionTicks();

        if (measured)
        {
            allocated += allocations::stopCounting();
            seconds.push_back (juce::Time::highResolutionTicksToSeconds (end - start));
            result.midiOut += midi.getNumEvents();
        }

        playHead.samplePosition += blockSize;
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);

    std::sort (seconds.begin(), seconds.end());
    double sum = 0.0;
    for (double s : seconds)
        sum += s;

    result.medianFraction = seconds[seconds.size() / 2] / blockSeconds;
    result.meanFraction = sum / (double) seconds.size() / blockSeconds;
    result.worstFraction = seconds.back() / blockSeconds;
    result.allocationsPerBlock = (double) allocated / (double) measuredBlocks;
    return result;
}

// Blocks run on a thread of their own, as in a host, while this thread serves as the
// message thread.
Result run (juce::AudioProcessor& processor)
{
    Result result;
    std::atomic<bool> done { false };
    std::thread audio ([&] { result = runBlocks (processor); done = true; });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    audio.join();
    return result;
}

void setUpFullPage (ArdentixAudioProcessor& processor)
{
    auto& model = processor.pluginModel;
    model.synthAudioSource->setSoundNumber (0); // the preview synthesiser stays silent
    auto* page = model.pages[0];
    const char* strings[] = { "0|1|2|3|0|1|2|3", "0|-|1|-|2|-", "0|0|1|1|2|2|3|3", "3|2|1|0",
                              "0|#|1|#|2|#", "0|-|-|1|-|-|2|-" };

    for (int slot = 0; slot < PageModel::numPatterns; ++slot)
    {
        auto* pattern = model.getPatternModelForId (page->patternIds[slot]);
        pattern->setFromPatternString (strings[slot % 6]);
        pattern->setChannel (slot % 16 + 1);
        pattern->setActive (1, true);
        // the first pattern leads; all others play along as its children
        pattern->setInputSource (slot == 0 ? 0 : -1);
    }
}

void print (const char* name, const Result& r)
{
    std::printf ("%-44s median %.5f  mean %.5f  worst %.5f of real time; %.2f allocations per block; %lld MIDI events out\n",
                 name, r.medianFraction, r.meanFraction, r.worstFraction, r.allocationsPerBlock, r.midiOut);
}
}

void runProcessBlockBenchmarks()
{
    std::printf ("processBlock at %.0f Hz, %d-sample blocks, %.0f bpm, %d measured blocks after %d warm-up blocks\n",
                 sampleRate, blockSize, bpm, measuredBlocks, warmUpBlocks);

    {
        ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", "0" });
        setUpFullPage (processor);
        print ("Tonalyx, 30 patterns over a 4-note chord:", run (processor));
    }
    {
        PassThroughProcessor floor;
        print ("pass-through plug-in (floor):", run (floor));
    }
}
