/*
 * Tests MidiConverterModel, which turns a MIDI file into note, controller and group models and
 * keeps a start-end window snapped to steps. A ConverterFiles folder holds the files each test
 * writes, and the fixture loads them into a fresh model beside a scripted UserInteraction that
 * records error boxes instead of showing them. MessageRecorder counts the messages the model
 * relays; the tests deliver posted messages before counting them. A last test builds a whole
 * PluginModel to check which component an error box is attached to.
 */
#include <gtest/gtest.h>
#include "support/TestEnvironment.h"

#include "converter/MidiConverterModel.h"
#include "converter/MidiFileBuilder.h"
#include "converter/RawMidi.h"
#include "core/PluginModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

using rawmidi::TrackBody;
using testenv::MessageRecorder;

namespace
{
// Files written into a folder of their own for one test.
class ConverterFiles
{
public:
    // The folder is made when the fixture starts and removed with everything in it when it ends;
    // the member initializer has already picked its name.
    ConverterFiles() { folder.createDirectory(); }
    ~ConverterFiles() { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        return testmidi::write (folder.getChildFile (name), bytes);
    }

    // Defaults to 96 ticks per quarter, so the ticks written are the ticks the model reports.
    juce::File write (const juce::String& name, const juce::Array<testmidi::Track>& tracks, int ticksPerQuarter = 96) const
    {
        return write (name, testmidi::bytesOf (tracks, ticksPerQuarter));
    }

    // A child of the test home folder whose name does not exist yet, so no test sees files left by
    // another.
    const juce::File folder = testenv::homeFolder().getNonexistentChildFile ("converter-model-test", "", false);
};

// One bar of 4/4 (384 ticks) with four notes.
testmidi::Track fourNotes()
{
    // Velocities 100, 110, 90 and 80 make maxVelocity 110; notes 59 to 72 give a shown range of 48
    // to 72.
    return testmidi::Track().note (59, 100, 0, 96).note (60, 110, 96, 192).note (72, 90, 192, 288).note (64, 80, 288, 384);
}
}

class MidiConverterModelTest : public ::testing::Test
{
protected:
    // A model with a file of numberOfBars bars of 4/4 loaded, at the given step length.
    void loadBars (int numberOfBars, int ticksPerStep = 24)
    {
        // Assigned before the load so the window the load sets up already uses this step: one bar
        // at 192 ticks per step ends at 4 * 192 = 768, past the 384 ticks of material.
        model.ticksPerStep = ticksPerStep;
        ASSERT_TRUE (model.loadMidiFile (files.write ("bars.mid", { testmidi::Track().note (60, 100, 0, numberOfBars * 384) })));
        ASSERT_EQ (model.lengthInTicks, numberOfBars * 384);
    }

