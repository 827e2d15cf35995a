/*
 * A juce::AudioProcessor with no state: every override is empty or returns a constant, so
 * processBlock leaves the audio buffer and the MidiBuffer exactly as the host passed them in, with
 * no editor and a single unnamed program.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The floor of the MIDI figures: a plug-in that leaves the MIDI as it is and makes no sound.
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
    // Reporting MIDI as produced lets a host take the untouched MidiBuffer back out after each
    // block.
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // The state is empty both ways: nothing is written to the block, and any block handed back is
    // ignored.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
