#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "chords/ChordGenerationState.h"

// Writes a generated progression: each chord's bass note and notes (moved by octaves into
// 0..127) as note-on (velocity 100, channel 1) at its start and note-off one tick before
// the next chord's start (the last chord's at the progression's end), as the only track
// of the file, 96 ticks per quarter note.
class ProgressionWriter
{
public:
    // Writes only when bassNotes and chords both hold chordCount entries; else returns
    // false and leaves the file, the sequence and the scale model as they are. Sets a
    // locked scale name back on the scale model before writing.
    static bool write (ChordGenerationState& state, juce::MidiFile& midiFile, juce::MidiMessageSequence& sequence);
};
