/*
 * Tests the right-click menu of the converter's piano roll through the pianoroll fixture, with
 * menu answers scripted in advance on the shared interaction. A table of expected items drives the
 * checks. Each row gives an item's id, its label, its sub-menu and the field and value it writes.
 * The checks cover the menu's layout, the value each item writes and which items are ticked.
 * Helper functions flatten the recorded menu tree into text, ticked labels, sub-menu names and an
 * item count. Each test sets note or model fields, scripts a choice or a dismissal, presses, and
 * then checks the note, the model, the recorded menus and the messages caught by MessageRecorder.
 */
#include <gtest/gtest.h>

#include "ui/converter/MidiEditorNoteMenu.h"
#include "ui/converter/PianoRollFixture.h"

using testenv::MessageRecorder;
using Menu = testenv::ScriptedUserInteraction::Menu;
using MenuItem = testenv::ScriptedUserInteraction::MenuItem;

namespace
{
// Which note value an item writes; reset, copy and paste have no field of their own, so valueOf
// gives 0 for them.
enum class Field { reset, copy, paste, resume, extra, move, strum, octave, trigger };

// One row per menu item, in the order the menu shows them.
struct Expected
{
    // The id looked up with the recorded menu's find and passed to chooseMenuItem.
    int id;
    const char* label;
    const char* subMenu;   // "" for the main menu
    // The field the item writes, so valueOf can read it back after the choice.
    Field field;
    // What the field holds after the choice; for extra and move this is a stored code, not the
    // label's number, e.g. "Add extra note: + 1" writes 2 and "- 1" writes 21.
    int value;
};

// The note menu as users know it: id, label, where it sits, and what it writes.
const Expected items[] = {
    { 1, "Reset", "", Field::reset, 0 },
    { 2, "Copy", "", Field::copy, 0 },
    { 3, "Paste", "", Field::paste, 0 },
    { 4, "Resume playing notes", "", Field::resume, 1 },
    { 5, "Add extra note: + 5", "Add extra note", Field::extra, 6 },
    { 6, "Add extra note: + 4", "Add extra note", Field::extra, 5 },
    { 7, "Add extra note: + 3", "Add extra note", Field::extra, 4 },
    { 8, "Add extra note: + 2", "Add extra note", Field::extra, 3 },
    { 9, "Add extra note: + 1", "Add extra note", Field::extra, 2 },
    { 10, "Add no extra note", "Add extra note", Field::extra, 0 },
    { 11, "Add extra note: - 1", "Add extra note", Field::extra, 21 },
    { 12, "Add extra note: - 2", "Add extra note", Field::extra, 22 },
    { 13, "Add extra note: - 3", "Add extra note", Field::extra, 23 },
    { 14, "Add extra note: - 4", "Add extra note", Field::extra, 24 },
    { 15, "Add extra note: - 5", "Add extra note", Field::extra, 25 },
    { 16, "Add extra note: + 5 (+ Oct)", "Add extra note", Field::extra, 45 },
    { 17, "Add extra note: + 4 (+ Oct)", "Add extra note", Field::extra, 44 },
    { 18, "Add extra note: + 3 (+ Oct)", "Add extra note", Field::extra, 43 },
    { 19, "Add extra note: + 2 (+ Oct)", "Add extra note", Field::extra, 42 },
    { 20, "Add extra note: + 1 (+ Oct)", "Add extra note", Field::extra, 41 },
    { 21, "Add extra note: + Octave", "Add extra note", Field::extra, 40 },
    { 22, "Add extra note: - 1 (+ Oct)", "Add extra note", Field::extra, 61 },
    { 23, "Add extra note: - 2 (+ Oct)", "Add extra note", Field::extra, 62 },
    { 24, "Add extra note: - 3 (+ Oct)", "Add extra note", Field::extra, 63 },
    { 25, "Add extra note: - 4 (+ Oct)", "Add extra note", Field::extra, 64 },
    { 26, "Add extra note: - 5 (+ Oct)", "Add extra note", Field::extra, 65 },
    { 27, "Move on scale: + 5", "Move note", Field::move, 71 },
    { 28, "Move on scale: + 4", "Move note", Field::move, 70 },
    { 29, "Move on scale: + 3", "Move note", Field::move, 69 },
    { 30, "Move on scale: + 2", "Move note", Field::move, 68 },
    { 31, "Move on scale: + 1", "Move note", Field::move, 67 },
    { 32, "Don't move", "Move note", Field::move, 0 },
    { 33, "Move on scale: - 1", "Move note", Field::move, 77 },
    { 34, "Move on scale: - 2", "Move note", Field::move, 78 },
    { 35, "Move on scale: - 3", "Move note", Field::move, 79 },
    { 36, "Move on scale: - 4", "Move note", Field::move, 80 },
    { 37, "Move on scale: - 5", "Move note", Field::move, 81 },
    { 38, "Move one semitone up", "Move note", Field::move, 1 },
    { 39, "Move one semitone down", "Move note", Field::move, 2 },
    { 40, "Move two semitones up", "Move note", Field::move, 3 },
    { 41, "Move two semitones down", "Move note", Field::move, 4 },
    { 42, "Strum + 8", "Strum", Field::strum, 8 },
    { 43, "Strum + 7", "Strum", Field::strum, 7 },
    { 44, "Strum + 6", "Strum", Field::strum, 6 },
    { 45, "Strum + 5", "Strum", Field::strum, 5 },
    { 46, "Strum + 4", "Strum", Field::strum, 4 },
    { 47, "Strum + 3", "Strum", Field::strum, 3 },
    { 48, "Strum 0", "Strum", Field::strum, 0 },
    { 49, "Strum - 3", "Strum", Field::strum, -3 },
    { 50, "Strum - 4", "Strum", Field::strum, -4 },
    { 51, "Strum - 5", "Strum", Field::strum, -5 },
    { 52, "Strum - 6", "Strum", Field::strum, -6 },
    { 53, "Strum - 7", "Strum", Field::strum, -7 },
    { 54, "Strum - 8", "Strum", Field::strum, -8 },
    { 55, "Octave + 2", "Octave", Field::octave, 2 },
    { 56, "Octave + 1", "Octave", Field::octave, 1 },
    { 57, "Octave 0", "Octave", Field::octave, 0 },
    { 58, "Octave - 1", "Octave", Field::octave, -1 },
    { 59, "Octave - 2", "Octave", Field::octave, -2 },
    { 60, "+ 5", "", Field::trigger, 5 },
    { 61, "+ 4", "", Field::trigger, 4 },
    { 62, "+ 3", "", Field::trigger, 3 },
    { 63, "+ 2", "", Field::trigger, 2 },
    { 64, "+ 1", "", Field::trigger, 1 },
    { 65, "0", "", Field::trigger, 0 },
    { 66, "- 1", "", Field::trigger, -1 },
    { 67, "- 2", "", Field::trigger, -2 },
    { 68, "- 3", "", Field::trigger, -3 },
    { 69, "- 4", "", Field::trigger, -4 },
    { 70, "- 5", "", Field::trigger, -5 },
    { 71, "+ 10", "More", Field::trigger, 10 },
    { 72, "+ 9", "More", Field::trigger, 9 },
    { 73, "+ 8", "More", Field::trigger, 8 },
    { 74, "+ 7", "More", Field::trigger, 7 },
    { 75, "+ 6", "More", Field::trigger, 6 },
    { 76, "- 6", "More", Field::trigger, -6 },
    { 77, "- 7", "More", Field::trigger, -7 },
    { 78, "- 8", "More", Field::trigger, -8 },
    { 79, "- 9", "More", Field::trigger, -9 },
    { 80, "- 10", "More", Field::trigger, -10 },
};

// Reads any modifier field as an int, so every row of the table can be compared the same way.
int valueOf (const MidiConverterNoteModel& note, Field field)
{
    switch (field)
    {
        // The bool becomes 1 or 0, matching the value 1 that the table gives for "Resume playing
        // notes".
        case Field::resume:  return note.resumePlayingNotes ? 1 : 0;
        case Field::extra:   return note.addExtraNotes;
        case Field::move:    return note.moveNote;
        case Field::strum:   return note.strum;
        case Field::octave:  return note.octave;
        case Field::trigger: return note.triggerValue;
        // The three actions without a field share the fallthrough to the return of 0 below.
        case Field::reset:
        case Field::copy:
        case Field::paste:   break;
    }

    return 0;
}

// The menu as text: items by label, "-" for a separator, a sub-menu as name[...].
juce::String describe (const std::vector<MenuItem>& menuItems)
{
    // Each level is joined with "|", and a sub-menu recurses inside brackets; e.g. a sub-menu
    // "Octave" holding two items gives "Octave[Octave + 2|Octave + 1]".
    juce::StringArray parts;

    for (const auto& item : menuItems)
    {
        // The separator flag is tested first, so a separator never shows its text or sub-menu.
        if (item.separator)
            parts.add ("-");
        else if (! item.subMenu.empty())
            parts.add (item.text + "[" + describe (item.subMenu) + "]");
        else
            parts.add (item.text);
    }

    return parts.joinIntoString ("|");
}

// Walks the tree depth first, a header before its children, so the labels come out in menu order;
// the tick test compares whole arrays and relies on that order.
void collectTicked (const std::vector<MenuItem>& menuItems, juce::StringArray& ticked)
{
    for (const auto& item : menuItems)
    {
        if (item.ticked)
            ticked.add (item.text);

        // Recurses on every item; a leaf's empty sub-menu adds nothing.
        collectTicked (item.subMenu, ticked);
    }
}

// The name of the sub-menu that holds the item with this id ("" for the main menu).
juce::String subMenuOf (const std::vector<MenuItem>& menuItems, int id, const juce::String& name = {})
{
    for (const auto& item : menuItems)
    {
        // Only leaves match, so a sub-menu header that carries the same id is passed over.
        if (item.id == id && item.subMenu.empty())
            return name;

        // The header's text is passed down as the name, so a nested match returns the innermost
        // sub-menu; "?" means "not here", kept apart from "" for the main menu.
        if (! item.subMenu.empty())
            if (auto found = subMenuOf (item.subMenu, id, item.text); found != "?")
                return found;
    }

    // "?" is never an expected sub-menu name, so an item that cannot be found fails the comparison
    // instead of passing as main menu.
    return "?";
}

// Items that can be chosen, sub-menus included.
int countItems (const std::vector<MenuItem>& menuItems)
{
    // Headers count only their children and separators count zero; the 80 leaves match the 80
    // table rows.
    int n = 0;
    for (const auto& item : menuItems)
        n += item.subMenu.empty() ? (item.separator ? 0 : 1) : countItems (item.subMenu);
    return n;
}

// Fixture with two notes on the piano roll, for tests that press on one of them or between them.
class NoteMenu : public pianoroll::Fixture
{
protected:
    void SetUp() override
    {
        pianoroll::Fixture::SetUp();
        // Note 60 over ticks 0 to 90 in group 0; at one pixel per tick it lies far left of a press
        // at x 600.
        note = &addNote (60, 0, 90, 0);
        // A second note, 64 over ticks 200 to 290 in group 1, used as the copy source and for the
        // left-click test.
        other = &addNote (64, 200, 290, 1);
        // Painted once before any press, so the screen bounds that centreOf reads are filled in.
        paint();
    }

