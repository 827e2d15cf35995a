/*
 * Builds a note's modifier menu from one static table of rows and writes the chosen item back to
 * the note. buildMenu walks the rows in order, opens a new submenu each time a row's submenu name
 * changes, and stores every item's label so that the id the menu returns indexes that label.
 * showMenu runs the menu modally, and applyLabel finds the label in the table again and calls the
 * note's setter for that row's field. handlePress is the piano roll's press handler: the marker
 * handles set the drag mode first, otherwise the pressed note is selected, put into the current
 * group and, on a right click, given the menu.
 */
#include "ui/converter/MidiEditorNoteMenu.h"

#include "converter/MidiConverterModel.h"
#include "core/PluginModel.h"
#include "tools/UserInteraction.h"
#include "ui/converter/MidiEditorComponent.h"

namespace
{
using Field = MidiEditorNoteMenu::Field;

// The rows of one submenu must stay together in the table. buildMenu closes a submenu as soon as
// the name changes, so a later row with the same name would add a second submenu with that name.
constexpr const char* extra = "Add extra note";
constexpr const char* move = "Move note";
constexpr const char* strum = "Strum";
constexpr const char* octave = "Octave";
constexpr const char* more = "More";

// A separator row goes into the named submenu, or into the main menu when it has no name. Its
// value is never read: isTicked returns false for it and applyLabel skips it because its label is
// null.
MidiEditorNoteMenu::Row separator (const char* subMenu = nullptr)
{
    return { Field::separator, nullptr, subMenu, 0 };
}

// Table order is menu order. Labels must stay unique, because applyLabel finds a row by its text.
// Rows without a submenu that follow a submenu go to the main menu once that submenu is closed.
// For example, the main-menu separator after the octave rows closes the Octave submenu, and the
// trigger rows then land in the main menu.
std::vector<MidiEditorNoteMenu::Row> makeRows()
{
    return {
        { Field::reset, "Reset", nullptr, 0 },
        separator(),
        { Field::copy, "Copy", nullptr, 0 },
        { Field::paste, "Paste", nullptr, 0 },
        separator(),
        { Field::resume, "Resume playing notes", nullptr, 1 },

        { Field::extraNote, "Add extra note: + 5", extra, 6 },
        { Field::extraNote, "Add extra note: + 4", extra, 5 },
        { Field::extraNote, "Add extra note: + 3", extra, 4 },
        { Field::extraNote, "Add extra note: + 2", extra, 3 },
        { Field::extraNote, "Add extra note: + 1", extra, 2 },
        separator (extra),
        { Field::extraNote, "Add no extra note", extra, 0 },
        separator (extra),
        { Field::extraNote, "Add extra note: - 1", extra, 21 },
        { Field::extraNote, "Add extra note: - 2", extra, 22 },
        { Field::extraNote, "Add extra note: - 3", extra, 23 },
        { Field::extraNote, "Add extra note: - 4", extra, 24 },
        { Field::extraNote, "Add extra note: - 5", extra, 25 },
        separator (extra),
        { Field::extraNote, "Add extra note: + 5 (+ Oct)", extra, 45 },
        { Field::extraNote, "Add extra note: + 4 (+ Oct)", extra, 44 },
        { Field::extraNote, "Add extra note: + 3 (+ Oct)", extra, 43 },
        { Field::extraNote, "Add extra note: + 2 (+ Oct)", extra, 42 },
        { Field::extraNote, "Add extra note: + 1 (+ Oct)", extra, 41 },
        separator (extra),
        { Field::extraNote, "Add extra note: + Octave", extra, 40 },
        separator (extra),
        { Field::extraNote, "Add extra note: - 1 (+ Oct)", extra, 61 },
        { Field::extraNote, "Add extra note: - 2 (+ Oct)", extra, 62 },
        { Field::extraNote, "Add extra note: - 3 (+ Oct)", extra, 63 },
        { Field::extraNote, "Add extra note: - 4 (+ Oct)", extra, 64 },
        { Field::extraNote, "Add extra note: - 5 (+ Oct)", extra, 65 },

        { Field::move, "Move on scale: + 5", move, 71 },
        { Field::move, "Move on scale: + 4", move, 70 },
        { Field::move, "Move on scale: + 3", move, 69 },
        { Field::move, "Move on scale: + 2", move, 68 },
        { Field::move, "Move on scale: + 1", move, 67 },
        separator (move),
        { Field::move, "Don't move", move, 0 },
        separator (move),
        { Field::move, "Move on scale: - 1", move, 77 },
        { Field::move, "Move on scale: - 2", move, 78 },
        { Field::move, "Move on scale: - 3", move, 79 },
        { Field::move, "Move on scale: - 4", move, 80 },
        { Field::move, "Move on scale: - 5", move, 81 },
        separator (move),
        { Field::move, "Move one semitone up", move, 1 },
        { Field::move, "Move one semitone down", move, 2 },
        { Field::move, "Move two semitones up", move, 3 },
        { Field::move, "Move two semitones down", move, 4 },
        separator(),

        { Field::strum, "Strum + 8", strum, 8 },
        { Field::strum, "Strum + 7", strum, 7 },
        { Field::strum, "Strum + 6", strum, 6 },
        { Field::strum, "Strum + 5", strum, 5 },
        { Field::strum, "Strum + 4", strum, 4 },
        { Field::strum, "Strum + 3", strum, 3 },
        { Field::strum, "Strum 0", strum, 0 },
        { Field::strum, "Strum - 3", strum, -3 },
        { Field::strum, "Strum - 4", strum, -4 },
        { Field::strum, "Strum - 5", strum, -5 },
        { Field::strum, "Strum - 6", strum, -6 },
        { Field::strum, "Strum - 7", strum, -7 },
        { Field::strum, "Strum - 8", strum, -8 },

        { Field::octave, "Octave + 2", octave, 2 },
        { Field::octave, "Octave + 1", octave, 1 },
        { Field::octave, "Octave 0", octave, 0 },
        { Field::octave, "Octave - 1", octave, -1 },
        { Field::octave, "Octave - 2", octave, -2 },
        separator(),

        { Field::trigger, "+ 5", nullptr, 5 },
        { Field::trigger, "+ 4", nullptr, 4 },
        { Field::trigger, "+ 3", nullptr, 3 },
        { Field::trigger, "+ 2", nullptr, 2 },
        { Field::trigger, "+ 1", nullptr, 1 },
        { Field::trigger, "0", nullptr, 0 },
        { Field::trigger, "- 1", nullptr, -1 },
        { Field::trigger, "- 2", nullptr, -2 },
        { Field::trigger, "- 3", nullptr, -3 },
        { Field::trigger, "- 4", nullptr, -4 },
        { Field::trigger, "- 5", nullptr, -5 },

        { Field::trigger, "+ 10", more, 10 },
        { Field::trigger, "+ 9", more, 9 },
        { Field::trigger, "+ 8", more, 8 },
        { Field::trigger, "+ 7", more, 7 },
        { Field::trigger, "+ 6", more, 6 },
        separator (more),
        { Field::trigger, "- 6", more, -6 },
        { Field::trigger, "- 7", more, -7 },
        { Field::trigger, "- 8", more, -8 },
        { Field::trigger, "- 9", more, -9 },
        { Field::trigger, "- 10", more, -10 },
        separator(),
    };
}

// Submenu names are compared by text, so equal strings at different addresses count as the same
// submenu. Two nulls match; a null and a name never match.
bool sameSubMenu (const char* a, const char* b)
{
    return a == b || (a != nullptr && b != nullptr && juce::String (a) == b);
}

// The edges count as inside here. Rectangle::contains leaves out the right and bottom edges, but
// this test accepts a point on getRight() or getBottom().
bool inHandle (juce::Rectangle<int> handle, juce::Point<int> p)
{
    return handle.getX() <= p.x && p.x <= handle.getRight() && handle.getY() <= p.y && p.y <= handle.getBottom();
}
}

