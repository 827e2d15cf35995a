#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The pure steps that give every chord of a progression a bass in a fixed register. A
// chord is the set of note-ons with velocity above 0 whose time stamps truncate to the
// same tick; a note-on moves together with its matched note-off. Each step returns a new
// sequence with its pairs matched.
class ChordBassPlacement
{
public:
    ChordBassPlacement() = delete;

    // Every note-on and note-off raised by the smallest number of octaves that brings the
    // highest of them to 116 or above.
    static juce::MidiMessageSequence raise (juce::MidiMessageSequence sequence);

    // A chord with fewer than four pitches, or whose two lowest lie less than 6 semitones
    // apart, has no bass of its own: its lowest note moves to the octave nearest
    // meanBass. movedAny tells whether some bass actually changed.
    static juce::MidiMessageSequence correctBass (juce::MidiMessageSequence sequence, int meanBass, bool& movedAny);

    // Every chord's lowest note moves by one common number of octaves: the mean of the
    // lowest notes lands in the octave nearest targetBass, as far as 0..127 allow.
    static juce::MidiMessageSequence placeBass (juce::MidiMessageSequence sequence, int targetBass);

    // Of q = pitch class + 12 * (target / 12), q + 12 and q - 12, the one nearest target;
    // a later candidate wins only when strictly nearer. Candidates outside 0..127 are
    // not taken.
    static int nearestOctaveOf (int pitch, int target);
};