    void loadFourNotes()
    {
        ASSERT_TRUE (model.loadMidiFile (files.write ("four.mid", { fourNotes() })));
        ASSERT_EQ (model.notes.size(), 4);
        // Delivers the load's own messages so a recorder made afterwards starts empty.
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    ConverterFiles files;
    testenv::ScriptedUserInteraction ui;
    MidiConverterModel model { nullptr };
};

TEST_F (MidiConverterModelTest, LoadReplacesNotesEventsAndWindowAndResetsTheGroups)
{
    // A first load whose notes, groups and settings are then changed, so the second load shows
    // what it resets and what it keeps.
    ASSERT_TRUE (model.loadMidiFile (files.write ("first.mid", { fourNotes() })));
    model.setCurrentlySelectedNote (model.notes[1]);
    model.notes[1]->setGroupId (3);
    model.groups[1]->setOctave (2);
    model.groups[4]->setRunMode (-1);
    model.setCurrentGroupId (2);
    model.setConsiderSustainCCs (true);
    model.ticksPerStep = 48;
    EXPECT_TRUE (testenv::deliverPostedMessages());

    MessageRecorder recorder (model);
    const auto file = files.write ("song.mid", { testmidi::Track().timeSignature (3, 4),
                                                 testmidi::Track().note (60, 100, 0, 96).note (72, 120, 96, 192)
                                                     .pitchBend (8192, 10).controller (64, 127, 48) });
    // The 3/4 signature sits in its own track while the notes, bend and pedal share the second;
    // the pedal is never released.
    ASSERT_TRUE (model.loadMidiFile (file));

    EXPECT_EQ (model.lastLoadError, "");
    ASSERT_EQ (model.notes.size(), 2);
    const auto* second = model.notes[1];
    EXPECT_EQ (second->note, 72);
    EXPECT_EQ (second->velocity, 120);
    EXPECT_EQ (second->startInTicks, 96);
    EXPECT_EQ (second->endInTicks, 192);
    EXPECT_EQ (second->lengthInTicks, 96);
    EXPECT_EQ (second->groupId, -1);
    EXPECT_EQ (model.currentlySelectedNote, nullptr);
    EXPECT_EQ (model.maxVelocity, 120);

    // File order, then the release of the pedal still held at the last event.
    ASSERT_EQ (model.ccAndPitches.size(), 3);
    const auto* bend = model.ccAndPitches[0];
    EXPECT_EQ (bend->controller, 200);
    EXPECT_EQ (bend->value, 8192);
    EXPECT_EQ (bend->tick, 10);
    // Bends carry a maximum of 16383 and controllers 127, each with its own colour.
    EXPECT_EQ (bend->maximum, 16383);
    EXPECT_EQ (bend->colour, 0xffff3daeu);
    const auto* release = model.ccAndPitches[2];
    EXPECT_EQ (release->controller, 64);
    EXPECT_EQ (release->value, 0);
    EXPECT_EQ (release->tick, 192);
    EXPECT_EQ (release->maximum, 127);
    EXPECT_EQ (release->colour, 0xff0094ffu);
    EXPECT_EQ (model.controllerNumbers, juce::Array<int> ({ 200, 64 }));

    EXPECT_EQ (model.numerator, 3);
    EXPECT_EQ (model.denominator, 4);
    EXPECT_EQ (model.numberOfBars, 1);
    // The last tick 191 fits in one bar of 288, so the length and the window's end are 288.
    EXPECT_EQ (model.lengthInTicks, 288);
    EXPECT_EQ (model.startPositionInTicks, 0);
    EXPECT_EQ (model.endPositionInTicks, 288);
    EXPECT_EQ (model.lowestNoteShown, 60);
    EXPECT_EQ (model.highestNoteShown, 72);
    EXPECT_EQ (model.midiFileName, "song.mid");

    // Each group's octave, input mode and run mode go back to 0, 1 and 0.
    for (auto* group : model.groups)
    {
        EXPECT_EQ (group->octave, 0);
        EXPECT_EQ (group->inputMode, 1);
        EXPECT_EQ (group->runMode, 0);
    }

    // What the user chose stays.
    EXPECT_EQ (model.currentGroupId, 2);
    EXPECT_EQ (model.ticksPerStep, 48);
    EXPECT_TRUE (model.considerSustainCCs);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count ("mcmLoadMidiFile"), 1);
    // One load message, and one reset message per group.
    EXPECT_EQ (recorder.count ("mcgmReset"), MidiConverterModel::numGroups);

    // The model hears the new notes.
    recorder.messages.clear();
    model.notes[0]->setStrum (2);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "mcnmSetStrum" }));
}

TEST_F (MidiConverterModelTest, TheSixGroupsKeepTheIndexTheyWereMadeWith)
{
    // Joins each group's groupIndex in list order.
    const auto indices = [this]
    {
        juce::StringArray t;
        for (auto* group : model.groups)
            t.add (juce::String (group->groupIndex));
        return t.joinIntoString (",");
    };

    EXPECT_EQ (indices(), "0,1,2,3,4,5");

    // A load resets the groups' settings, never their indices.
    model.groups[3]->setOctave (1);
    ASSERT_TRUE (model.loadMidiFile (files.write ("first.mid", { fourNotes() })));
    EXPECT_EQ (model.groups[3]->octave, 0);
    EXPECT_EQ (indices(), "0,1,2,3,4,5");
}

