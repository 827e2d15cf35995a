// What the plug-in model's source files share beyond the public header: the message
// pump and the free-running stop.
#pragma once

#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "core/Sequencer.h"

namespace pluginmodelinternals
{
// While the host does not play, the free-running clock stops this long after the last
// input note event, and a later note starts it afresh.
constexpr double freeRunningStopMs = 1500.0;

inline void removeNoteFromSequencer (Sequencer& s, int note)
{
    s.inputNotes.removeAllInstancesOf (note);
}
}

//==============================================================================
// Drains the message queue on the message thread, finishes the recorder's runs that the
// audio thread ended, and starts or stops the model's idle timer on behalf of the audio
// thread.
class PluginModel::MessagePump : private juce::Timer
{
public:
    explicit MessagePump (PluginModel& m) : model (m) { startTimer (10); }
    ~MessagePump() override { stopTimer(); }

    std::atomic<bool> idleTimerWanted { false };

private:
    void timerCallback() override
    {
        model.deliverQueuedMessages();
        model.midiFileRecorder->finishClosedRun();

        const bool wanted = idleTimerWanted.load();
        if (wanted && ! model.isTimerRunning())
            model.startTimer (1000);
        else if (! wanted && model.isTimerRunning())
            model.stopTimer();
    }

    PluginModel& model;
};
