/*
 * Tests the converter menu actions against a full plugin model in a fresh documents folder. The
 * fixture's scripted user interaction, ui, answers file choosers and records boxes, reported lines
 * and clipboard text. Each test writes small MIDI files with testmidi and runs an action through a
 * MidiConverterActions built on the plugin's converter. It then checks the converter's loaded
 * file, the remembered folder in both the variables and the settings file, the clipboard and
 * savedPatternStrings.txt. conversionOf builds a reference conversion in a separate model, so
 * batch output can be compared file by file.
 */
#include <gtest/gtest.h>

#include "converter/MidiConverterActions.h"
#include "converter/MidiConverterModel.h"
#include "converter/MidiFileBuilder.h"
#include "core/PluginModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/Tools.h"

using testenv::MessageRecorder;

namespace
{
// Three notes from note 60 up, one per quarter, at the given velocities: a file whose
// conversion differs from its neighbours'.
testmidi::Track rising (int firstNote, int v1 = 100, int v2 = 100, int v3 = 100)
{
    // Each note lasts 48 ticks, and each starts 96 ticks after the one before. The note number
    // rises by one each time, so files built from different first notes or velocities convert
    // differently.
    testmidi::Track t;
    t.note (firstNote, v1, 0, 48).note (firstNote + 1, v2, 96, 144).note (firstNote + 2, v3, 192, 240);
    return t;
}

// A file that is not a MIDI file at all.
juce::File writeBroken (const juce::File& file)
{
    // The parent folder is created first so the text can be written into a folder that does not
    // exist yet.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("not a MIDI file");
    return file;
}

juce::StringArray linesOf (const juce::String& text, const char* lineEnd)
{
    juce::StringArray lines;
    // Every character of lineEnd is a break and there are no quote characters. The empty piece
    // after a final break is kept, which the batch test counts as a fourth line.
    lines.addTokens (text, lineEnd, "");
    return lines;
}
}

class MidiConverterActionsTest : public FreshDocumentsFolder
{
protected:
    // The base SetUp must run first to provide home. The plugin must exist before createFolders,
    // and a failed ASSERT here stops the test before it runs.
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "1" });
        LoadSave::createFolders();
        folder = home.getChildFile ("midi");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        // Posted messages are delivered while the plugin still exists. The plugin is then
        // destroyed before the base removes the folder.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    MidiConverterModel& converter() { return *plugin->midiConverterModel; }

    // Each call builds a new actions object over the same converter. Anything that carries over
    // between runs must therefore live in the converter, the plugin's variables and settings, or
    // ui.
    MidiConverterActions actions() { return MidiConverterActions (converter()); }

    // What the converter makes of a file on its own: all notes in group 0.
    juce::String conversionOf (const juce::File& file, bool triggerNumbers = false)
    {
        // A model of its own, built with nullptr, so making the reference leaves the fixture's
        // converter and its loaded file untouched.
        MidiConverterModel other (nullptr);
        EXPECT_TRUE (other.loadMidiFile (file, false)) << file.getFullPathName();
        other.selectAllNotes();

        if (triggerNumbers)
            other.setSelectedNotesToCorrespondingTriggerNumbers();

        // Group 0 holds every note after selectAllNotes. Its pattern string is what a copied line
        // should carry after its header.
        return other.getPatternStringForGroupId (0);
    }

    juce::String savedFolderSetting()
    {
        // Reads the settings file from disk, so the checks prove that the folder was saved and not
        // only set in memory. "<no settings>" makes a missing file fail any comparison with a
        // path.
        auto xml = juce::parseXML (plugin->settings.getFile());
        return xml == nullptr ? juce::String ("<no settings>")
                              : Tools::getStringFromSaveXml (xml->getStringAttribute (MidiConverterActions::folderVariable));
    }

    // Declared before plugin, so ui is constructed before the plugin and destroyed after it.
    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<PluginModel> plugin;
    juce::File folder;
};

//==============================================================================
TEST_F (MidiConverterActionsTest, TheMenuHasItsTenItemsAndAnUnknownTextDoesNothing)
{
    const auto& texts = MidiConverterActions::menuItemTexts();
    // Exactly ten items. An unknown text must return false and touch neither the reported lines
    // nor the clipboard.
    ASSERT_EQ (texts.size(), 10);
    EXPECT_EQ (texts[0], "Move sustain CCs a bit to the left");
    EXPECT_EQ (texts[4], "Load MIDI files and import pattern strings to clipboard (set the notes to corresponding trigger notes)...");
    EXPECT_EQ (texts[9], "Load next MIDI file");

    EXPECT_FALSE (actions().runMenuItem ("Copy pattern"));
    EXPECT_TRUE (ui.lines.isEmpty());
    EXPECT_TRUE (ui.clipboard.isEmpty());
}