TEST_F (MidiConverterModelTest, AFailedLoadShowsItsMessageAndChangesNothing)
{
    const auto midi = [this] (const char* name, const juce::MemoryBlock& bytes) { return files.write (name, bytes); };
    const auto noteTrack = TrackBody().at (0, { 0x90, 60, 100 }).at (96, { 0x80, 60, 0 }).end();
    const auto missing = files.folder.getChildFile ("missing.mid");

    struct Case { const char* name; juce::File file; juce::String message; };
    // Missing paths and folders fail with "File not available: " and the full path, empty for a
    // default File; the other cases carry the reader's messages.
    const Case cases[] = {
        { "no path", juce::File(), "File not available: " },
        { "missing file", missing, "File not available: " + missing.getFullPathName() },
        { "a folder", files.folder, "File not available: " + files.folder.getFullPathName() },
        { "not MIDI", midi ("text.mid", juce::MemoryBlock ("hello", 5)), "Couldn't load MIDI file!" },
        { "time code timing", midi ("smpte.mid", rawmidi::file (0, 0xe728, { noteTrack })),
          "The MIDI file works with a time format that couldn't get recognized." },
        { "division 0", midi ("zero.mid", rawmidi::file (0, 0, { noteTrack })), "The MIDI file's division is 0 ticks per quarter note." },
        { "no tracks", midi ("empty.mid", rawmidi::file (1, 96, {})), "The MIDI file doesn't contain any tracks." },
        { "only controllers", midi ("cc.mid", testmidi::bytesOf ({ testmidi::Track().controller (64, 127, 0).pitchBend (0, 96) })),
          "The MIDI file doesn't contain any notes." },
        { "1001 bars", midi ("long.mid", testmidi::bytesOf ({ testmidi::Track().note (60, 100, 0, 1000 * 384 + 1) })),
          "The MIDI file is too long: longer than 1000 bars of 4/4." },
    };

    // A loaded file with a grouped note and a moved end, so each failure can be shown to leave all
    // of it in place.
    loadFourNotes();
    model.notes[2]->setGroupId (1);
    // The expected end of 240 fits a step of 24: (200 + 11) / 24 = 8 steps, 192, plus two steps of
    // 24.
    model.setEndPositionInTicks (200);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Copies of the pointers: the same note objects must still be there afterwards, not equal new
    // ones.
    const auto notesBefore = juce::Array<MidiConverterNoteModel*> (model.notes.begin(), model.notes.size());
    MessageRecorder recorder (model);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Boxes pile up over the cases, so each case counts from the size before it.
        const int boxesBefore = ui.boxes.size();

        EXPECT_FALSE (model.loadMidiFile (c.file));
        EXPECT_EQ (model.lastLoadError, c.message);
        ASSERT_EQ (ui.boxes.size(), boxesBefore + 1);
        const auto& box = ui.boxes.getReference (boxesBefore);
        EXPECT_EQ (box.title, "Error");
        EXPECT_EQ (box.message, c.message);
        EXPECT_EQ (box.buttons, juce::StringArray ({ "OK" }));

        // Without reporting: the same reason, no box.
        model.lastLoadError.clear();
        // Passing false turns off only the box; lastLoadError is still set.
        EXPECT_FALSE (model.loadMidiFile (c.file, false));
        EXPECT_EQ (model.lastLoadError, c.message);
        EXPECT_EQ (ui.boxes.size(), boxesBefore + 1);

        EXPECT_EQ (juce::Array<MidiConverterNoteModel*> (model.notes.begin(), model.notes.size()), notesBefore);
        EXPECT_EQ (model.notes[2]->groupId, 1);
        EXPECT_EQ (model.midiFileName, "four.mid");
        EXPECT_EQ (model.lengthInTicks, 384);
        EXPECT_EQ (model.numberOfBars, 1);
        EXPECT_EQ (model.endPositionInTicks, 240);
        EXPECT_EQ (model.maxVelocity, 110);
        EXPECT_EQ (model.lowestNoteShown, 48);
        EXPECT_EQ (model.highestNoteShown, 72);
    }

    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Failed loads relay no messages at all.
    EXPECT_TRUE (recorder.messages.isEmpty()) << recorder.messages.joinIntoString (", ").toStdString();
}

TEST_F (MidiConverterModelTest, EndSnapsTwoStepsPastTheNearestBoundaryWithinTheRules)
{
    // One bar at 24 ticks per step. The end rounds to the nearest step with halves down,
    // (requested + 11) / 24, then adds two steps; it is capped at the material's 384 and kept at
    // least four steps, 96 ticks, past the start: start 96 with 20 requested gives 192.
    struct Case { int start, requested, expected; };
    const Case cases[] = {
        { 0, 100, 144 },    // (100 + 11) / 24 = 4, plus 2 steps
        { 0, 1000, 384 },   // the end of the material
        { 0, 20, 96 },      // at least 4 steps
        { 0, -500, 96 },
        { 96, 20, 192 },
        { 96, 300, 336 },
    };

    loadBars (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        // Opening the end to the whole bar first lets each start in the cases be set unchanged.
        model.setEndPositionInTicks (384);
        model.setStartPositionInTicks (c.start);
        ASSERT_EQ (model.startPositionInTicks, c.start);

        model.setEndPositionInTicks (c.requested);
        EXPECT_EQ (model.endPositionInTicks, c.expected);
    }
}

