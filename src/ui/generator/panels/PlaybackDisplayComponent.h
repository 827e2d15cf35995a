#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneratorModel;
class PluginModel;

// The thin progress bar of the preview loop that plays in time with the host. It polls
// the generator's DAW-synced player: every 35 ms while the loop plays, every 150 ms while
// it stands (the owner starts it at startIntervalMs). A stop is confirmed by a one-shot
// tick stopConfirmDelayMs later, so the bar neither flickers at a short stop nor holds
// up the message thread. Message thread only.
class PlaybackDisplayComponent : public juce::Component,
                                 public juce::Timer
{
public:
    explicit PlaybackDisplayComponent (PluginModel* model);
    ~PlaybackDisplayComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void timerCallback() override;

    static constexpr int startIntervalMs = 75;
    static constexpr int playingIntervalMs = 35;
    static constexpr int standingIntervalMs = 150;
    static constexpr int stopConfirmDelayMs = 100;

    // The bar colour: "cModificatorPanelProgressBar" when the product defines it.
    juce::Colour getBarColour() const;

    PluginModel* const pluginModel;
    GeneratorModel* const generatorModel;
    // The part of the loop played, 0 to 1; -1 when there is nothing to show.
    double progress = -1.0;
    bool wasPlaying = false;
    // A stop was seen; the next tick decides whether the bar goes.
    bool stopPending = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackDisplayComponent)
};