    // A right click on the note that chooses the item with this id.
    void choose (int id, MidiConverterNoteModel& target)
    {
        // The answer is scripted before the press, because the right press opens the menu and
        // takes the scripted answer then.
        interaction.chooseMenuItem (id);
        press (centreOf (target), juce::ModifierKeys::rightButtonModifier);
    }

    void choose (const juce::String& label, MidiConverterNoteModel& target)
    {
        interaction.chooseMenuItem (label);
        press (centreOf (target), juce::ModifierKeys::rightButtonModifier);
    }

    // Point into the model's notes, which hold them; they stay valid for the whole test.
    MidiConverterNoteModel* note = nullptr;
    MidiConverterNoteModel* other = nullptr;
};
}

TEST_F (NoteMenu, HoldsTheEightyItemsWithTheirSeparatorsAndSubMenus)
{
    // Dismissing makes the press record the menu without choosing anything, so the note is not
    // changed.
    interaction.dismissMenu();
    press (centreOf (*note), juce::ModifierKeys::rightButtonModifier);
    // Exactly one menu is recorded for one right press.
    ASSERT_EQ (interaction.menus.size(), 1);

    // The whole tree as describe writes it, separators and nesting included; any change of order,
    // label or grouping shows up here.
    const juce::String expected =
        "Reset|-|Copy|Paste|-|Resume playing notes"
        "|Add extra note[Add extra note: + 5|Add extra note: + 4|Add extra note: + 3|Add extra note: + 2|Add extra note: + 1"
        "|-|Add no extra note|-|Add extra note: - 1|Add extra note: - 2|Add extra note: - 3|Add extra note: - 4"
        "|Add extra note: - 5|-|Add extra note: + 5 (+ Oct)|Add extra note: + 4 (+ Oct)|Add extra note: + 3 (+ Oct)"
        "|Add extra note: + 2 (+ Oct)|Add extra note: + 1 (+ Oct)|-|Add extra note: + Octave|-"
        "|Add extra note: - 1 (+ Oct)|Add extra note: - 2 (+ Oct)|Add extra note: - 3 (+ Oct)"
        "|Add extra note: - 4 (+ Oct)|Add extra note: - 5 (+ Oct)]"
        "|Move note[Move on scale: + 5|Move on scale: + 4|Move on scale: + 3|Move on scale: + 2|Move on scale: + 1"
        "|-|Don't move|-|Move on scale: - 1|Move on scale: - 2|Move on scale: - 3|Move on scale: - 4"
        "|Move on scale: - 5|-|Move one semitone up|Move one semitone down|Move two semitones up"
        "|Move two semitones down]|-"
        "|Strum[Strum + 8|Strum + 7|Strum + 6|Strum + 5|Strum + 4|Strum + 3|Strum 0|Strum - 3|Strum - 4|Strum - 5"
        "|Strum - 6|Strum - 7|Strum - 8]"
        "|Octave[Octave + 2|Octave + 1|Octave 0|Octave - 1|Octave - 2]|-"
        "|+ 5|+ 4|+ 3|+ 2|+ 1|0|- 1|- 2|- 3|- 4|- 5"
        "|More[+ 10|+ 9|+ 8|+ 7|+ 6|-|- 6|- 7|- 8|- 9|- 10]|-";

    const auto& menu = interaction.menus.getReference (0);
    EXPECT_EQ (describe (menu.items), expected);

    // Every row must be present, labelled as listed, enabled and in its listed sub-menu.
    for (const auto& item : items)
    {
        const auto* shown = menu.find (item.id);
        ASSERT_NE (shown, nullptr) << item.id;
        EXPECT_EQ (shown->text, juce::String (item.label)) << item.id;
        EXPECT_TRUE (shown->enabled) << item.id;
        EXPECT_EQ (subMenuOf (menu.items, item.id), juce::String (item.subMenu)) << item.id;
    }

    // Only leaves are counted, and id 81 must not exist, so the menu has no item beyond the table.
    EXPECT_EQ (countItems (menu.items), 80);
    EXPECT_EQ (menu.find (81), nullptr);
}

