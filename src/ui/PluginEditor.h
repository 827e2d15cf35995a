/*
 * Declares the plug-in editor and its single content component. The editor owns its look and feel,
 * content and tooltip window as members, and holds the model by reference.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "ui/shared/PluginLookAndFeel.h"

class PluginModel;

// The editor's whole content.
class FullScreenComponent : public juce::Component,
                            public juce::ActionBroadcaster
{
public:
    explicit FullScreenComponent (PluginModel* model);
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    PluginModel* pluginModel = nullptr;
};

// The plug-in window.
class ArdentixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    ArdentixAudioProcessorEditor (juce::AudioProcessor& processor, PluginModel& model);
    ~ArdentixAudioProcessorEditor() override;

    void resized() override;

    // Declared before fullScreenComponent, so it is constructed before that component and
    // destroyed after it.
    PluginLookAndFeel lookAndFeel;
    FullScreenComponent fullScreenComponent;
    juce::TooltipWindow tooltipWindow { nullptr, 250 };

private:
    PluginModel& pluginModel;
};
