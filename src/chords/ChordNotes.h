#pragma once

#include <juce_core/juce_core.h>

// Small helpers on the note lists of a chord progression: MIDI range, ends of a list,
// pitch classes and the bar test shared by the voicing steps.
class ChordNotes
{
public:
    ChordNotes() = delete;

    // The note moved by whole octaves into 0..127 (a note byte keeps only 7 bits, so a
    // note outside would sound as an unrelated pitch).
    static int foldIntoMidiRange (int note) noexcept;
    static void foldIntoMidiRange (juce::Array<int>& notes) noexcept;
    // Folds, then sorts ascending.
    static void foldAndSort (juce::Array<int>& notes);

    // Last and first entry; 0 for an empty list.
    static int top (const juce::Array<int>& notes) noexcept;
    static int lowest (const juce::Array<int>& notes) noexcept;

    // 0..11, also for negative notes.
    static int pitchClass (int note) noexcept;

    // True when chord index opens a bar (384 ticks) other than its predecessor's, that bar
    // is not bar 0 and is a multiple of everyBars (taken as at least 1). A chord without
    // an entry in harmonicRhythm counts as a chord of bar 0.
    static bool opensResetBar (const juce::Array<int>& harmonicRhythm, int index, int everyBars) noexcept;
};
