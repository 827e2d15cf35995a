#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "generator/ChordChangeInfo.h"

// What one offline render of a preset made, handed to the message thread.
struct RenderResult
{
    bool rendered = false;                 // false: nothing was rendered (SMPTE timing, cancelled)
    juce::MidiFile midiFile;               // 96 ticks per quarter note
    juce::Array<ChordChangeInfo> chordChanges;
    int generationLength = 0;
    int generationTimeFormat = 0;
};
