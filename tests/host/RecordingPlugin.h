#pragma once

// A plug-in stand-in for the host's renderer: records every call it gets (its length, the
// transport it reads there, the MIDI it receives) and sounds a ramp that counts the samples
// of all its calls, 1, 2, 3 ... in units of rampStep, so that the audio written shows which
// call's sample lies where. The MIDI it receives it sends on as its own output.
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class RecordingPlugin : public juce::AudioPluginInstance
{
public:
    static constexpr float rampStep = 1.0f / (float) (1 << 24);   // exact for 2^24 samples

    struct Call
    {
        int length = 0;
        juce::int64 firstSample = 0;    // of the ramp: the samples of the calls before
        double ppq = 0.0;
        juce::int64 timeInSamples = 0;
        bool playing = false;
        bool looping = false;
        double loopStart = 0.0, loopEnd = 0.0;
        std::vector<std::pair<int, juce::MidiMessage>> midi; // offset in the call, message
    };

    RecordingPlugin()
        : AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    std::vector<Call> calls;

    const juce::String getName() const override { return "Recording stand-in"; }
    void fillInPluginDescription (juce::PluginDescription& description) const override { description.name = getName(); }
    void prepareToPlay (double, int) override { calls.reserve (1 << 16); }
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        Call call;
        call.length = audio.getNumSamples();
        call.firstSample = counted;

        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
            {
                call.ppq = position->getPpqPosition().orFallback (-1.0e9);
                call.timeInSamples = position->getTimeInSamples().orFallback (-1);
                call.playing = position->getIsPlaying();
                call.looping = position->getIsLooping();
                if (const auto loop = position->getLoopPoints())
                {
                    call.loopStart = loop->ppqStart;
                    call.loopEnd = loop->ppqEnd;
                }
            }

        for (const auto metadata : midi)
            call.midi.emplace_back (metadata.samplePosition, metadata.getMessage());

        for (int i = 0; i < call.length; ++i)
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                audio.setSample (ch, i, (float) (counted + i + 1) * rampStep);

        counted += call.length;
        calls.push_back (std::move (call));
    }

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

private:
    juce::int64 counted = 0;
};
