#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class MadeFiles;

// Turns a MIDI file holding one chord progression into 48 progressions: moved to C major
// (or A minor), stretched to 4 and to 8 bars, in "original" and "groove" timing, in all
// twelve keys, each written as ".mid" under "MIDI" and as ".cps" under "Quorvels".
//
// The source's name is the key token, a blank and a description ("Am Sad Piano 2.mid").
// The output goes only into a new or empty folder; nothing there but the conversion's own
// output is ever deleted. The
// result is ok or a failure with its reason; the caller shows it.
class MidiChordProgressionsConverter
{
public:
    MidiChordProgressionsConverter() = delete;

    // What the file name says.
    struct SourceName
    {
        juce::String keyToken;
        juce::String description;
        bool minor = false;
        int keyIndex = -1;          // 0 = C ... 11 = B
        int shiftToC = 0;           // semitones to C major or A minor, 0 to -11
        juce::String failure;       // empty when the name is usable
    };

    static SourceName readSourceName (const juce::String& fileName);

    // Ok for a folder the conversion may write into: one that is new or empty.
    static juce::Result checkOutputFolder (const juce::File& folder);

    static juce::Result convertFile (const juce::File& midiFile, const juce::File& outputFolder);

    // Converts the files in turn into one new or empty folder, stopping at the first
    // failure; a batch that wrote no file has failed. A failed batch removes the files it
    // wrote and the folders it made, the output folder too when it was new. Every output is named inside the
    // folder as text, so a description starting with "~" stays there. Sources with the
    // same description and mode write the same names: the later one wins.
    static juce::Result convertFiles (const juce::Array<juce::File>& midiFiles, const juce::File& outputFolder);

    // convertFiles for a run that makes more than this conversion: the files and folders
    // it makes are added to made, and a failure leaves them to the caller to take back.
    static juce::Result convertFiles (const juce::Array<juce::File>& midiFiles, const juce::File& outputFolder,
                                      MadeFiles& made);
};
