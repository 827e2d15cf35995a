#include "generator/GeneratorMidiPlayer.h"

#include "generator/GeneratorModel.h"
#include "generator/GeneratorOwner.h"
#include "generator/HeldNoteList.h"
#include "generator/PreviewTrack.h"
#include "tools/LockFreeHandover.h"

namespace
{
constexpr const char* stoppedByAudioThreadMessage = "gmpStoppedByAudioThread";
}

struct GeneratorMidiPlayer::State : public juce::ActionBroadcaster,
                                    private juce::ActionListener
{
    explicit State (GeneratorMidiPlayer& p) : player (p) { addActionListener (this); }
    ~State() override { removeActionListener (this); }

    void actionListenerCallback (const juce::String&) override { player.stoppedByAudioThread(); }

    GeneratorMidiPlayer& player;
    LockFreeHandover<PreviewTrack> handover;  // message thread publishes, audio thread reads
    HeldNoteList heldNotes;                   // audio thread
    std::atomic<bool> positionResetRequested { false };
};

GeneratorMidiPlayer::GeneratorMidiPlayer (GeneratorOwner* generatorOwner, GeneratorModel* generator, ChordProgressionModel* chords)
    : owner (generatorOwner), generatorModel (generator), chordProgressionModel (chords), state (std::make_unique<State> (*this))
{
}

GeneratorMidiPlayer::~GeneratorMidiPlayer()
{
    playState = -2;

    if (currentListener != nullptr)
        removeAllChangeListeners();
}

const HeldNoteList& GeneratorMidiPlayer::getHeldNotes() const noexcept
{
    return state->heldNotes;
}

void GeneratorMidiPlayer::notify()
{
    if (generatorModel == nullptr || generatorModel->messagesEnabled)
        sendSynchronousChangeMessage();
}

void GeneratorMidiPlayer::requestStop()
{
    position = 0;
    state->positionResetRequested = true;
    playState = -2;
}

void GeneratorMidiPlayer::stop()
{
    requestStop();
    notify();
    removeAllChangeListeners();
}

void GeneratorMidiPlayer::play (juce::ChangeListener* listener)
{
    if (listener != nullptr)
    {
        stop();
        currentListener = listener;
        addChangeListener (listener);
    }

    playState = -1;
    notify();
}

int GeneratorMidiPlayer::calculateLoopLength (const juce::MidiFile& file, int length)
{
    // Without a length: whole 4/4 bars.
    return PreviewTrack::calculateLoopLength (file, length, 384);
}

void GeneratorMidiPlayer::setMidiFile (juce::MidiFile file, int length)
{
    requestStop();
    loopLength = 0;
    notify();

    midiFile = std::move (file);
    const int loop = calculateLoopLength (midiFile, length);
    state->handover.publish (std::make_unique<PreviewTrack> (midiFile, loop, false));
    loopLength = loop;
    notify();
}

void GeneratorMidiPlayer::requestStopFromAudioThread()
{
    int current = playState.load();

    while (current == 1 || current == -1)
    {
        if (playState.compare_exchange_weak (current, -2))
        {
            position = 0;
            state->positionResetRequested = true;

            if (owner != nullptr)
                owner->postMessage (*state, stoppedByAudioThreadMessage);

            return;
        }
    }
}

void GeneratorMidiPlayer::stoppedByAudioThread()
{
    // A play asked for since then keeps its listener.
    if (playState.load() == -1 || playState.load() == 1)
        return;

    notify();
    removeAllChangeListeners();
}

void GeneratorMidiPlayer::advanceOneTick (juce::Array<juce::MidiMessage>& messages)
{
    // The state is read before the track: every new track and every position reset follows
    // a stop request, so one that arrives after this read belongs to a request that this
    // tick has not seen yet.
    int current = playState.load();
    const bool reset = state->positionResetRequested.exchange (false);
    const bool newTrack = state->handover.update();

    if (reset)
        position = 0;

    if (current < 0)
    {
        // A request that changes meanwhile is taken at the next tick.
        if (! playState.compare_exchange_strong (current, -current))
            return;

        state->heldNotes.releaseAll (messages);
        current = -current;
    }
    else if (reset || newTrack)
    {
        // Its stop request comes at the next tick; until then nothing of the old track sounds.
        state->heldNotes.releaseAll (messages);
        return;
    }

    const auto* track = state->handover.get();

    if (current != 1 || track == nullptr || track->loopLength <= 0)
        return;

    int pos = position.load();

    if (pos >= track->loopLength || pos < 0)
    {
        pos = 0;
        state->heldNotes.releaseAll (messages);
    }

    track->play (pos, state->heldNotes, messages);
    position = pos + 1;
}