TEST_F (NoteMenu, EveryItemWritesItsValueIntoThePressedNote)
{
    for (const auto& item : items)
    {
        // These actions do not write one fixed value, and other tests cover them.
        if (item.field == Field::reset || item.field == Field::copy || item.field == Field::paste)
            continue;

        // A note that holds none of the menu's values, so that every item changes it.
        note->triggerValue = 99;
        note->octave = 99;
        note->strum = 99;
        note->resumePlayingNotes = false;
        note->addExtraNotes = 99;
        note->moveNote = 99;
        // Follows the order of the fields array below; resume false reads back as 0.
        const int before[] = { 99, 99, 99, 0, 99, 99 };

        // A fresh recorder for each item, so each choice is counted on its own.
        MessageRecorder recorder (*note);
        choose (item.id, *note);
        // Posted messages must be delivered, with success, before the note and the recorder are
        // checked.
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (valueOf (*note, item.field), item.value) << item.label;
        // Exactly one message, since the starting value 99 or false is never what the item writes,
        // so every item really changes its field.
        EXPECT_EQ (recorder.messages.size(), 1) << item.label;

        // The other fields stay.
        const Field fields[] = { Field::trigger, Field::octave, Field::strum, Field::resume, Field::extra, Field::move };
        // Compares each untouched field with its starting value; the chosen field is skipped.
        for (int i = 0; i < 6; ++i)
            if (fields[i] != item.field)
                EXPECT_EQ (valueOf (*note, fields[i]), before[i]) << item.label;
    }
}

