#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include "core/HostMidiOutput.h"
#include "core/PluginModel.h"
#include "tools/UserInteraction.h"

class ClockTickManager;

// The host-facing object of one plug-in instance.
class ArdentixAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorParameter::Listener,
                               public juce::ActionListener
{
public:
    explicit ArdentixAudioProcessor (const BuildConfig& config = BuildConfig::current());
    ~ArdentixAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    // The editor comes from the factory that the program or plug-in linking the views
    // sets at start-up (ui/frame/InstallViews.h); without one there is none.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory.load() != nullptr; }
    // Makes the editor; the caller owns it. Without one, no first-open work is done.
    using EditorFactory = juce::AudioProcessorEditor* (*) (ArdentixAudioProcessor&);
    static void setEditorFactory (EditorFactory factory);
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program needs a name: hosts and validators list it.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    // The state is written and read by the model's PluginStateXml.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void actionListenerCallback (const juce::String& message) override;

    // Reads the host's play head into the model (and the generator clock).
    void updateCurrentTimeInfoFromHost();

    // Holds the framework's message thread still while a host thread that is not the
    // message thread (a VST3 host on Linux without a run loop) builds, restores, saves or
    // destroys the instance, so that no message callback runs on the models meanwhile.
    // Nothing under it waits for the message thread: the boxes asked for meanwhile are
    // shown from the message loop once it has ended.
    struct MessageThreadGuard
    {
        MessageThreadGuard() { acquire(); }
        void acquire();
        void release() { lock.reset(); boxesLater.reset(); }
        std::unique_ptr<juce::MessageManagerLock> lock;
        std::unique_ptr<UserInteraction::ScopedBoxesLater> boxesLater;
    };

    MessageThreadGuard constructionGuard;
    PluginModel pluginModel;
    juce::AudioParameterInt* internalChangeParameter = nullptr;
    std::unique_ptr<ClockTickManager> clockTickManager;
    bool usesPluginModel = true;

private:
    void pushChangeCounterToHost();
    void showRestoredCounterToHost (int counter);

    static std::atomic<EditorFactory> editorFactory;
    HostMidiOutput hostOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArdentixAudioProcessor)
};
