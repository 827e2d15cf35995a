#pragma once

#include <juce_core/juce_core.h>

class MidiConverterModel;

// Turns the notes of one group of the converter into a pattern string: one step per
// ticksPerStep ticks over the conversion window, a note's token where it starts, "#" where
// it ends, "-" elsewhere. Monophonic: later notes of the list overwrite earlier ones.
class MidiConverterPatternString
{
public:
    static juce::String forGroup (const MidiConverterModel& model, int groupId);
};
