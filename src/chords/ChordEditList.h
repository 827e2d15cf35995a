#pragma once

#include <juce_core/juce_core.h>

// The chord-menu commands of the chord lane, worked on the edit list of one chord: its
// pitches in ascending order, the bass first. The list is plain ints, so a command may
// take a pitch outside 0..127 until limitForWriting.
class ChordEditList
{
public:
    ChordEditList() = delete;

    static constexpr const char* bassOctaveUp = "Bass note one octave up";
    static constexpr const char* bassOctaveDown = "Bass note one octave down";
    static constexpr const char* invertUp = "Invert up";
    static constexpr const char* invertDown = "Invert down";
    static constexpr const char* chordOctaveUp = "Chord one octave up";
    static constexpr const char* chordOctaveDown = "Chord one octave down";

    // 0..11 for one of the twelve root names ("C", "C#", ... "B"), -1 for any other text.
    static int getRootIndex (const juce::String& name);
    // The intervals above the root of a chord type ("m7": 0 3 7 10); empty when unknown.
    static juce::Array<int> getIntervalsForType (const juce::String& type);
    static juce::StringArray getTypeNames();

    // The list after command: one of the six commands above, a root and a type joined by
    // a blank (the chord rebuilt on that root, then the bass replaced), or a bare note
    // name (the bass replaced). A new bass lies in the octave of meanLowestNote.
    // Commands with too few pitches and unknown texts leave the list as it is.
    static juce::Array<int> applyCommand (juce::Array<int> pitches, const juce::String& command, int meanLowestNote);

    // Every pitch limited to 0..127 (0..highest when highest is above 127) and kept once,
    // the first occurrence winning.
    static juce::Array<int> limitForWriting (const juce::Array<int>& pitches, int highest = 127);
};