const std::vector<MidiEditorNoteMenu::Row>& MidiEditorNoteMenu::rows()
{
    // Built on the first call and kept for the life of the program, so the Row pointers that
    // applyLabel takes into it stay valid.
    static const auto table = makeRows();
    return table;
}

bool MidiEditorNoteMenu::isTicked (const Row& row, const MidiConverterNoteModel& note)
{
    // A row is ticked while the note's field equals the row's value. A note whose value matches no
    // row shows no tick for that field.
    switch (row.field)
    {
        // Resume has one row, with value 1, and it is ticked while the note's flag is set.
        case Field::resume:    return note.resumePlayingNotes == (row.value != 0);
        case Field::extraNote: return note.addExtraNotes == row.value;
        case Field::move:      return note.moveNote == row.value;
        case Field::strum:     return note.strum == row.value;
        case Field::octave:    return note.octave == row.value;
        case Field::trigger:   return note.triggerValue == row.value;
        case Field::separator:
        case Field::reset:
        case Field::copy:
        case Field::paste:     return false;
    }

    // Reached only for a Field value outside the enumerators, such as one cast from an int.
    return false;
}

juce::PopupMenu MidiEditorNoteMenu::buildMenu (const MidiConverterNoteModel& note, juce::StringArray& labels)
{
    // Index 0 holds a placeholder because the menu returns 0 when it is dismissed, so the first
    // real item gets id 1.
    labels.clear();
    labels.add ("Nothing");

    juce::PopupMenu main, sub;
    const char* subName = nullptr;

    for (const auto& row : rows())
    {
        // Crossing a submenu boundary adds the open submenu to main. For example, going from the
        // last extra-note row to the first move row adds the extra-note submenu and starts an
        // empty one for move.
        if (! sameSubMenu (row.subMenu, subName))
        {
            if (subName != nullptr)
                main.addSubMenu (subName, sub);

            // sub is cleared on every name change, including a change back to the main menu, so no
            // item carries over into the next submenu.
            sub = {};
            subName = row.subMenu;
        }

        auto& menu = row.subMenu != nullptr ? sub : main;

        // Separators add no label, so they do not shift the ids of the items after them.
        if (row.field == Field::separator)
        {
            menu.addSeparator();
            continue;
        }

        labels.add (row.label);
        // The id is the index just given to the label. With separators skipped, Reset gets 1, Copy
        // 2, Paste 3 and Resume 4.
        menu.addItem (labels.size() - 1, row.label, true, isTicked (row, note));
    }

    // The table ends with a main-menu separator, so this runs only if a submenu row comes last.
    if (subName != nullptr)
        main.addSubMenu (subName, sub);

    return main;
}

