#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Static helpers that read, measure and rework MIDI data. Every function takes its MIDI
// data by value and returns new data. Time stamps are ticks; a chord is the set of
// note-ons whose time stamps truncate to the same whole tick. A "matched" note-off is the
// one withMatchedPairs linked to a note-on.
class MidiTools
{
public:
    MidiTools() = delete;

    // The sequence with each note-on linked to its note-off (noteOffObject) by the
    // framework's rules: a note-on takes the next event of the same channel and note
    // number if that is a note-off (status 0x80, or 0x90 with velocity 0); if it is
    // another note-on, a note-off (velocity 0) is inserted just before that one, at its
    // time; if there is none, the note-on stays without. Events keep their order. One
    // pass, where the framework's updateMatchedPairs searches onwards from each note-on.
    static juce::MidiMessageSequence withMatchedPairs (juce::MidiMessageSequence sequence);

    // The file with every track paired as withMatchedPairs does: for files read without
    // the framework's pairing (readFrom with createMatchingNoteOffs false).
    static juce::MidiFile withMatchedPairs (juce::MidiFile midiFile);

    // The largest power of two a time signature's denominator may be: a 64th-note beat.
    // Beyond it bars grow so short that the readers' bar arithmetic breaks down (a loop of
    // one bar at 2^30 never ends; 2^31 does not fit an int).
    static constexpr int maxDenominatorPower = 6;

    // True for a time-signature meta event (0xFF 0x58), whatever its length byte says.
    static bool isTimeSignature (const juce::MidiMessage& message);

    // Why a time-signature meta event cannot be used (a numerator of 0, a denominator
    // beyond 2^maxDenominatorPower, fewer than two data bytes); empty when it can.
    static juce::String refusalOfTimeSignature (const juce::MidiMessage& timeSignature);

    // 4/4, or the earliest well-formed time-signature meta event of all tracks (equal
    // times in track order). Events that refusalOfTimeSignature refuses are ignored.
    static void getNumeratorAndDenominatorForMidiFile (const juce::MidiFile& midiFile, int& numerator, int& denominator);

    // Drops every upper voice (a note-on that is not its chord's lowest note, with its
    // matched note-off) by one common number of octaves: as far as the chord needing the
    // least drop allows, so that its lowest upper note lies below bass + 18.
    static juce::MidiMessageSequence moveBassAndRestCloseToEachOther (juce::MidiMessageSequence sequence);

    // Every note-on and its matched note-off moved by semitones, limited to 0..127.
    static juce::MidiMessageSequence moveEverythingBySemitones (juce::MidiMessageSequence sequence, int semitones);

    // Every note-on velocity lowered by a random 0..amount-1, never below 1 (a negative
    // amount counts as 0).
    static juce::MidiFile randomizeVelocity (juce::MidiFile midiFile, int amount);

    // Every paired note-on moved by a random offset (0..amount-1 for a positive amount,
    // amount..-amount-1 otherwise), kept only when it stays at or after 0 and before its
    // own note-off.
    static juce::MidiFile randomizePosition (juce::MidiFile midiFile, int amount);

    // The same two with a repeatable draw: track t uses the generator seeded with seed + t,
    // so that one seed always gives the same file.
    static juce::MidiFile randomizeVelocity (juce::MidiFile midiFile, int amount, juce::int64 seed);
    static juce::MidiFile randomizePosition (juce::MidiFile midiFile, int amount, juce::int64 seed);

    // A note whose end is overlapped by a later note (starting at or before the end and
    // ending at or after it) ends at min (later end, later start + overlapTicks), never
    // before its own start.
    static juce::MidiFile minimumOverlapLegato (juce::MidiFile midiFile, int overlapTicks);

    // chords: the number of chords; wideChords: chords with four or more distinct notes
    // whose two lowest lie more than 5 semitones apart; meanLowest: the integer mean of
    // those chords' lowest notes, written only when wideChords > 0.
    static void getChordProgressionStatistics (juce::MidiMessageSequence sequence, int& chords, int& wideChords, int& meanLowest);

    // "getOctaveRangeFromFirstBassNoteToMaxNoteInProgression": (highest note - lowest note
    // of the first chord) / 12 + 1. Any other name gives 0.
    static double getChordProgressionStatistic (juce::MidiMessageSequence sequence, juce::String statisticName);

    static int getNumberOfChords (juce::MidiMessageSequence sequence);

    // The chords whose position p lies in [startFraction * L, endFraction * L) (L: time
    // of the last event, bounds truncated), in ascending order, each with its distinct
    // notes in event order; p / L goes to positions for each chord when given.
    static juce::Array<juce::Array<int>> getChords (juce::MidiMessageSequence sequence, double startFraction, double endFraction,
                                                    juce::Array<double>* positions = nullptr);

    // The candidates' pitch classes ordered from the least to the most dissonant against
    // the chord notes (interval-class weights 0, 8, 5, 0, 0, 2, 4; times 1.4, truncated,
    // for candidates listed in preferred), ties by lower pitch class; each distinct
    // (score, pitch class) pair once.
    static juce::Array<int> getWeightedHarmonicModNotes (juce::Array<int> candidates, juce::Array<int> chordNotes,
                                                        juce::Array<int> preferred);

    // "C", "Db"/"C#", ... by scale name ("Major": flats; "Minor": "Bb" only; else sharps);
    // "" for a negative note.
    static juce::String getNoteNameForNote (int note, juce::String scaleName);
};
