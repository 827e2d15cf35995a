#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A chord sequence as text: one "start-end [notes]" line per chord, in sequence order.
// A chord is a run of note-ons with the same whole-tick start; its notes are written in
// event order and its end is the matched note-off of its last note (-1 without one).
class ChordSequenceText
{
public:
    ChordSequenceText() = delete;

    static juce::StringArray describe (juce::MidiMessageSequence sequence);
};
