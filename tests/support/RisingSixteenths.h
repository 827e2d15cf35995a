#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testenv
{
// A bar of sixteenths at 96 ticks per quarter note, each a half sixteenth long, rising by a
// semitone from middle C: a preset file whose every note shows where its sixteenth landed.
inline juce::MidiFile risingSixteenths()
{
    constexpr int sixteenth = 24;
    juce::MidiMessageSequence track;
    for (int i = 0; i < 16; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), i * sixteenth);
        track.addEvent (juce::MidiMessage::noteOff (1, 60 + i, (juce::uint8) 0), i * sixteenth + sixteenth / 2);
    }
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}
}
