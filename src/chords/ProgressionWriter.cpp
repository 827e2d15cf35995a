/*
 * Writes the generated chords and bass line as one MIDI track at 96 ticks per quarter note. Each
 * chord sounds from its start to the next start, or to the end for the last chord.
 */
#include "chords/ProgressionWriter.h"
#include "chords/ChordNotes.h"

#include "harmony/ScaleModel.h"
#include "tools/MidiTools.h"

bool ProgressionWriter::write (ChordGenerationState& state, juce::MidiFile& midiFile, juce::MidiMessageSequence& sequence)
{
    const int count = state.chordCount;

    // On mismatched sizes nothing is cleared or written.
    if (state.bassNotes.size() != count || state.chords.size() != count)
        return false;

    if (state.lockedScaleName.isNotEmpty())
    {
        state.scaleModel.setScaleNameFromString (state.lockedScaleName);
        state.scaleNotes = state.scaleModel.getInitialArray();
    }

    midiFile.clear();
    midiFile.setTicksPerQuarterNote (96);
    sequence.clear();

    auto& starts = state.harmonicRhythm;

    if (starts.size() != count)
    {
        // Without a start per chord, starts are rebuilt evenly: 768 ticks over 3 chords gives 0,
        // 256 and 512. A count of 0 never reaches the division.
        starts.clearQuick();
        for (int i = 0; i < count; ++i)
            starts.add (i * (state.totalLengthInTicks / count));
    }

    const auto addNote = [&sequence] (int note, int start, int end)
    {
        const auto byte = (juce::uint8) ChordNotes::foldIntoMidiRange (note);
        sequence.addEvent (juce::MidiMessage::noteOn (1, byte, (juce::uint8) 100).withTimeStamp (start));
        // Note-offs fall one tick before the end, so a pitch repeated by the next chord stops
        // before it starts again.
        sequence.addEvent (juce::MidiMessage::noteOff (1, byte, (juce::uint8) 0).withTimeStamp (end - 1));
    };

    for (int i = 0; i < count; ++i)
    {
        const int start = starts[i];
        // Chords on one tick still end their notes, where they start at the earliest.
        const int end = juce::jmax (start + 1, i + 1 < count ? starts[i + 1] : state.totalLengthInTicks);

        // A pitch sounds once per chord: a second note-on of it would cut the first short
        // and leave a note-off without a note.
        juce::Array<int> notes { state.bassNotes[i] };
        notes.addArray (state.chords.getReference (i));
        juce::Array<int> written;

        // The bass comes first, so a chord note that folds onto its pitch is dropped.
        for (const auto note : notes)
            if (written.addIfNotAlreadyThere (ChordNotes::foldIntoMidiRange (note)))
                addNote (note, start, end);
    }

    sequence = MidiTools::withMatchedPairs (std::move (sequence));
    midiFile.addTrack (sequence);
    return true;
}
