#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class MidiConverterModel;
class MidiConverterNoteModel;
class MidiEditorComponent;

// The mouse press of the piano roll and the menu of a note's modifiers that a right click
// opens. One table of rows builds the menu (ids 1, 2, ... in table order) and applies the
// chosen label to the note. Message thread only.
class MidiEditorNoteMenu
{
public:
    enum class Field { separator, reset, copy, paste, resume, extraNote, move, strum, octave, trigger };

    struct Row
    {
        Field field;
        const char* label;      // null for a separator
        const char* subMenu;    // null: the main menu
        int value;              // what the item writes; ticked while the note holds it
    };

    // Every row in menu order.
    static const std::vector<Row>& rows();

    // The menu for note, ticks from its values. labels gets a placeholder at index 0 and then
    // each item's label, so that an item's id is the index of its label.
    static juce::PopupMenu buildMenu (const MidiConverterNoteModel& note, juce::StringArray& labels);

    // Applies the item with this label to note; a label of no item changes nothing.
    static void applyLabel (const juce::String& label, MidiConverterNoteModel& note, MidiConverterModel& model);

    // A press on the piano roll: picks what a drag does (a marker handle, else painting notes
    // into the current group), puts a pressed note into the current group and selects it,
    // and on a right click shows the note's menu modally and applies the choice.
    static void handlePress (MidiEditorComponent& editor, const juce::MouseEvent& e);

private:
    static bool isTicked (const Row& row, const MidiConverterNoteModel& note);
    static void showMenu (MidiEditorComponent& editor, MidiConverterNoteModel& note);
};
