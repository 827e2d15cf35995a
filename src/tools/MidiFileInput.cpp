/*
 * Loads the file's bytes through FileBytes under the maxFileBytes cap, then parses them as MIDI
 * from memory.
 */
#include "tools/MidiFileInput.h"

#include "tools/FileBytes.h"

bool MidiFileInput::read (const juce::File& file, juce::MidiFile& midiFile, bool createMatchingNoteOffs)
{
    juce::MemoryBlock bytes;

    if (! FileBytes::read (file, bytes, maxFileBytes))
        return false;

    // Reads the block in place without copying it, so bytes must outlive the stream.
    juce::MemoryInputStream stream (bytes, false);
    return midiFile.readFrom (stream, createMatchingNoteOffs);
}