TEST_F (NoteMenu, TicksTheItemsOfTheNotesCurrentValues)
{
    const struct
    {
        int trigger, octave, strum;
        bool resume;
        int extra, move;
        // The expected ticked labels, in menu order, as collectTicked returns them.
        juce::StringArray ticked;
    } cases[] = {
        { 0, 0, 0, false, 0, 0, { "Add no extra note", "Don't move", "Strum 0", "Octave 0", "0" } },
        { 3, -1, 5, true, 43, 80,
          { "Resume playing notes", "Add extra note: + 3 (+ Oct)", "Move on scale: - 4", "Strum + 5", "Octave - 1", "+ 3" } },
        { -10, 2, -8, false, 40, 4,
          { "Add extra note: + Octave", "Move two semitones down", "Strum - 8", "Octave + 2", "- 10" } },
        // Values no item offers tick nothing.
        { 11, 3, 1, false, 7, 5, {} },
    };

    for (const auto& c : cases)
    {
        note->triggerValue = c.trigger;
        note->octave = c.octave;
        note->strum = c.strum;
        note->resumePlayingNotes = c.resume;
        note->addExtraNotes = c.extra;
        note->moveNote = c.move;

        // Each case opens a new menu without choosing, and lastMenu gives the one just opened.
        interaction.dismissMenu();
        press (centreOf (*note), juce::ModifierKeys::rightButtonModifier);

        juce::StringArray ticked;
        collectTicked (interaction.lastMenu()->items, ticked);
        EXPECT_EQ (ticked, c.ticked) << c.trigger;
    }
}