void MidiEditorNoteMenu::applyLabel (const juce::String& label, MidiConverterNoteModel& note, MidiConverterModel& model)
{
    // The row is matched by label rather than by id, so the caller's labels and this table only
    // need to agree on text. The loop keeps the last match.
    const Row* chosen = nullptr;

    for (const auto& row : rows())
        if (row.label != nullptr && label == row.label)
            chosen = &row;

    if (chosen == nullptr)
        return;

    const int value = chosen->value;

    switch (chosen->field)
    {
        // Copy and paste go through the model, which gets the note by pointer.
        case Field::copy:      model.copyNoteData (&note); break;
        case Field::paste:     model.pasteNoteData (&note); break;
        case Field::trigger:   note.setTriggerValue (value); break;
        // "Octave + 1" alone switches back to 0.
        case Field::octave:    note.setOctave (value == 1 && note.octave == 1 ? 0 : value); break;
        case Field::strum:     note.setStrum (value); break;
        // The row's value is ignored: choosing the item flips the flag, so the tick always shows
        // the state before the click.
        case Field::resume:    note.setResumePlayingNotes (! note.resumePlayingNotes); break;
        case Field::extraNote: note.setAddExtraNotes (value); break;
        case Field::move:      note.setMoveNote (value); break;
        // Sets every modifier back to zero or false. The note's group and the selection are left
        // unchanged.
        case Field::reset:
            note.setTriggerValue (0);
            note.setOctave (0);
            note.setStrum (0);
            note.setResumePlayingNotes (false);
            note.setAddExtraNotes (0);
            note.setMoveNote (0);
            break;
        case Field::separator: break;
    }
}

void MidiEditorNoteMenu::handlePress (MidiEditorComponent& editor, const juce::MouseEvent& e)
{
    // Painting notes is the default. It is set first so that a press outside the handles never
    // keeps a marker mode from an earlier drag.
    editor.dragMode = 0;
    const auto p = e.getPosition();

    // The start handle is tested first, so where the two handles overlap the start marker wins.
    if (inHandle (editor.startHandleBounds, p))
    {
        editor.dragMode = 1;
        // The grab point inside the handle. For example, a handle at x 100 pressed at x 103 gives
        // an offset of 3.
        editor.dragOffset = p.x - editor.startHandleBounds.getX();
        return;
    }

    if (inHandle (editor.endHandleBounds, p))
    {
        // The width is added: the model's snap of the end adds the two steps back.
        editor.dragMode = 2;
        // For example, a handle at x 200 that is 10 wide, pressed at x 204, gives 204 - 200 + 10 =
        // 14.
        editor.dragOffset = p.x - editor.endHandleBounds.getX() + editor.endHandleBounds.getWidth();
        return;
    }

    auto* model = editor.model;
    auto* note = editor.noteAt (p.x, p.y);
    // A press on empty grid, or with no model, leaves dragMode at 0 and selects nothing.
    if (model == nullptr || note == nullptr)
        return;

    // Selecting and regrouping happen for any button, so a right click also moves the note into
    // the current group before the menu opens.
    model->setCurrentlySelectedNote (note);
    note->setGroupId (model->currentGroupId);

    // Any menu still open from an earlier press is closed before this press goes on.
    juce::PopupMenu::dismissAllActiveMenus();

    if (e.mods.isRightButtonDown())
        showMenu (editor, *note);
}

void MidiEditorNoteMenu::showMenu (MidiEditorComponent& editor, MidiConverterNoteModel& note)
{
    juce::StringArray labels;
    const auto menu = buildMenu (note, labels);

    // The pointer's screen position. It becomes a zero-size target area below, so the menu opens
    // at the pointer.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    auto options = juce::PopupMenu::Options();

    // The target component first: it sets the area to its own bounds, replaced here.
    if (editor.pluginModel != nullptr && editor.pluginModel->editorHooks.editor != nullptr)
        options = options.withTargetComponent (editor.pluginModel->editorHooks.editor);

    options = options.withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });

    // Blocks until the menu closes. 0 means the menu was dismissed without a choice.
    const int id = UserInteraction::get().showPopupMenu (menu, options);

    // The menu ran a modal loop: the note may have gone with a file loaded meanwhile.
    auto* model = editor.model;
    // editor.model is read only after the loop, so a model that was replaced while the menu was
    // open is the one checked.
    if (id == 0 || model == nullptr || ! model->notes.contains (&note))
        return;

    // labels[id] is the text that buildMenu stored for this id; applyLabel maps it back to its
    // row.
    applyLabel (labels[id], note, *model);
}
