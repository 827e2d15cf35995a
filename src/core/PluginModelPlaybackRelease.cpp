/*
 * Turns each kind of playback release into one of three actions, all taken under the model's
 * callback lock. The first drops the held input notes. The second also stops the type-2 sequencers
 * and resets the CC tick manager. The third resets the model's clock and then stops the type-2
 * sequencers. releasePlayback is the only entry point; the helpers stay file-local, and the lock
 * they take is the same one the audio thread runs under.
 */
#include <juce_audio_devices/juce_audio_devices.h>

#include "core/CcTickManager.h"
#include "core/PluginModel.h"
#include "core/Sequencer.h"

namespace
{
void stopContinuousSequencers (PluginModel& model)
{
    // Null entries in the sequencer list are skipped. The callers already hold the callback lock.
    for (auto* sequencer : model.sequencers)
        if (sequencer != nullptr && sequencer->patternTriggerType == 2)
            sequencer->stopped = true;
}

void releaseInputNotes (PluginModel& model)
{
    const juce::ScopedLock sl (model.getCallbackLock());
    model.removeAllInputNotesFromRunningSequencers (true);
}

void releaseInputNotesAndStopContinuousSequencers (PluginModel& model)
{
    const juce::ScopedLock sl (model.getCallbackLock());
    model.removeAllInputNotesFromRunningSequencers (true);
    stopContinuousSequencers (model);

    // The CC tick manager may be absent here, so it is reset only when it exists.
    if (model.ccTickManager != nullptr)
        model.ccTickManager->reset();
}

void restartClockForContinuousSequencer (PluginModel& model)
{
    const juce::ScopedLock sl (model.getCallbackLock());

    // The model's clock reset restarts the sequencers from the held notes when a
    // note-on came within the last four ticks and stops the continuous sequencers.
    model.resetClock();
    // This runs after the clock reset, so sequencers of type 2 end up stopped even if the reset
    // restarted them.
    stopContinuousSequencers (model);
}
}

void PluginModel::releasePlayback (PlaybackRelease::Kind kind)
{
    switch (kind)
    {
        case PlaybackRelease::inputNotes:                        releaseInputNotes (*this); break;
        case PlaybackRelease::inputNotesAndContinuousSequencers: releaseInputNotesAndStopContinuousSequencers (*this); break;
        case PlaybackRelease::clockForContinuousSequencer:       restartClockForContinuousSequencer (*this); break;
        // Any other kind leaves playback untouched.
        default:                                                 break;
    }
}
