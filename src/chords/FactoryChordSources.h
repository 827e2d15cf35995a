#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The factory chord progressions from their readable source text: each line names a
// sub-folder, the MIDI file the batch converter reads ("KEY DESCRIPTION", as the converter
// wants it) and the chords, evenly spread over four bars:
//
//   Pop | C Four chords | C2 C4 E4 G4, G1 B3 D4 G4, A1 A3 C4 E4, F1 A3 C4 F4
//
// Notes are names with an octave (C4 = 60, sharps "#", flats "b"); "#" starts a comment
// line. The installed file of a line is the converter's version in C major (or A minor,
// for a minor key) over four bars in the original timing, as "<folder>/<description>.cps".
class FactoryChordSources
{
public:
    FactoryChordSources() = delete;

    struct Entry
    {
        juce::String folder;
        juce::String sourceName;                // without ".mid"
        juce::Array<juce::Array<int>> chords;
    };

    // The entries of the text; fails on the first line it cannot read.
    static juce::Result read (const juce::String& text, juce::Array<Entry>& entries);

    // A MIDI note number from a name such as "C4", "F#2" or "Bb1"; -1 when it is none.
    static int noteNumber (const juce::String& name);

    // The source MIDI file of an entry (96 ticks per quarter, four bars of 4/4).
    static juce::MemoryBlock midiFileOf (const Entry& entry);

    // Where the entry is installed below the factory folder: "<folder>/<description>.cps".
    static juce::String installedPath (const Entry& entry);

    // Writes each entry's MIDI file into sourceFolder, converts it into a new folder
    // below workFolder and copies the installed version to installedPath below
    // targetFolder. Stops at the first failure, and then removes the files it wrote and
    // the folders it made, so that the same build can run there again.
    static juce::Result build (const juce::Array<Entry>& entries, const juce::File& sourceFolder,
                               const juce::File& workFolder, const juce::File& targetFolder);
};
