/*
 * Draws a progress bar for the host-synced preview loop by polling the generator's player on a
 * timer. The callback keeps two flags: wasPlaying, which tracks the playing state across ticks,
 * and stopPending, which marks the one-shot confirmation tick after a stop. paint() reads only the
 * stored progress value. Each state change restarts the timer at a new interval, so the polling
 * rate follows the player's state.
 */
#include "ui/generator/panels/PlaybackDisplayComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/shared/Palette.h"

#include <cmath>

PlaybackDisplayComponent::PlaybackDisplayComponent (PluginModel* model)
    : pluginModel (model), generatorModel (model->generatorModel.get())
{
}

PlaybackDisplayComponent::~PlaybackDisplayComponent()
{
    // Stops the timer so no tick can reach a component that is being destroyed.
    stopTimer();
}

juce::Colour PlaybackDisplayComponent::getBarColour() const
{
    const char* name = "cModificatorPanelProgressBar";
    return pluginModel->variables.hasColour (name) ? pluginModel->getColourVariable (name) : Palette::GeneratorPanels::accent;
}

void PlaybackDisplayComponent::timerCallback()
{
    const auto& player = generatorModel->dawSyncedMidiFilePlayer;
    const bool playing = player.isPlaying.load();

    // If play resumed during the pause, the bar stays and polling drops to the standing rate. The
    // next tick then sees wasPlaying false and switches back to the fast rate.
    if (stopPending)
    {
        // The pause after a stop is over: the bar goes only when the loop still stands.
        stopPending = false;

        if (! playing)
        {
            progress = -1.0;
            repaint();
        }

        startTimer (standingIntervalMs);
        return;
    }

    if (playing)
    {
        if (! wasPlaying)
            startTimer (playingIntervalMs);

        wasPlaying = true;
        // For example, position 480 in a loop of 1920 gives 0.25. A loop length of 0 gives an
        // infinity or NaN, which paint skips.
        progress = (double) player.position.load() / (double) player.loopLength.load();
        repaint();
    }
    else if (wasPlaying)
    {
        wasPlaying = false;
        stopPending = true;
        startTimer (stopConfirmDelayMs);
    }
}

void PlaybackDisplayComponent::paint (juce::Graphics& g)
{
    // Also false for NaN and for the infinities of a loop of length 0.
    if (! (progress > 0.0) || ! std::isfinite (progress))
        return;

    const int w = getWidth(), h = getHeight();
    g.fillAll (Palette::GeneratorPanels::playbackTrack);
    g.setColour (getBarColour());
    // For example, a width of 200 at 0.25 fills 50 px. A progress above 1 is clamped to the full
    // width.
    g.fillRect (0, 0, juce::jlimit (0, w, (int) (w * progress)), h);
}
