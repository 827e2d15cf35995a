#include <gtest/gtest.h>

#include "converter/MidiConverterActions.h"
#include "converter/MidiConverterModel.h"
#include "converter/MidiConverterOwner.h"
#include "converter/MidiFileBuilder.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

using testenv::MessageRecorder;

namespace
{
// An owner that keeps its variables in a map and writes down every change and save.
class FakeConverterOwner final : public MidiConverterOwner
{
public:
    // Returns whatever the test last assigned, so each case can switch between a window and no
    // window.
    juce::Component* getDialogParent() const noexcept override { return parent; }

    juce::String getStringVariable (const juce::String& name) const override { return variables[name]; }

    // Each call adds two log entries, "set name value" and then "save", so a log size of 2 means
    // exactly one store.
    void setStringVariableAndSave (const juce::String& name, const juce::String& value) override
    {
        variables.set (name, value);
        log.add ("set " + name + " " + value);
        log.add ("save");
    }

    // No pattern model stands behind this owner.
    ModelOwner* getPatternOwner() noexcept override { return nullptr; }

    juce::Component* parent = nullptr;
    juce::StringPairArray variables;
    juce::StringArray log;
};

testmidi::Track threeNotes()
{
    testmidi::Track t;
    // Three separate notes, given as number, velocity, start tick and end tick.
    t.note (60, 100, 0, 48).note (61, 90, 96, 144).note (62, 80, 192, 240);
    return t;
}
}

// The converter and its actions driven by an owner of their own, without a plug-in model.
class MidiConverterOwnerTest : public FreshDocumentsFolder
{
protected:
    void TearDown() override
    {
        // Posted messages are delivered before the folder fixture is torn down, so none of them
        // runs after the test ends.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        FreshDocumentsFolder::TearDown();
    }

    testenv::ScriptedUserInteraction ui;
    FakeConverterOwner owner;
    // The owner is declared first, so it is built before the converter and outlives it.
    MidiConverterModel converter { &owner };
    MidiConverterActions actions { converter };
};

TEST_F (MidiConverterOwnerTest, TheFolderIsReadFromAndRememberedThroughTheOwner)
{
    const auto first = home.getChildFile ("first");
    const auto second = home.getChildFile ("second");
    ASSERT_TRUE (first.createDirectory().wasOk());
    const auto a = testmidi::write (second.getChildFile ("a.mid"), { threeNotes() });
    testmidi::write (second.getChildFile ("b.mid"), { threeNotes() });
    // The owner's folder points at the empty first folder, while both MIDI files sit in the
    // second.
    owner.variables.set (MidiConverterActions::folderVariable, first.getFullPathName());

    // The chooser starts in the owner's folder; cancelling writes nothing.
    ui.cancelChooser();
    actions.openMidiFile();
    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers.getReference (0).request.initialFileOrDirectory, first);
    EXPECT_TRUE (owner.log.isEmpty());

    // A load stores the new folder, then saves, once.
    ui.chooseFile (a);
    actions.openMidiFile();
    EXPECT_EQ (converter.midiFileName, "a.mid");
    const auto stored = "set " + juce::String (MidiConverterActions::folderVariable) + " " + second.getFullPathName();
    EXPECT_EQ (owner.log.joinIntoString ("\n"), stored + "\nsave");

    // The next file comes from the folder the owner now holds.
    ASSERT_TRUE (actions.runMenuItem ("Load next MIDI file"));
    EXPECT_EQ (converter.midiFileName, "b.mid");
    // The log is still at 2 entries, so loading the next file did not store the folder again.
    EXPECT_EQ (owner.log.size(), 2);
}

TEST_F (MidiConverterOwnerTest, BoxesBelongToTheOwnersWindowWhileOneIsOpen)
{
    juce::Component window;
    const auto broken = home.getChildFile ("broken.mid");
    ASSERT_TRUE (broken.replaceWithText ("not a MIDI file"));

    struct Case
    {
        juce::Component* parent;
    };
    // One case with an open window and one with none.
    const Case cases[] = { { &window }, { nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parent != nullptr ? "window open" : "no window");
        owner.parent = c.parent;
        // The boxes are cleared so that each case counts only its own two.
        ui.boxes.clear();

        // A failed load, and a batch whose every file fails.
        EXPECT_FALSE (converter.loadMidiFile (broken));
        ui.chooseFiles ({ broken });
        ASSERT_TRUE (actions.runMenuItem ("Load MIDI files and import pattern strings to clipboard..."));
        // Runs the messages the batch posted, so its box is recorded before the boxes are counted.
        EXPECT_TRUE (testenv::deliverPostedMessages());

        ASSERT_EQ (ui.boxes.size(), 2);
        EXPECT_EQ (ui.boxes[0].title, "Error");
        EXPECT_EQ (ui.boxes[1].title, "Attention");

        for (const auto& box : ui.boxes)
            EXPECT_EQ (box.owner, c.parent) << box.title;
    }
}