TEST_F (MidiConverterActionsTest, OpenMidiFileStartsInTheRememberedFolderAndRemembersTheNewOne)
{
    const auto other = home.getChildFile ("other");
    const auto file = testmidi::write (other.getChildFile ("song.mid"), { rising (60) });

    struct Case
    {
        const char* variable;     // "" missing, else a path below home
        bool startsThere;
    };
    // An unset variable, an existing folder and a folder that does not exist: only the existing
    // one becomes the chooser's start, and the others leave it as the default File().
    const Case cases[] = { { "", false }, { "midi", true }, { "gone", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.variable);
        // An empty variable is stored as an empty string, not as a path.
        const auto remembered = juce::String (c.variable).isEmpty() ? juce::String() : home.getChildFile (c.variable).getFullPathName();
        plugin->variables.setString (MidiConverterActions::folderVariable, remembered);

        // Queues a cancel as the answer to the next chooser.
        ui.cancelChooser();
        actions().openMidiFile();

        ASSERT_EQ (ui.choosers.size(), 1);
        const auto& request = ui.choosers.getReference (0).request;
        EXPECT_EQ (request.title, "Choose a MIDI file...");
        EXPECT_EQ (request.filePatterns, "*.mid; *.midi");
        // openMidiFile asks for a single file.
        EXPECT_EQ ((request.flags & juce::FileBrowserComponent::canSelectMultipleItems) != 0, false);
        EXPECT_TRUE (ui.choosers.getReference (0).modal);
        EXPECT_EQ (request.initialFileOrDirectory, c.startsThere ? folder : juce::File());

        // Cancelling changes nothing.
        EXPECT_EQ (plugin->getStringVariable (MidiConverterActions::folderVariable), remembered);
        EXPECT_TRUE (converter().midiFileName.isEmpty());
        // Cleared so that each case sees exactly one chooser request.
        ui.choosers.clear();
    }

    // A real choice loads the file and remembers the folder it came from, in memory and in the
    // settings file.
    ui.chooseFile (file);
    actions().openMidiFile();
    EXPECT_EQ (converter().midiFileName, "song.mid");
    EXPECT_EQ (converter().notes.size(), 3);
    EXPECT_EQ (plugin->getStringVariable (MidiConverterActions::folderVariable), other.getFullPathName());
    EXPECT_EQ (savedFolderSetting(), other.getFullPathName());

    // A chosen file that has gone in the meantime is left alone.
    ui.chooseFile (folder.getChildFile ("vanished.mid"));
    // The chosen file does not exist: the loaded name and the remembered folder stay as they were,
    // and no box is shown.
    actions().openMidiFile();
    EXPECT_EQ (converter().midiFileName, "song.mid");
    EXPECT_EQ (plugin->getStringVariable (MidiConverterActions::folderVariable), other.getFullPathName());
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (MidiConverterActionsTest, TheHeaderNamesTheTargetPatternsStepLength)
{
    testmidi::write (folder.getChildFile ("a.mid"), { rising (60) });
    ASSERT_TRUE (converter().loadMidiFile (folder.getChildFile ("a.mid"), false));
    converter().selectAllNotes();

    PatternModel target ("", nullptr);

    struct Case
    {
        int noteLength;     // 0: no target pattern
        const char* header;
    };
    // With no target pattern, the header falls back to 24 ticks per step.
    const Case cases[] = { { 12, "[[ticksPerStep12]] " }, { 48, "[[ticksPerStep48]] " }, { 0, "[[ticksPerStep24]] " } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.noteLength);
        target.noteLength = c.noteLength;
        converter().setTargetPattern (c.noteLength > 0 ? &target : nullptr, "");

        EXPECT_EQ (actions().ticksPerStepHeader(), c.header);
        ASSERT_TRUE (actions().runMenuItem ("Copy pattern with velocity (don't save to savedPatternStrings.txt)"));
        EXPECT_TRUE (ui.clipboard.startsWith (c.header)) << ui.clipboard;
        // The header must be followed by the pattern text itself.
        EXPECT_GT (ui.clipboard.length(), juce::String (c.header).length());
    }

    // The local target ends with the test, so the converter is told to forget it first.
    converter().forgetTargetPattern();
}