TEST_F (MidiConverterModelTest, StartSnapsToTheNearestBoundaryAndLeavesFourSteps)
{
    // The start rounds with (requested + 11) / 24 steps, so 36 goes down to 24 and 37 up to 48; it
    // stays at least four steps, 96 ticks, before the end, so 380 becomes 384 - 96 = 288 and, with
    // an end of 240, 200 becomes 144.
    struct Case { int end, requested, expected; };
    const Case cases[] = {
        { 384, 35, 24 },
        { 384, 36, 24 },    // halves go down
        { 384, 37, 48 },
        { 384, 380, 288 },  // pulled back to the end minus 4 steps
        { 240, 200, 144 },
        { 384, -30, 0 },
    };

    loadBars (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        model.setStartPositionInTicks (0);
        model.setEndPositionInTicks (c.end - 48);   // two steps are added to the end
        ASSERT_EQ (model.endPositionInTicks, c.end);

        model.setStartPositionInTicks (c.requested);
        EXPECT_EQ (model.startPositionInTicks, c.expected);
    }
}

TEST_F (MidiConverterModelTest, StartNeverGoesNegativeWhenFourStepsDoNotFitTheMaterial)
{
    struct Case { int bars, ticksPerStep, requested, expectedEnd; };
    // Four steps outrank the material: the end becomes 4 * ticksPerStep when that exceeds the
    // length, so end minus four steps is 0 and every start clamps there.
    const Case cases[] = {
        { 1, 96, 96, 384 },     // exactly four steps
        { 1, 192, 200, 768 },   // four steps are twice the material
        { 1, 384, 384, 1536 },
        { 2, 384, 1000, 1536 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ticksPerStep);
        loadBars (c.bars, c.ticksPerStep);
        ASSERT_EQ (model.endPositionInTicks, c.expectedEnd);

        model.setStartPositionInTicks (c.requested);
        EXPECT_EQ (model.startPositionInTicks, 0);
        model.setStartPositionInTicks (-c.requested);
        EXPECT_EQ (model.startPositionInTicks, 0);
    }
}

TEST_F (MidiConverterModelTest, ALongerStepMovesTheStartToItsNearestBoundary)
{
    struct Case { int start, expected; };
    const Case cases[] = {
        { 24, 0 },    // 24 + 23 = 47
        { 72, 48 },   // 72 + 23 = 95
        { 96, 96 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        loadBars (2, 24);
        model.setStartPositionInTicks (c.start);
        ASSERT_EQ (model.startPositionInTicks, c.start);

        // The start is re-snapped to the new step with halves down, 23 being 48 / 2 - 1.
        model.setTicksPerStep (48);
        EXPECT_EQ (model.startPositionInTicks, c.expected);
    }
}

TEST_F (MidiConverterModelTest, CopyAndPasteOfNoteSettings)
{
    loadFourNotes();
    auto& from = *model.notes[0];
    auto& to = *model.notes[2];

    // Nothing copied yet: the buffer puts the note into no group and clears it.
    to.setGroupId (4);
    to.setTriggerValue (9);
    to.setMoveNote (1);
    model.pasteNoteData (&to);
    EXPECT_EQ (to.groupId, -1);
    EXPECT_EQ (to.triggerValue, 0);
    EXPECT_EQ (to.moveNote, 0);

    from.setGroupId (2);
    from.setTriggerValue (5);
    from.setStrum (1);
    from.setOctave (-1);
    from.setResumePlayingNotes (true);
    from.setAddExtraNotes (3);
    from.setMoveNote (2);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    MessageRecorder recorder (model);
    // from is reset right after copying, yet the paste below still gives its values, so the copy
    // holds values of its own.
    model.copyNoteData (&from);
    from.reset();
    model.pasteNoteData (&to);

    EXPECT_EQ (to.groupId, 2);
    EXPECT_EQ (to.triggerValue, 5);
    EXPECT_EQ (to.strum, 1);
    EXPECT_EQ (to.octave, -1);
    EXPECT_TRUE (to.resumePlayingNotes);
    EXPECT_EQ (to.addExtraNotes, 3);
    EXPECT_EQ (to.moveNote, 2);
    // The loaded note itself stays.
    EXPECT_EQ (to.note, 72);
    EXPECT_EQ (to.velocity, 90);
    EXPECT_EQ (to.startInTicks, 192);
    EXPECT_EQ (to.endInTicks, 288);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count ("mcnmCopySettingsFromOtherNote"), 1);   // the buffer is not heard
}

