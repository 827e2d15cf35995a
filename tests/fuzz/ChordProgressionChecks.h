#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstddef>
#include <cstdint>

class ChordProgressionModel;
class GeneratorModel;

// What the chord-progression harnesses check on the generator's progression model. Each
// check ends the process through fuzzsupport::fail when it does not hold.
namespace chordchecks
{
// The generator of fuzzsupport::generatorProcessor() with a fresh instance's settings and
// no progression, its renders stopped and its presets' flags as a fresh library has them. Its preset library, loaded once with the instance, is not loaded again: the
// harnesses never change it.
GeneratorModel& freshGenerator();

// That generator's progression model with the test progression loaded: every input
// starts from it.
ChordProgressionModel& modelWithTestProgression();

// A refused input left the model as stateOf described it before; an accepted one left
// it available with a transformed progression.
void checkRefused (const char* harness, const ChordProgressionModel& model, const juce::String& before);
void checkAccepted (const char* harness, const ChordProgressionModel& model);

// Both progressions lie within the longest progression the model takes: no event before
// tick 0 or past ChordProgressionModel::maxTicks, no more chords than grid steps and no
// more notes at one time than ChordProgressionLimits allows.
void checkWithinLongestProgression (const char* harness, const ChordProgressionModel& model);

// The notes of a sequence, sorted, one "pitch velocity start-end" per note-on ("start-"
// without a note-off), then its note-offs without a note-on: two sequences that sound
// the same have the same description, whatever the order of events at one tick.
juce::String notesOf (const juce::MidiMessageSequence& sequence);

// Both progressions, the available flag and the generator's scale.
juce::String stateOf (const ChordProgressionModel& model);

// Every note byte is in 0..127 and every note-off that a note-on points at has its
// pitch and does not come before it. With tidied, every note-on also has a note-off
// after it, no time lies below 0, and no note-off is left over.
void checkSequence (const char* harness, const juce::MidiMessageSequence& sequence, const char* which, bool tidied);

// The generator's scale is one it knows, with a root in 0..11.
void checkScale (const char* harness, const ChordProgressionModel& model);

// The progressions' text form loads back to the same progressions and scale.
void checkDataStringRoundTrip (const char* harness, ChordProgressionModel& model);

// Chord edits driven by the bytes, four per edit: a chord-menu command at a position,
// a note moved or pushed within a chord, or a look-up of the chord at a position. After
// each the original is untouched, and the transformed progression is a tidied one once
// an edit went through (from the start when tidied); after all of them the text form
// loads back.
void runChordEdits (const char* harness, ChordProgressionModel& model, const uint8_t* bytes, size_t size, bool tidied);
}
