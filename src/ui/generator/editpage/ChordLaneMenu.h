#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChordProgressionDisplayComponent;
class ScaleModel;

// The chord lane's right-click menu: changes the chord under the click (inversion,
// octave, any chord on any root), its bass note, or transposes the whole progression.
// Chord items are ticked when every note lies in the generator's scale. Message thread only.
class ChordLaneMenu
{
public:
    static const juce::StringArray& rootNames();
    // The chord types in menu order: ten triads, eleven four-note and eleven five-note chords.
    static const juce::StringArray& chordTypes();
    static constexpr int triadCount = 10, fourNoteCount = 11;
    static constexpr const char* transposeUpText = "Transpose all notes one semitone up";
    static constexpr const char* transposeDownText = "Transpose all notes one semitone down";

    // Root name, blank, type for every chord of the scale's vocabulary on every root that
    // lies wholly in the scale.
    static juce::StringArray getChordsFittingScale (const ScaleModel& scale);

    // The menu and the text of every item number (position 0 is "Nothing", never an item;
    // the root submenu titles take a position too).
    struct Built
    {
        juce::PopupMenu menu;
        juce::StringArray texts;
    };
    static Built build (const ScaleModel& scale);

    // Shows the menu at the mouse and acts on the chosen item for the chord at relativeX.
    static void show (ChordProgressionDisplayComponent& lane, double relativeX);
    // What choosing the item of this text does.
    static void apply (ChordProgressionDisplayComponent& lane, const juce::String& text, double relativeX);

private:
    ChordLaneMenu() = delete;
};