TEST_F (MidiConverterModelTest, TriggerNumbersOnlyForGroupedNotesFromMiddleC)
{
    loadFourNotes();   // 59, 60, 72, 64

    // Every note goes into group 1 with trigger 7, then note 72 is taken out of all groups.
    for (auto* note : model.notes)
    {
        note->setGroupId (1);
        note->setTriggerValue (7);
    }

    model.notes[2]->setGroupId (-1);
    // The current group is 3, yet the notes in group 1 change, so the current group does not limit
    // which notes are set.
    model.setCurrentGroupId (3);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    MessageRecorder recorder (model);
    model.setSelectedNotesToCorrespondingTriggerNumbers();

    EXPECT_EQ (model.notes[0]->triggerValue, 7);   // below 60
    EXPECT_EQ (model.notes[1]->triggerValue, 0);
    EXPECT_EQ (model.notes[2]->triggerValue, 7);   // in no group
    // A grouped note at or above 60 gets its note minus 60: 60 gives 0 and 64 gives 4.
    EXPECT_EQ (model.notes[3]->triggerValue, 4);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count ("mcmSetSelectedNotesToCorrespondingTriggerNumbers"), 1);
    // The notes' own messages arrive after the switch is on again.
    EXPECT_EQ (recorder.count ("mcnmSetTriggerValue"), 2);
}

TEST_F (MidiConverterModelTest, SelectAllPutsEveryNoteIntoTheCurrentGroup)
{
    loadFourNotes();
    model.notes[1]->setGroupId (2);
    model.setCurrentGroupId (2);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    MessageRecorder recorder (model);
    model.selectAllNotes();

    for (auto* note : model.notes)
        EXPECT_EQ (note->groupId, 2);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count ("mcmSelectAllNotes"), 1);
    // Note 1 was already in group 2, so only the three others are heard changing.
    EXPECT_EQ (recorder.count ("mcnmSetGroupId"), 3);
}

TEST_F (MidiConverterModelTest, MessagesAreRelayedOnlyWhileSendMessagesIsSet)
{
    loadFourNotes();
    MessageRecorder recorder (model);

    // Setters still change the model while sendMessages is false; only the relayed messages stop.
    model.sendMessages = false;
    model.notes[0]->setGroupId (5);
    model.groups[2]->setInputMode (3);
    model.setCurrentGroupId (4);
    model.setStartPositionInTicks (48);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (recorder.messages.isEmpty()) << recorder.messages.joinIntoString (", ").toStdString();
    EXPECT_EQ (model.currentGroupId, 4);
    EXPECT_EQ (model.startPositionInTicks, 48);

    model.sendMessages = true;
    model.notes[0]->setGroupId (1);
    model.groups[2]->setInputMode (4);
    model.setCurrentGroupId (5);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // The current group's message is recorded before the note's and the group's, though it was set
    // after them.
    EXPECT_EQ (recorder.messages, juce::StringArray ({ "mcmSetCurrentGroupId", "mcnmSetGroupId", "mcgmSetInputMode" }));
}

// The "Error" box sits on the plug-in's editor when one is open, else on the window the
// UserInteraction seam gives for boxes without an owner.
class MidiConverterModelInPlugin : public FreshDocumentsFolder
{
};

TEST_F (MidiConverterModelInPlugin, FailureBoxIsAttachedToTheEditorOrElseToTheSeamsWindow)
{
    testenv::ScriptedUserInteraction ui;
    PluginModel plugin ({ "Tonalyx", "3" });
    juce::Component editor, firstWindow;
    // The window the scripted seam hands out for boxes without an owner.
    ui.defaultDialogParent = &firstWindow;

    // The cast gives the braced list a single element type, Component*.
    for (auto* open : { &editor, static_cast<juce::Component*> (nullptr) })
    {
        SCOPED_TRACE (open != nullptr ? "editor open" : "no editor");
        plugin.editorHooks.editor = open;
        const int before = ui.boxes.size();

        // No such file exists in the fresh documents folder, so each load fails and shows a box.
        EXPECT_FALSE (plugin.midiConverterModel->loadMidiFile (home.getChildFile ("nothing.mid")));

        ASSERT_EQ (ui.boxes.size(), before + 1);
        EXPECT_EQ (ui.boxes[before].owner, open != nullptr ? open : &firstWindow);
        EXPECT_EQ (ui.boxes[before].title, "Error");
    }

    // Cleared before editor is destroyed, which happens before plugin is destroyed because editor
    // was declared later.
    plugin.editorHooks.editor = nullptr;
}
