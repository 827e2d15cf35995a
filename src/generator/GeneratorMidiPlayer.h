#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

class GeneratorOwner;
class GeneratorModel;
class ChordProgressionModel;
class HeldNoteList;

// The preview of one preset tile (or of the chords): plays a MIDI file in a loop on the
// generator's own clock. Play states: -2 stop asked, -1 play asked, 1 playing, 2 stopped.
//
// The message thread asks (play, stop, setMidiFile); the audio thread acknowledges at its
// next tick (advanceOneTick), switching off the notes it holds. The track reaches the audio
// thread as an immutable PreviewTrack through a LockFreeHandover, which parks the track it
// played before for the message thread to delete; the held notes live in fixed storage on
// the audio side. A position reset asked for by the message thread is applied by the audio
// thread at its next tick, so a tick in flight cannot undo it.
//
// Change listeners are told only on the message thread, and only while the generator lets
// messages out. A stop asked for by the audio thread (an all-notes-off) reaches them later
// through the plug-in model's message queue.
class GeneratorMidiPlayer : public juce::ChangeBroadcaster
{
public:
    GeneratorMidiPlayer (GeneratorOwner* owner, GeneratorModel* generatorModel,
                         ChordProgressionModel* chordProgressionModel);
    ~GeneratorMidiPlayer() override;

    // Message thread.
    void play (juce::ChangeListener* listener);
    void stop();
    void setMidiFile (juce::MidiFile file, int length);
    static int calculateLoopLength (const juce::MidiFile& file, int length);

    // Audio thread: one tick of the generator clock. Appends what to play to messages, at
    // most ClockTickManager::maxMessagesPerTick, for which the caller reserved room.
    void advanceOneTick (juce::Array<juce::MidiMessage>& messages);
    // Audio thread: an all-notes-off arrived; stops a player that plays or is about to.
    void requestStopFromAudioThread();

    // Audio side, for tests on the thread that ticks: the notes switched on and not yet off.
    const HeldNoteList& getHeldNotes() const noexcept;

    juce::ChangeListener* currentListener = nullptr;
    GeneratorOwner* owner = nullptr;
    GeneratorModel* generatorModel = nullptr;
    ChordProgressionModel* chordProgressionModel = nullptr;
    juce::MidiFile midiFile;                 // message thread: copy of the file last given
    std::atomic<int> position { 0 };
    std::atomic<int> loopLength { 0 };
    std::atomic<int> playState { -2 };

private:
    struct State;
    std::unique_ptr<State> state;

    void notify();
    void requestStop();
    void stoppedByAudioThread();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorMidiPlayer)
};
