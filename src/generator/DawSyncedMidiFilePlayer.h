#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>

#include "core/ClockTickManager.h"

// Plays a MIDI file in a loop in time with the host's transport: on every tick of the
// generator clock it returns the messages that fall on the current loop position.
//
// The message thread hands a new file over with setMidiFileForDawPlay; the audio thread
// picks the prepared play object up at its next tick by an atomic exchange. Neither side
// waits, and the audio thread neither allocates nor frees.
class DawSyncedMidiFilePlayer : public ClockTickSubscriber
{
public:
    DawSyncedMidiFilePlayer();
    ~DawSyncedMidiFilePlayer() override;

    // Message thread. length <= 0: whole bars of the file's time signature covering its
    // last event; otherwise the length rounded up to quarter notes, repeated until the file fits.
    void setMidiFileForDawPlay (const juce::MidiFile& file, int length);

    // The loop length a file and a length give (0 for a file without tracks).
    static int calculateLoopLength (const juce::MidiFile& file, int length);

    void newTickHasHappened (juce::int64 tick, juce::int64 tickCount, bool isPlaying,
                             juce::MidiBuffer* output, double samplePosition, int unused,
                             juce::Array<juce::MidiMessage>& messages) override;
    void loopRestartHasHappened() override;

    // For views on the message thread.
    std::atomic<bool> isPlaying { false };
    std::atomic<int> position { 0 };
    std::atomic<int> loopLength { 0 };

    // The file last given (message thread).
    juce::MidiFile getMidiFile() const;

private:
    struct PlayObject;
    struct State;
    std::unique_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DawSyncedMidiFilePlayer)
};
