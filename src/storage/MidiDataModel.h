#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "harmony/ScaleModel.h"

// A MIDI sequence with its tempo, time signature, tick resolution and scale, and its
// one-line text form
//   "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N60,100:0|n60:96|;"
// Only note-ons ("N" note "," velocity ":" tick) and note-offs ("n" note ":" tick) are
// written; channels are not kept. Two such texts joined by "^" form a chord progression.
class MidiDataModel
{
public:
    MidiDataModel();
    ~MidiDataModel();

    double bpm = 0.0;
    int numerator = 4;
    int denominator = 4;
    int ticksPerQuarterNote = 96;
    juce::MidiMessageSequence sequence;
    ScaleModel scale;

    juce::String getString();

    // Resets everything and reads a text of the form above. Unknown keys and malformed
    // events are skipped; a tempo beyond the range of a double reads as 0; note events
    // become channel-1 messages inserted in time order (note-ons and note-offs are not
    // paired here).
    void setFromString (juce::String text);

private:
    void reset();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDataModel)
};
