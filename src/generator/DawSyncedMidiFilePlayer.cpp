#include "generator/DawSyncedMidiFilePlayer.h"

struct DawSyncedMidiFilePlayer::State
{
};

DawSyncedMidiFilePlayer::DawSyncedMidiFilePlayer() : state (std::make_unique<State>()) {}

DawSyncedMidiFilePlayer::~DawSyncedMidiFilePlayer() = default;

void DawSyncedMidiFilePlayer::newTickHasHappened (juce::int64, juce::int64, bool, juce::MidiBuffer*, double, int,
                                                  juce::Array<juce::MidiMessage>&)
{
    ++position;
}

void DawSyncedMidiFilePlayer::loopRestartHasHappened()
{
    position = 0;
}

void DawSyncedMidiFilePlayer::setMidiFileForDawPlay (const juce::MidiFile&, int) {}
int DawSyncedMidiFilePlayer::calculateLoopLength (const juce::MidiFile&, int) { return 0; }
juce::MidiFile DawSyncedMidiFilePlayer::getMidiFile() const { return {}; }
