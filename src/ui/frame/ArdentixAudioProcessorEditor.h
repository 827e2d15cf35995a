#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/shared/PluginLookAndFeel.h"
#include "ui/frame/FullScreenComponent.h"

class ArdentixAudioProcessor;

// The plug-in window: the drawing style, the frame that always fills the window and a
// tooltip window. The processor builds one each time the host opens the window; while it
// exists the model points to it, to its look and feel and to its frame, and it clears
// those pointers when it goes.
//
// Message thread only.
class ArdentixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    // The framework's tooltip window, which keeps its delay to itself.
    class DelayedTooltipWindow : public juce::TooltipWindow
    {
    public:
        explicit DelayedTooltipWindow (int delayMs) : juce::TooltipWindow (nullptr, delayMs), delay (delayMs) {}
        void setDelay (int delayMs) { delay = delayMs; setMillisecondsBeforeTipAppears (delayMs); }
        int getDelay() const noexcept { return delay; }

    private:
        int delay;
    };

    explicit ArdentixAudioProcessorEditor (ArdentixAudioProcessor& processor);
    ~ArdentixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override {}

    ArdentixAudioProcessor* pluginProcessor = nullptr;
    PluginLookAndFeel lookAndFeel;

private:
    // Makes the look and feel the framework's default before the frame is built: text that
    // the views measure while they are built then takes its typeface, the one they draw with.
    struct DefaultLookAndFeel
    {
        explicit DefaultLookAndFeel (juce::LookAndFeel& l) { juce::LookAndFeel::setDefaultLookAndFeel (&l); }
    };
    DefaultLookAndFeel defaultLookAndFeel { lookAndFeel };

public:
    FullScreenComponent fullScreen;
    DelayedTooltipWindow tooltipWindow { 700 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArdentixAudioProcessorEditor)
};
