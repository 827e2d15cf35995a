#pragma once

// Chord-progression MIDI files for the batch conversion, and what its output files hold.

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

#include "converter/MidiFileBuilder.h"

namespace chordfiles
{
// Chord i sounds from starts[i] to the next start, the last one to end.
inline testmidi::Track progression (const std::vector<std::vector<int>>& chords, const std::vector<double>& starts, double end)
{
    testmidi::Track track;

    for (size_t i = 0; i < chords.size(); ++i)
        for (int pitch : chords[i])
            track.note (pitch, 100, starts[i], i + 1 < starts.size() ? starts[i + 1] : end);

    return track;
}

// Four chords of one bar each, C, Am, F and G, at 96 ticks per quarter note.
inline const std::vector<std::vector<int>> fourChords { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };

inline juce::File writeFourChords (const juce::File& file)
{
    return testmidi::write (file, { progression (fourChords, { 0, 384, 768, 1152 }, 1536) });
}

struct NoteOn
{
    int tick, pitch, velocity;
};

struct NoteOff
{
    int tick, pitch;
};

// The notes of a written file, in event order, and its other facts.
struct WrittenMidi
{
    bool readOk = false;
    int fileType = -1;
    short timeFormat = 0;
    int tracks = 0;
    juce::StringArray trackNames;
    int otherEvents = 0;    // neither notes, nor track names, nor the end of the track
    std::vector<NoteOn> ons;
    std::vector<NoteOff> offs;

    std::vector<int> onTicks() const
    {
        std::vector<int> ticks;
        for (const auto& on : ons)
            ticks.push_back (on.tick);
        return ticks;
    }

    std::vector<int> offTicks() const
    {
        std::vector<int> ticks;
        for (const auto& off : offs)
            ticks.push_back (off.tick);
        return ticks;
    }

    std::vector<int> pitches() const
    {
        std::vector<int> result;
        for (const auto& on : ons)
            result.push_back (on.pitch);
        return result;
    }

    std::vector<int> velocities() const
    {
        std::vector<int> result;
        for (const auto& on : ons)
            result.push_back (on.velocity);
        return result;
    }
};

inline WrittenMidi readWritten (const juce::File& file)
{
    WrittenMidi written;
    juce::FileInputStream in (file);
    juce::MidiFile midiFile;

    if (! in.openedOk() || ! midiFile.readFrom (in, false, &written.fileType))
        return written;

    written.readOk = true;
    written.timeFormat = midiFile.getTimeFormat();
    written.tracks = midiFile.getNumTracks();

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (auto* event : *midiFile.getTrack (t))
        {
            const auto& m = event->message;
            const int tick = (int) m.getTimeStamp();

            if (m.isNoteOn())
                written.ons.push_back ({ tick, m.getNoteNumber(), (int) m.getVelocity() });
            else if (m.isNoteOff())
                written.offs.push_back ({ tick, m.getNoteNumber() });
            else if (m.isTrackNameEvent())
                written.trackNames.add (m.getTextFromTextMetaEvent());
            else if (! m.isEndOfTrackMetaEvent())
                ++written.otherEvents;
        }
    }

    return written;
}
}
