#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

#include "core/ClockTickManager.h"
#include "generator/HeldNoteList.h"
#include "generator/PreviewTrack.h"
#include "tools/LockFreeHandover.h"

// Plays a MIDI file in a loop in time with the host's transport: on every tick of the
// generator clock it returns the messages that fall on the current loop position.
//
// The message thread prepares each new file as an immutable PreviewTrack and publishes it
// through a LockFreeHandover; the audio thread takes it at its next tick (that is the
// "new file arrived" moment) and parks the one it played before for the message thread to
// delete. The held notes live in fixed storage on the audio side. Neither side waits, and
// the audio thread neither allocates nor frees.
//
// Where the loop plays depends only on the host's transport: the ticks since the run started
// or the host looped back, which follow its position where it moves a little. A file plays on the same ticks whether it was
// there before the transport started or arrived at some tick while it ran, and a file that
// plays exactly as the one playing is not handed over at all, so that the moment a render
// reaches the message thread is never heard.
class DawSyncedMidiFilePlayer : public ClockTickSubscriber
{
public:
    DawSyncedMidiFilePlayer();
    ~DawSyncedMidiFilePlayer() override;

    // Message thread. length <= 0: whole bars of the file's time signature covering its
    // last event; otherwise the length rounded up to quarter notes, repeated until the file fits.
    void setMidiFileForDawPlay (const juce::MidiFile& file, int length);

    // Message thread: while one lives, the files given are kept back and only the last goes
    // to the audio thread when it ends, so that a clean-up followed by the next file is one
    // change and not a gap of silence that the audio thread may or may not hear.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch (DawSyncedMidiFilePlayer& p) : player (p) { ++player.batchDepth; }
        ~ChangeBatch() { if (--player.batchDepth == 0) player.publishKeptBack(); }

    private:
        DawSyncedMidiFilePlayer& player;
        JUCE_DECLARE_NON_COPYABLE (ChangeBatch)
    };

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

    // Audio side, for tests on the thread that ticks: the notes switched on and not yet off.
    const HeldNoteList& getHeldNotes() const noexcept { return heldNotes; }

private:
    void flush (juce::Array<juce::MidiMessage>& messages);
    void publish (std::unique_ptr<PreviewTrack> track);
    void publishKeptBack();

    // Message thread.
    juce::MidiFile lastFile;
    LockFreeHandover<PreviewTrack> handover;
    // The track published last; the handover keeps it until the next publish.
    const PreviewTrack* lastPublished = nullptr;
    int batchDepth = 0;
    std::unique_ptr<PreviewTrack> keptBack;

    // Audio thread.
    HeldNoteList heldNotes;
    bool pitchBendSent = false;
    // The tick count of the pass's first tick, and the ticks from it to the last tick that
    // played the file (-1 when the last did not).
    juce::int64 passFirstTick = 0;
    juce::int64 lastPlayedTick = -1;
    // The host's loop went back: its next tick starts the pass as the first tick of a run
    // starts it, so that every pass plays as the first.
    bool passStartsAtNextTick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DawSyncedMidiFilePlayer)
};