TEST_F (NoteMenu, ARightClickPutsTheNoteIntoTheCurrentGroupAndThenOpensTheMenu)
{
    // The note starts in group 2 while the current group is 4, so the regrouping can be seen.
    note->groupId = 2;
    model->currentGroupId = 4;
    // The "+ 2" item writes trigger value 2, which shows that the menu was opened and its choice
    // applied after the regrouping.
    interaction.chooseMenuItem ("+ 2");

    press (centreOf (*note), juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (note->groupId, 4);
    EXPECT_EQ (note->triggerValue, 2);
    EXPECT_EQ (model->currentlySelectedNote, note);
    ASSERT_EQ (interaction.menus.size(), 1);
    // The menu is shown modally, and the press leaves no drag mode set.
    EXPECT_TRUE (interaction.menus[0].modal);
    EXPECT_EQ (editor->dragMode, 0);
}

TEST_F (NoteMenu, ALeftClickSelectsAndGroupsTheNoteWithoutAMenu)
{
    model->currentGroupId = 5;
    // Default modifiers make this a left press, which selects and regroups but records no menu.
    press (centreOf (*other));

    EXPECT_EQ (other->groupId, 5);
    EXPECT_EQ (model->currentlySelectedNote, other);
    EXPECT_TRUE (interaction.menus.isEmpty());
}

TEST_F (NoteMenu, APressBesideNotesAndHandlesOnlyStartsPainting)
{
    model->currentGroupId = 3;
    // A drag mode left over from before must be cleared by a press that hits nothing.
    editor->dragMode = 2;
    // Point (600, 300) is right of both notes and below the handles, so nothing is selected and
    // note keeps group 0.
    press ({ 600.0f, 300.0f }, juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (editor->dragMode, 0);
    EXPECT_EQ (model->currentlySelectedNote, nullptr);
    EXPECT_EQ (note->groupId, 0);
    EXPECT_TRUE (interaction.menus.isEmpty());
}

TEST_F (NoteMenu, ARightClickOnAHandleStartsAMarkerDragAndOpensNoMenu)
{
    model->startPositionInTicks = 96;
    model->endPositionInTicks = 480;
    // Painted again so the handles move to the new start and end markers before the presses.
    paint();

    const struct
    {
        juce::Point<float> at;
        int mode, offset;
    } cases[] = {
        { { 96.0f, 0.0f }, 1, 0 },        // the handle's corner counts
        { { 110.0f, 12.0f }, 1, 14 },
        { { 116.0f, 22.0f }, 1, 20 },     // and its far edge
        { { 460.0f, 5.0f }, 2, 20 },
        { { 470.0f, 5.0f }, 2, 30 },
        { { 480.0f, 22.0f }, 2, 40 },
    };

    for (const auto& c : cases)
    {
        press (c.at, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (editor->dragMode, c.mode) << c.at.x;
        EXPECT_EQ (editor->dragOffset, c.offset) << c.at.x;
    }

    // None of the handle presses opens a menu or selects a note.
    EXPECT_TRUE (interaction.menus.isEmpty());
    EXPECT_EQ (model->currentlySelectedNote, nullptr);
}

TEST_F (NoteMenu, ResetClearsEveryModifierWithOneMessageEachAndKeepsTheGroup)
{
    // Group 0 is also the group a reset must keep.
    note->groupId = 0;
    note->triggerValue = 3;
    note->strum = 5;
    note->octave = -1;
    note->resumePlayingNotes = true;
    note->addExtraNotes = 23;
    note->moveNote = 68;

    MessageRecorder recorder (*note);
    choose ("Reset", *note);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (note->groupId, 0);
    for (auto field : { Field::trigger, Field::strum, Field::octave, Field::resume, Field::extra, Field::move })
        EXPECT_EQ (valueOf (*note, field), 0);

    // One message per field that was not zero, in this order, all sent from the single reset.
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "mcnmSetTriggerValue", "mcnmSetOctave", "mcnmSetStrum",
                                                      "mcnmSetResumePlayingNotes", "mcnmSetAddExtraNotes",
                                                      "mcnmSetMoveNote" }));
}

