#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The one way a MIDI file is read: its bytes through FileBytes (regular files only, at
// most maxFileBytes), then parsed from memory. The framework's reader takes whatever a
// stream holds, however large.
class MidiFileInput
{
public:
    MidiFileInput() = delete;

    // A million notes take about 8 MB.
    static constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;

    // False when the file is missing, not a regular file, larger than maxFileBytes or no
    // MIDI file; createMatchingNoteOffs as juce::MidiFile::readFrom takes it.
    static bool read (const juce::File& file, juce::MidiFile& midiFile, bool createMatchingNoteOffs = true);
};
