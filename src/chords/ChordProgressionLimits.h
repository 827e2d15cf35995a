#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "chords/ChordProgressionModel.h"

// The longest chord progression a user can make, and the refusal of anything beyond it.
// Every source of a progression (generator, MIDI file, chord edits) tidies it onto a grid
// of eighth notes (48 ticks at 96 per quarter) within ChordProgressionModel::maxTicks
// ticks, whatever its time signature, each chord holding a pitch once (and perhaps a bass
// added below). So a progression has at most maxChords chords in all (one per grid step
// of those ticks; a text is held to the total, wherever its chords lie), at most
// maxNotesAtOneTick note-ons at one tick, and (paired as the model pairs them) no more
// note-offs that end no note than note-ons and a chord's worth (a pitch twice in a chord
// leaves one).
//
// A progression's text is checked before it is read: the check keeps no events, so what
// is refused costs no more memory than its text, and what is read stays within the
// limits above.
class ChordProgressionLimits
{
public:
    static constexpr int gridTicks = 48;
    // Each of the 128 pitches, and room for a bass added to a chord that holds them all.
    static constexpr int maxNotesAtOneTick = 256;

    // maxBars bars of 4/4, whatever the progression's time signature.
    static constexpr juce::int64 longestTicks = ChordProgressionModel::maxTicks;
    // One chord for each grid step of those ticks.
    static constexpr int maxChords = (int) (longestTicks / gridTicks);

    // Why the events of a progression's text (a MidiDataModel text, as the model's text
    // form, ".cps" files and the generator's state hold it) make no progression; empty
    // when they do. Read as MidiDataModel::setFromString reads them and paired as
    // MidiTools::withMatchedPairs pairs them, keeping no more than a tick and a pitch of
    // each; it stops at the first event beyond the limits.
    static juce::String refusalOfText (const juce::String& text);
    // The time signature MidiDataModel::setFromString reads from the text ("mt", "mb";
    // 4/4 when a key is missing).
    static void readTimeSignatureOfText (const juce::String& text, int& numerator, int& denominator);
    // The same from the keys before the events ("data"), as the texts we write give it:
    // it costs nothing however many events follow.
    static void readLeadingTimeSignatureOfText (const juce::String& text, int& numerator, int& denominator);
    // The same check for a sequence already read whose pairs are matched (as the model
    // holds its progressions): a note-off ends no note when no note-on points to it.
    static juce::String refusalOf (const juce::MidiMessageSequence& sequence);

private:
    static void readSignature (const juce::String& text, int& numerator, int& denominator, bool beforeEvents);
};