TEST_F (MidiConverterActionsTest, CopyingWritesThePatternModelsOwnTextAndOnlyTheSavingItemsAppendIt)
{
    // Velocities 40, 80 and 120 rise, so a copy that keeps velocity must keep them in ascending
    // order.
    testmidi::write (folder.getChildFile ("a.mid"), { rising (60, 40, 80, 120) });
    ASSERT_TRUE (converter().loadMidiFile (folder.getChildFile ("a.mid"), false));
    converter().selectAllNotes();

    // The saved strings file lives in the settings directory under a fixed name.
    const auto saved = actions().savedPatternStringsFile();
    EXPECT_EQ (saved, LoadSave::settingsDirectory().getChildFile ("savedPatternStrings.txt"));

    // Read back through a pattern: the velocities of its note steps.
    auto velocitiesOf = [] (const juce::String& text)
    {
        // Parses the text back into a pattern and collects the velocity of each note step only.
        PatternModel p (text, nullptr);
        juce::Array<double> v;

        for (int i = 0; i < p.length; ++i)
            if (auto* step = p.steps[i]; step != nullptr && step->isNote)
                v.add (step->velocity);

        return v;
    };

    struct Case
    {
        const char* item;
        bool flat;
        bool saves;
    };
    // Two non-saving items first, then the same saving item twice to show that lines are appended,
    // not replaced, then the flat saving item.
    const Case cases[] = {
        { "Copy pattern with velocity (don't save to savedPatternStrings.txt)", false, false },
        { "Copy pattern without velocity (don't save to savedPatternStrings.txt)", true, false },
        { "Copy pattern with velocity", false, true },
        { "Copy pattern with velocity", false, true },
        { "Copy pattern without velocity", true, true },
    };

    juce::StringArray expectedLines;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // "before" proves that each run replaces the clipboard: the header check below would fail
        // otherwise.
        ui.clipboard = "before";
        ASSERT_TRUE (actions().runMenuItem (c.item));

        const auto text = ui.clipboard;
        ASSERT_TRUE (text.startsWith ("[[ticksPerStep24]] ")) << text;
        const auto body = text.fromFirstOccurrenceOf ("]] ", false, false);
        // In the pattern model's own writing: reading it in and out again changes nothing.
        PatternModel again (body, nullptr);
        // Round trip: reading the body into a PatternModel and writing it back yields the same
        // text.
        EXPECT_EQ (again.getPatternStringForArea (0, again.length), body);

        const auto velocities = velocitiesOf (body);
        ASSERT_EQ (velocities.size(), 3);

        if (c.flat)
            EXPECT_EQ (velocities, (juce::Array<double> { 1.0, 1.0, 1.0 }));
        else
            EXPECT_TRUE (velocities[0] < velocities[1] && velocities[1] < velocities[2]);

        if (c.saves)
            expectedLines.add (text);

        // The file appears only once a saving item has run. It is still absent after the first two
        // cases.
        EXPECT_EQ (saved.existsAsFile(), ! expectedLines.isEmpty());
    }

    // UTF-8, every line ending "\r\n".
    juce::MemoryBlock bytes;
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    // The file holds exactly the saved lines in order, each ending in "\r\n", so both "with
    // velocity" lines are kept.
    EXPECT_EQ (bytes.toString(), expectedLines.joinIntoString ("\r\n") + "\r\n");
}

TEST_F (MidiConverterActionsTest, AnUnwritableSavedStringsFileIsLeftAloneWithoutAWord)
{
    testmidi::write (folder.getChildFile ("a.mid"), { rising (60) });
    ASSERT_TRUE (converter().loadMidiFile (folder.getChildFile ("a.mid"), false));
    converter().selectAllNotes();

    // A folder where the file should be cannot be opened for writing.
    ASSERT_TRUE (actions().savedPatternStringsFile().createDirectory().wasOk());
    ASSERT_TRUE (actions().runMenuItem ("Copy pattern with velocity"));

    EXPECT_TRUE (ui.clipboard.startsWith ("[[ticksPerStep24]] "));
    EXPECT_TRUE (actions().savedPatternStringsFile().isDirectory());
    // The failed write is not reported, and the clipboard is filled all the same.
    EXPECT_TRUE (ui.lines.isEmpty()) << ui.lines.joinIntoString ("\n");
}

