#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

#include "Timeline.h"
#include "chords/ChordProgressionModel.h"

class OutputFile;

// The longest the host plays of a MIDI file, of --bars, of a loop and of a tail: as long as
// the longest chord progression and render, whatever the time signature.
constexpr int maxPlayedBars = ChordProgressionModel::maxBars; // of 4/4
constexpr double maxPlayedQuarters = maxPlayedBars * 4.0;
// The tempi the host plays, as --bpm takes them.
constexpr double minimumBpm = 1.0, maximumBpm = 999.0;

// One MIDI event at a host sample.
struct TimedMidi
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

// The playable content of a standard MIDI file: every non-meta event of all tracks,
// in time order, with time stamps in quarter notes.
struct InputMidi
{
    std::vector<std::pair<double, juce::MidiMessage>> events;
    int numerator = 4;   // from the file's earliest time-signature event
    int denominator = 4;
    double bpm = 0.0;    // from its earliest tempo event; 0 when it has none

    double lastEventQuarters() const { return events.empty() ? 0.0 : events.back().first; }
};

// Reads a standard MIDI file. Returns an error text, empty on success. A file with an event
// to play past maxPlayedQuarters is refused, with the event's tick.
juce::String readInputMidi (const juce::File& file, InputMidi& result);

// Writes a format-1 file at ticksPerQuarter (96 by default): a tempo track with the tempo and
// time signature, and one track with the events at their samples converted to ticks. A note
// still sounding at endSample, the run's end, gets its note-off there (one for each note-on
// of that channel and note that has none), so that no note of the file is without an end.
// The file is staged in output, to be put in place with the run's other outputs.
juce::String writeOutputMidi (OutputFile& output, const std::vector<TimedMidi>& events, const Timeline& timeline,
                              juce::int64 endSample, int ticksPerQuarter = 96);
