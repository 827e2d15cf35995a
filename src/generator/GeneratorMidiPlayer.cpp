#include "generator/GeneratorMidiPlayer.h"

struct GeneratorMidiPlayer::State
{
};

GeneratorMidiPlayer::GeneratorMidiPlayer (PluginModel* plugin, GeneratorModel* generator, ChordProgressionModel* chords)
    : pluginModel (plugin), generatorModel (generator), chordProgressionModel (chords), state (std::make_unique<State>())
{
}

GeneratorMidiPlayer::~GeneratorMidiPlayer() = default;

void GeneratorMidiPlayer::play (juce::ChangeListener*) {}
void GeneratorMidiPlayer::stop() {}
void GeneratorMidiPlayer::setMidiFile (juce::MidiFile, int) {}
int GeneratorMidiPlayer::calculateLoopLength (const juce::MidiFile&, int) { return 0; }
void GeneratorMidiPlayer::advanceOneTick (juce::Array<juce::MidiMessage>&) {}
void GeneratorMidiPlayer::requestStopFromAudioThread() {}