//==============================================================================
TEST_F (MidiConverterActionsTest, ABatchCollectsOneLinePerFileInTheChoosersOrder)
{
    // The chooser order c, a, b is not alphabetical, and the different notes and velocities give
    // each file a line of its own.
    const juce::File files[] = { testmidi::write (folder.getChildFile ("c.mid"), { rising (64, 30, 30, 30) }),
                                 testmidi::write (folder.getChildFile ("a.mid"), { rising (60, 60, 60, 60) }),
                                 testmidi::write (folder.getChildFile ("b.mid"), { rising (62, 90, 90, 90) }) };

    struct Case
    {
        const char* item;
        bool triggerNumbers;
    };
    const Case cases[] = {
        { "Load MIDI files and import pattern strings to clipboard...", false },
        { "Load MIDI files and import pattern strings to clipboard (set the notes to corresponding trigger notes)...", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        ui.boxes.clear();
        // Queues the three files, in this order, as the next chooser's answer.
        ui.chooseFiles ({ files[0], files[1], files[2] });
        ASSERT_TRUE (actions().runMenuItem (c.item));

        ASSERT_FALSE (ui.choosers.isEmpty());
        EXPECT_NE (ui.choosers.getLast().request.flags & juce::FileBrowserComponent::canSelectMultipleItems, 0);
        EXPECT_EQ (ui.choosers.getLast().request.title, "Choose a MIDI file...");

        const auto lines = linesOf (ui.clipboard, "\n");
        ASSERT_EQ (lines.size(), 4) << ui.clipboard;   // three lines and the empty rest after the last "\n"
        EXPECT_TRUE (lines[3].isEmpty());

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (lines[i], "[[ticksPerStep24]] " + conversionOf (files[i], c.triggerNumbers)) << i;

        EXPECT_NE (lines[0], lines[1]);
        EXPECT_NE (lines[1], lines[2]);

        ASSERT_EQ (ui.boxes.size(), 1);
        EXPECT_EQ (ui.boxes[0].title, "Done");
        EXPECT_EQ (ui.boxes[0].message, "Data copied to clipboard");
        // The last file stays loaded, and its folder is remembered in memory and in the settings
        // file.
        EXPECT_EQ (converter().midiFileName, "b.mid");
        EXPECT_EQ (plugin->getStringVariable (MidiConverterActions::folderVariable), folder.getFullPathName());
        EXPECT_EQ (savedFolderSetting(), folder.getFullPathName());
    }

    // The trigger numbers count from note 60: the last file's notes 62 to 64 give 2 to 4.
    juce::Array<int> triggers;
    for (auto* note : converter().notes)
        triggers.add (note->triggerValue);
    EXPECT_EQ (triggers, (juce::Array<int> { 2, 3, 4 }));
}

TEST_F (MidiConverterActionsTest, ABatchWithoutVelocityFlattensEveryLine)
{
    const auto file = testmidi::write (folder.getChildFile ("a.mid"), { rising (60, 30, 60, 90) });

    ui.chooseFiles ({ file });
    // The same batch without velocity, run first so its clipboard text can be compared with the
    // one that keeps velocity.
    ASSERT_TRUE (actions().runMenuItem ("Load MIDI files and import pattern strings to clipboard (without velocity)..."));
    const auto flat = ui.clipboard;

    ui.chooseFiles ({ file });
    ASSERT_TRUE (actions().runMenuItem ("Load MIDI files and import pattern strings to clipboard..."));
    const auto kept = ui.clipboard;

    EXPECT_NE (flat, kept);

    // The body of the first line: after the header and up to its newline.
    const auto body = flat.fromFirstOccurrenceOf ("]] ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    PatternModel p (body, nullptr);
    int noteSteps = 0;

    for (int i = 0; i < p.length; ++i)
        if (auto* step = p.steps[i]; step != nullptr && step->isNote)
        {
            ++noteSteps;
            EXPECT_EQ (step->velocity, 1.0) << i;
        }

    EXPECT_EQ (noteSteps, 3);
}

TEST_F (MidiConverterActionsTest, ABatchSkipsTheFilesThatFailAndNamesThem)
{
    // broken is not a MIDI file; silent has only a sustain controller and no notes.
    const auto a = testmidi::write (folder.getChildFile ("a.mid"), { rising (60) });
    const auto broken = writeBroken (folder.getChildFile ("broken.mid"));
    const auto b = testmidi::write (folder.getChildFile ("b.mid"), { rising (65) });
    const auto silent = testmidi::write (folder.getChildFile ("silent.mid"), { testmidi::Track().controller (64, 127, 0) });

    ui.clipboard = "kept";
    ui.chooseFiles ({ a, broken, b, silent });
    ASSERT_TRUE (actions().runMenuItem ("Load MIDI files and import pattern strings to clipboard..."));

    // Only the readable files give lines, in order, and together they replace the old clipboard
    // text.
    EXPECT_EQ (ui.clipboard, "[[ticksPerStep24]] " + conversionOf (a) + "\n[[ticksPerStep24]] " + conversionOf (b) + "\n");

    ASSERT_EQ (ui.boxes.size(), 1);
    const auto& box = ui.boxes[0];
    EXPECT_EQ (box.title, "Attention");
    // The message adds the failures to the success text, so it differs from the plain success
    // message; files that converted are not named.
    EXPECT_NE (box.message, "Data copied to clipboard");
    EXPECT_TRUE (box.message.contains ("Data copied to clipboard"));
    EXPECT_TRUE (box.message.contains ("broken.mid: "));
    EXPECT_TRUE (box.message.contains ("silent.mid: The MIDI file doesn't contain any notes.")) << box.message;
    EXPECT_FALSE (box.message.contains ("a.mid"));
    EXPECT_FALSE (box.message.contains ("b.mid"));
    // b.mid stays loaded even though silent.mid came after it, so a file that fails does not
    // replace the loaded one.
    EXPECT_EQ (converter().midiFileName, "b.mid");
}

TEST_F (MidiConverterActionsTest, ABatchOfFailuresOnlyLeavesTheClipboardAlone)
{
    const auto broken = writeBroken (folder.getChildFile ("broken.mid"));

    ui.clipboard = "kept";
    // A broken file and one that does not exist.
    ui.chooseFiles ({ broken, folder.getChildFile ("vanished.mid") });
    ASSERT_TRUE (actions().runMenuItem ("Load MIDI files and import pattern strings to clipboard..."));

    // With nothing converted, the old clipboard text stays.
    EXPECT_EQ (ui.clipboard, "kept");
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Attention");
    EXPECT_FALSE (ui.boxes[0].message.contains ("Data copied"));
    EXPECT_TRUE (ui.boxes[0].message.contains ("broken.mid"));
    EXPECT_TRUE (ui.boxes[0].message.contains ("vanished.mid"));

    // Cancelling the chooser ends it all: no box, nothing copied.
    ui.boxes.clear();
    ui.cancelChooser();
    ASSERT_TRUE (actions().runMenuItem ("Load MIDI files and import pattern strings to clipboard..."));
    EXPECT_EQ (ui.clipboard, "kept");
    EXPECT_TRUE (ui.boxes.isEmpty());
}

//==============================================================================
TEST_F (MidiConverterActionsTest, LoadNextWalksTheFolderAndWrapsWithAWord)
{
    // Written out of order; Load next must walk them alphabetically.
    for (auto* name : { "b.mid", "a.mid", "c.mid" })
        testmidi::write (folder.getChildFile (name), { rising (60) });

    // A .midi file and a file in a subfolder are not among the expected names, so Load next skips
    // both.
    testmidi::write (folder.getChildFile ("d.midi"), { rising (60) });
    testmidi::write (folder.getChildFile ("sub").getChildFile ("aa.mid"), { rising (60) });
    plugin->variables.setString (MidiConverterActions::folderVariable, folder.getFullPathName());

    // After c.mid the walk wraps back to a.mid.
    const char* expected[] = { "a.mid", "b.mid", "c.mid", "a.mid", "b.mid" };
    int wraps = 0;

    for (auto* name : expected)
    {
        SCOPED_TRACE (name);
        // Whether this run wraps is judged from the name loaded before it. The first run starts
        // with nothing loaded and gets a.mid without a box.
        const bool wrapping = converter().midiFileName == "c.mid";
        ASSERT_TRUE (actions().runMenuItem ("Load next MIDI file"));
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (converter().midiFileName, name);
        wraps += wrapping ? 1 : 0;
        // One box for each wrap so far.
        ASSERT_EQ (ui.boxes.size(), wraps);
    }

    EXPECT_EQ (ui.boxes[0].title, "Attention");
    EXPECT_EQ (ui.boxes[0].message,
               "It seems that you worked through all the files. Congratulations! I will load the first file again now.");
    EXPECT_EQ (plugin->getStringVariable (MidiConverterActions::folderVariable), folder.getFullPathName());

    // A loaded file that is not in the folder starts it again from the first, with the word.
    const auto elsewhere = testmidi::write (home.getChildFile ("x").getChildFile ("z.mid"), { rising (60) });
    // A file outside the remembered folder is loaded directly.
    ASSERT_TRUE (converter().loadMidiFile (elsewhere, false));
    ASSERT_TRUE (actions().runMenuItem ("Load next MIDI file"));
    EXPECT_EQ (converter().midiFileName, "a.mid");
    // Starting again from the first file adds a second box.
    EXPECT_EQ (ui.boxes.size(), 2);
}

TEST_F (MidiConverterActionsTest, LoadNextDoesNothingWithoutAFolderOfMidFiles)
{
    testmidi::write (folder.getChildFile ("only.midi"), { rising (60) });
    const auto file = testmidi::write (home.getChildFile ("f.mid"), { rising (60) });

    // Unset, a folder that does not exist, a file path instead of a folder, and a folder holding
    // only a .midi file.
    const juce::String variables[] = { {}, home.getChildFile ("gone").getFullPathName(), file.getFullPathName(),
                                       folder.getFullPathName() };

    for (const auto& v : variables)
    {
        SCOPED_TRACE (v);
        plugin->variables.setString (MidiConverterActions::folderVariable, v);
        ASSERT_TRUE (actions().runMenuItem ("Load next MIDI file"));
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // Nothing is loaded and no line is reported.
        EXPECT_TRUE (converter().midiFileName.isEmpty());
        EXPECT_TRUE (ui.lines.isEmpty()) << ui.lines.joinIntoString ("\n");
    }
}

//==============================================================================
TEST_F (MidiConverterActionsTest, SustainEventsMoveTwelveTicksLeftUntilTheStart)
{
    auto track = rising (60);
    // Sustain (controller 64) at ticks 30 and 200, plus controller 7 at tick 30, which must never
    // move.
    track.controller (64, 127, 30).controller (64, 0, 200).controller (7, 100, 30);
    const auto file = testmidi::write (folder.getChildFile ("a.mid"), { track });
    ASSERT_TRUE (converter().loadMidiFile (file, false));

    auto ticksOf = [this] (int controller)
    {
        juce::Array<int> ticks;
        for (auto* e : converter().ccAndPitches)
            if (e->controller == controller)
                ticks.add (e->tick);
        return ticks;
    };

    ASSERT_EQ (ticksOf (64), (juce::Array<int> { 30, 200 }));
    // Attached before the runs, so it counts every notification they send.
    MessageRecorder recorder (converter());

    // 30 moves to 18, then 6, then stops at 0 and stays there. The event at 200 keeps moving 12
    // ticks each run.
    for (int expected : { 18, 6, 0, 0 })
    {
        ASSERT_TRUE (actions().runMenuItem ("Move sustain CCs a bit to the left"));
        EXPECT_EQ (ticksOf (64)[0], expected);
        EXPECT_EQ (ticksOf (7), (juce::Array<int> { 30 }));
    }

    EXPECT_EQ (ticksOf (64)[1], 200 - 4 * 12);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    // One notification per run, four in all.
    EXPECT_EQ (recorder.count ("mcmMoveSustainCCsToTheLeft"), 4);
}

TEST_F (MidiConverterActionsTest, TheTriggerItemNumbersTheGroupedNotesFrom60)
{
    testmidi::Track track;
    track.note (59, 100, 0, 48).note (60, 100, 96, 144).note (63, 100, 192, 240);
    ASSERT_TRUE (converter().loadMidiFile (testmidi::write (folder.getChildFile ("a.mid"), { track }), false));
    converter().selectAllNotes();
    // The third note leaves its group, so it gets no trigger number.
    converter().notes[2]->setGroupId (-1);

    ASSERT_TRUE (actions().runMenuItem ("Set selected notes to corresponding trigger numbers"));

    juce::Array<int> triggers;
    for (auto* note : converter().notes)
        triggers.add (note->triggerValue);
    EXPECT_EQ (triggers, (juce::Array<int> { 0, 0, 0 }));   // 59 is below 60, 63 has no group

    converter().notes[2]->setGroupId (0);
    ASSERT_TRUE (actions().runMenuItem ("Set selected notes to corresponding trigger numbers"));
    // Back in group 0, note 63 is numbered 63 − 60 = 3.
    EXPECT_EQ (converter().notes[2]->triggerValue, 3);
}