TEST_F (NoteMenu, ResetSendsNothingForValuesAlreadyCleared)
{
    // Only strum is not zero, so reset sends that one message and leaves the cleared fields
    // silent.
    note->strum = -4;
    MessageRecorder recorder (*note);
    choose ("Reset", *note);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (recorder.messages, juce::StringArray ({ "mcnmSetStrum" }));
}

TEST_F (NoteMenu, OctavePlusOneAndResumeSwitchBackAndOtherTickedItemsSendNothing)
{
    const struct
    {
        const char* label;
        Field field;
        int before, after;
        int messages;
    } cases[] = {
        { "Octave + 1", Field::octave, 1, 0, 1 },
        { "Octave + 1", Field::octave, 0, 1, 1 },
        { "Octave + 2", Field::octave, 2, 2, 0 },
        { "Octave - 1", Field::octave, -1, -1, 0 },
        { "Resume playing notes", Field::resume, 0, 1, 1 },
        { "Resume playing notes", Field::resume, 1, 0, 1 },
        { "Strum + 3", Field::strum, 3, 3, 0 },
        { "- 4", Field::trigger, -4, -4, 0 },
        { "+ 10", Field::trigger, 10, 10, 0 },
        { "Add no extra note", Field::extra, 0, 0, 0 },
        { "Move on scale: - 5", Field::move, 81, 81, 0 },
    };

    for (const auto& c : cases)
    {
        switch (c.field)
        {
            case Field::octave:  note->octave = c.before; break;
            // The bool is set from the int column: 0 is off and anything else is on.
            case Field::resume:  note->resumePlayingNotes = c.before != 0; break;
            case Field::strum:   note->strum = c.before; break;
            case Field::trigger: note->triggerValue = c.before; break;
            case Field::extra:   note->addExtraNotes = c.before; break;
            case Field::move:    note->moveNote = c.before; break;
            default: break;
        }

        MessageRecorder recorder (*note);
        choose (c.label, *note);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (valueOf (*note, c.field), c.after) << c.label << " from " << c.before;
        EXPECT_EQ (recorder.messages.size(), c.messages) << c.label << " from " << c.before;
    }
}

