/*
 * Builds small standard MIDI files for the converter's tests. A Track collects notes and other
 * timed events through chained calls that each return the track. sequence() merges them into one
 * time-sorted JUCE sequence, with each note-on paired to its note-off. bytesOf writes one track
 * chunk per Track into a type 1 file at the given ticks per quarter note, and write puts those
 * bytes on disk.
 */
#pragma once

// Small standard MIDI files made in the test, written to disk for the converter to load.

#include <juce_audio_basics/juce_audio_basics.h>

namespace testmidi
{
// With the defaults a note lasts 24 ticks, which is a sixteenth note at the default 96 ticks per
// quarter.
struct Note
{
    int note = 60, velocity = 100;
    double start = 0, end = 24;   // in the file's ticks
    int channel = 1;
};

struct Track
{
    juce::Array<Note> notes;
    juce::Array<juce::MidiMessage> events;   // time stamps in the file's ticks

    Track& note (int number, int velocity, double start, double end)
    {
        // Notes added through this method are always on channel 1.
        notes.add ({ number, velocity, start, end, 1 });
        return *this;
    }

    Track& controller (int number, int value, double tick)
    {
        events.add (juce::MidiMessage::controllerEvent (1, number, value).withTimeStamp (tick));
        return *this;
    }

    // value 0 to 16383, 8192 the centre
    Track& pitchBend (int value, double tick)
    {
        events.add (juce::MidiMessage::pitchWheel (1, value).withTimeStamp (tick));
        return *this;
    }

    Track& timeSignature (int numerator, int denominator, double tick = 0)
    {
        events.add (juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator).withTimeStamp (tick));
        return *this;
    }

    Track& meta (const juce::MidiMessage& message)
    {
        events.add (message);
        return *this;
    }

    juce::MidiMessageSequence sequence() const
    {
        juce::MidiMessageSequence s;

        for (const auto& e : events)
            s.addEvent (e);

        for (const auto& n : notes)
        {
            s.addEvent (juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8) n.velocity).withTimeStamp (n.start));
            s.addEvent (juce::MidiMessage::noteOff (n.channel, n.note).withTimeStamp (n.end));
        }

        // Sorting comes first because updateMatchedPairs links each note-on to a later note-off,
        // and the events and notes were added in separate runs that may be out of time order.
        s.sort();
        s.updateMatchedPairs();
        return s;
    }
};

// The bytes of a file with these tracks at ticksPerQuarter.
inline juce::MemoryBlock bytesOf (const juce::Array<Track>& tracks, int ticksPerQuarter = 96)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);

    for (const auto& t : tracks)
        file.addTrack (t.sequence());

    juce::MemoryOutputStream out;
    // Type 1 keeps the tracks as separate chunks in the order given.
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

inline juce::File write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Creating the folder first lets the file be written where its folder does not exist yet.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

inline juce::File write (const juce::File& file, const juce::Array<Track>& tracks, int ticksPerQuarter = 96)
{
    return write (file, bytesOf (tracks, ticksPerQuarter));
}
}
