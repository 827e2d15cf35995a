#include "generator/GeneratorMidiPlayer.h"

struct GeneratorMidiPlayer::State
{
};

GeneratorMidiPlayer::GeneratorMidiPlayer (PluginModel* plugin, GeneratorModel* generator, ChordProgressionModel* chords)
    : pluginModel (plugin), generatorModel (generator), chordProgressionModel (chords), state (std::make_unique<State>())
{
}

GeneratorMidiPlayer::~GeneratorMidiPlayer() = default;