TEST_F (NoteMenu, ResumeChosenTwiceSwitchesOnAndOff)
{
    // No delivery of posted messages between the choices: the value has already changed when the
    // press returns.
    choose ("Resume playing notes", *note);
    EXPECT_TRUE (note->resumePlayingNotes);
    choose ("Resume playing notes", *note);
    EXPECT_FALSE (note->resumePlayingNotes);
}

TEST_F (NoteMenu, PasteGivesTheCopiedGroupAndModifiers)
{
    other->groupId = 1;
    other->triggerValue = 4;
    other->octave = -2;
    other->moveNote = 3;
    model->currentGroupId = 1;
    // Copy takes the modifiers and the group from the other note.
    choose ("Copy", *other);

    model->currentGroupId = 3;
    note->groupId = 0;
    // The current group 3 differs from the copied group 1, so the check shows that paste writes
    // the copied group.
    choose ("Paste", *note);

    EXPECT_EQ (note->groupId, 1);
    EXPECT_EQ (note->triggerValue, 4);
    EXPECT_EQ (note->octave, -2);
    EXPECT_EQ (note->moveNote, 3);
    // The note's pitch and start are not part of what paste writes.
    EXPECT_EQ (note->note, 60);
    EXPECT_EQ (note->startInTicks, 0);
}

TEST_F (NoteMenu, PasteBeforeAnyCopyLeavesTheNoteInNoGroupWithoutModifiers)
{
    note->triggerValue = 5;
    note->strum = 3;
    note->resumePlayingNotes = true;
    model->currentGroupId = 2;

    choose ("Paste", *note);

    // With nothing copied, paste puts the note in group -1 and clears every modifier.
    EXPECT_EQ (note->groupId, -1);
    for (auto field : { Field::trigger, Field::strum, Field::octave, Field::resume, Field::extra, Field::move })
        EXPECT_EQ (valueOf (*note, field), 0);
}

TEST_F (NoteMenu, DismissingTheMenuKeepsOnlyWhatThePressDid)
{
    note->triggerValue = 3;
    note->groupId = 1;
    model->currentGroupId = 2;
    interaction.dismissMenu();

    press (centreOf (*note), juce::ModifierKeys::rightButtonModifier);

    // The press alone still moves the note to the current group and selects it; the dismissed menu
    // writes nothing.
    EXPECT_EQ (note->groupId, 2);
    EXPECT_EQ (note->triggerValue, 3);
    EXPECT_EQ (model->currentlySelectedNote, note);
    EXPECT_EQ (interaction.menus.size(), 1);
}

TEST_F (NoteMenu, OpensOnThePluginsEditorWhenThereIsOne)
{
    interaction.dismissMenu();
    press (centreOf (*note), juce::ModifierKeys::rightButtonModifier);
    // With no plugin editor set, the menu has no target component.
    EXPECT_EQ (interaction.menus[0].target, nullptr);

    juce::Component pluginEditor;
    pluginModel->editorHooks.editor = &pluginEditor;
    interaction.dismissMenu();
    press (centreOf (*note), juce::ModifierKeys::rightButtonModifier);
    // Cleared while the local component still exists, so the plugin model keeps no pointer to it
    // once the test ends.
    pluginModel->editorHooks.editor = nullptr;

    EXPECT_EQ (interaction.menus[1].target, &pluginEditor);
}

TEST_F (NoteMenu, LabelsOfNoItemChangeNothing)
{
    note->triggerValue = 3;
    note->octave = 1;
    MessageRecorder recorder (*note);

    // Empty text, sub-menu names, an out-of-range value and a label in the wrong case must match
    // no item.
    for (const juce::String label : { "", "Nothing", "Add extra note", "More", "+ 11", "reset" })
        MidiEditorNoteMenu::applyLabel (label, *note, *model);

    // Delivery still has to succeed, and the recorder must stay empty afterwards.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (note->triggerValue, 3);
    EXPECT_EQ (note->octave, 1);
    EXPECT_TRUE (recorder.messages.isEmpty());
}
